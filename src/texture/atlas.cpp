#include "texture/atlas.h"

#include <string.h>

#include <tinyxml.h>

#include "text/bombbox.h"

static const char* const glow_page = "glows-1.png";

void glow_pixels(slice* page) {
  for (int x = 0; x < page->w; x++)
    for (int y = 0; y < page->h; y++) page->pixels[x][y] = (page->pixels[x][y] & ~0xFFu) >> 8;
}

void clear_transparent_pixels(slice* page) {
  for (int x = 0; x < page->w; x++)
    for (int y = 0; y < page->h; y++)
      if ((page->pixels[x][y] & 0xFF) == 0) page->pixels[x][y] = 0;
}

static void load_sprites(texture_atlas* atlas, TiXmlElement* page) {
  for (TiXmlElement* image = page->FirstChildElement("image"); image;
       image = image->NextSiblingElement("image")) {
    const char* name = image->Attribute("name");
    if (!name) continue;
    double bottom, top, left, right;
    if (image->QueryDoubleAttribute("bottom", &bottom) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("top", &top) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("left", &left) != TIXML_SUCCESS ||
        image->QueryDoubleAttribute("right", &right) != TIXML_SUCCESS)
      continue;
    atlas->subs[name] =
        atlas->slice->sub((float)left, (float)top, (float)right, (float)bottom);
  }
}

atlas_map atlas_load(std::string path) {
  atlas_map atlases(100);
  char resolved[512];
  internalPathLiteral(resolved, path.c_str());
  TiXmlDocument document(resolved);
  // A parse error can leave part of the tree behind; a half-read dictionary is as
  // unusable as a missing one.
  bool read = document.LoadFile();
  TiXmlElement* root = document.FirstChildElement();
  if (!read || !root) FileBombBox(resolved);

  for (TiXmlElement* page = root->FirstChildElement("atlas"); page;
       page = page->NextSiblingElement("atlas")) {
    const char* filename = page->Attribute("filename");
    if (!filename) continue;  // nothing to file it under, nothing to load
    texture_atlas* atlas = new texture_atlas;
    atlases[filename] = atlas;

    char page_path[512];
    internalPathLiteral(page_path, filename);
    atlas->slice = new texture_slice;
    atlas->slice->consume(page_path, false);
    if (strcmp(filename, glow_page) == 0) {
      glow_pixels(atlas->slice);
      atlas->slice->texture = TEXTURE_SMOOTH;
    } else {
      clear_transparent_pixels(atlas->slice);
    }
    if (!atlas->slice->fits()) FileBombBox(page_path);
    // Sprites copy the page's texture name, so it must exist first.
    atlas->slice->construct();
    load_sprites(atlas, page);
  }
  return atlases;
}

texture_atlas* atlas_require(const atlas_map& atlases, const char* name) {
  auto found = atlases.find(name);
  if (found == atlases.end()) FileBombBox(name);
  return found->second;
}
