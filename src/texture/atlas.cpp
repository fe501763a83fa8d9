/*
 * Turns the atlas dictionary, an XML file, into textures and named sprites. The XML is first read
 * into plain page records, then each page's image is decoded, has its pixels adjusted, is uploaded
 * and is cut into sprites. The pixel step must come before the upload, which sends the grid as it
 * stands, and the cutting after it.
 */
#include "texture/atlas.h"

#include <tinyxml.h>

#include "shell/resource.h"
#include "shell/xmlfile.h"
#include "text/bombbox.h"

static const char* const glow_page = "glows-1.png";

// Masking clears the alpha byte and the shift moves the colour down: 0x11223344 becomes
// 0x00112233. A second pass would shift again and lose blue, so run it once per load.
void glow_pixels(slice* page) {
  for (int x = 0; x < page->w; x++)
    for (int y = 0; y < page->h; y++) page->pixels[x][y] = (page->pixels[x][y] & ~0xFFu) >> 8;
}

// 0xFF00FF00 becomes 0, while 0xFF00FF01 keeps its colour because its alpha is not 0.
void clear_transparent_pixels(slice* page) {
  for (int x = 0; x < page->w; x++)
    for (int y = 0; y < page->h; y++)
      if ((page->pixels[x][y] & 0xFF) == 0) page->pixels[x][y] = 0;
}

static void read_sprites(const TiXmlElement* page, std::vector<atlas_sprite>* sprites) {
  for (const TiXmlElement* image = page->FirstChildElement("image"); image;
       image = image->NextSiblingElement("image")) {
    const char* name = image->Attribute("name");
    if (!name) continue;
    double bottom, top, left, right;
    // An edge that is present but not a number fails the query too, so the four doubles are set
    // whenever the push below is reached.
    if (image->QueryDoubleAttribute("bottom", &bottom) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("top", &top) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("left", &left) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("right", &right) != TIXML_SUCCESS)
      continue;
    sprites->push_back({name, (float)left, (float)top, (float)right, (float)bottom});
  }
}

bool atlas_read_dictionary(const char* path, std::vector<atlas_page>* pages) {
  // Cleared before anything can fail, so a false return leaves the list empty.
  pages->clear();
  TiXmlDocument document;
  // A parse error can leave part of the tree behind; a half-read dictionary is as
  // unusable as a missing one.
  bool read = xml_load_file(&document, path);
  const TiXmlElement* root = document.FirstChildElement();
  if (!read || !root) return false;
  for (const TiXmlElement* page = root->FirstChildElement("atlas"); page;
       page = page->NextSiblingElement("atlas")) {
    const char* filename = page->Attribute("filename");
    if (!filename) continue;  // nothing to file it under, nothing to load
    // Pushed before its sprites are read, so they go straight into the stored page; a page without
    // images stays, with an empty list.
    pages->push_back({filename, {}});
    read_sprites(page, &pages->back().sprites);
  }
  return true;
}

atlas_map atlas_load(std::string path) {
  atlas_map atlases(100);
  char resolved[resource_path_bytes];
  internalPathLiteral(resolved, path.c_str());
  std::vector<atlas_page> pages;
  if (!atlas_read_dictionary(resolved, &pages)) FileBombBox(resolved);

  for (const atlas_page& page : pages) {
    texture_atlas* atlas = new texture_atlas;
    atlases[page.filename] = atlas;

    char page_path[resource_path_bytes];
    internalPathLiteral(page_path, page.filename.c_str());
    atlas->slice = new texture_slice;
    atlas->slice->consume(page_path, false);
    if (page.filename == glow_page) {
      glow_pixels(atlas->slice);
      // A request, not a real name: construct reads it to choose the filter, then replaces it.
      atlas->slice->texture = TEXTURE_SMOOTH;
    } else {
      clear_transparent_pixels(atlas->slice);
    }
    // consume limits the image's own pixels, but not the padded square that construct allocates.
    if (!atlas->slice->fits()) FileBombBox(page_path);
    // Sprites copy the page's texture name, so it must exist first.
    atlas->slice->construct();
    for (const atlas_sprite& s : page.sprites)
      atlas->subs[s.name] = atlas->slice->sub(s.left, s.top, s.right, s.bottom);
  }
  return atlases;
}

texture_atlas* atlas_require(const atlas_map& atlases, const char* name) {
  auto found = atlases.find(name);
  // The dereference below relies on FileBombBox not returning.
  if (found == atlases.end()) FileBombBox(name);
  return found->second;
}
