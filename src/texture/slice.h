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

#endif
