// Atlases: one texture page with its named sprites, listed in the atlas dictionary.
#ifndef VELL_ATLAS_H
#define VELL_ATLAS_H

#include <string>
#include <unordered_map>
#include <vector>

#include "texture/slice.h"

typedef std::unordered_map<std::string, subtexture_slice*> sprite_map;

struct texture_atlas {
  texture_slice* slice = nullptr;  // the page
  sprite_map subs = sprite_map(100);
};

typedef std::unordered_map<std::string, texture_atlas*> atlas_map;

// One page as the dictionary lists it: its file, and its sprites' edges in texture
// coordinates on the square page.
struct atlas_sprite {
  std::string name;
  float left, top, right, bottom;
};
struct atlas_page {
  std::string filename;
  std::vector<atlas_sprite> sprites;
};

// Reads the dictionary file at path into pages, in the file's order. False when the file
// cannot be read or parsed; a page without a file name, or a sprite without a name or
// one of its four edges, is left out.
bool atlas_read_dictionary(const char* path, std::vector<atlas_page>* pages);

// Reads the dictionary called path (a resource name) and loads, uploads and cuts every
// atlas page it lists, keyed by the page's file name. An unreadable dictionary or page
// ends in the fatal file screen.
atlas_map atlas_load(std::string path);

// The atlas filed under name; a dictionary without it ends in the fatal file screen
// naming the page, since the display cannot start without it.
texture_atlas* atlas_require(const atlas_map& atlases, const char* name);

// The glow page keeps its colour in the low three bytes: (R, G, B, A) -> (0, R, G, B).
void glow_pixels(slice* page);
// Any other page: a pixel with alpha 0 becomes 0 in all four bytes.
void clear_transparent_pixels(slice* page);

#endif
