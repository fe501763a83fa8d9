// Pixel grids and the textures made from them.
#ifndef VELL_SLICE_H
#define VELL_SLICE_H

#include <GL/gl.h>
#include <stdint.h>
#include <unordered_map>

class slice {
 public:
  int w = 0, h = 0;
  uint32_t* pixels = nullptr;
  bool constructed = false;
  virtual ~slice() {}
};

class texture_slice : public slice {
 public:
  GLuint texture = 0;
  virtual void construct() {}
  static std::unordered_map<texture_slice*, texture_slice*> reconstruct_registry;
};

// A sprite: a rectangle of texture coordinates on a parent's texture, which it shares.
class subtexture_slice : public texture_slice {
 public:
  float left = 0, top = 0, right = 0, bottom = 0;
};

#endif
