/*
 * Decodes PNG files into grids of pixel words and turns the grids into GL textures or lists of
 * rectangles. consume fills the grid and the virtual construct uses it; load runs both in that
 * order. A texture slice keeps its grid after the upload and enters itself in a static registry,
 * from which reconstruct_textures uploads it again. Sprites hold just a texture name and
 * coordinates, so their slice must be constructed before they are cut.
 */
#include "texture/slice.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>

#include <lodepng.h>

#include "shell/hooks.h"
#include "shell/resource.h"
#include "text/bombbox.h"

std::unordered_map<texture_slice*, texture_slice*> texture_slice::reconstruct_registry(100);

void internalPathLiteral(char* out, const char* name) {
  // The look-up formats its name; doubling every '%' makes it come out as written.
  std::string pattern;
  // "50%.png" is passed on as "50%%.png" and comes out as "50%.png" again.
  for (const char* c = name; *c; c++) {
    if (*c == '%') pattern += '%';
    pattern += *c;
  }
  internalPath(out, pattern.c_str(), 0, 0);
}

slice::~slice() {
  free_grid();
}

void slice::free_grid() {
  if (!pixels) return;
  // Relies on w still being the column count the grid was allocated with.
  for (int x = 0; x < w; x++) delete[] pixels[x];
  delete[] pixels;
  pixels = nullptr;
}

void slice::init(int width, int height) {
  // Must run before w changes, since it frees as many columns as w says.
  free_grid();
  w = width;
  h = height;
  pixels = new uint32_t*[w];
  for (int x = 0; x < w; x++) pixels[x] = new uint32_t[h];
}

void slice::construct() {
  constructed = true;
}

slice* slice::clone() {
  slice* copy = new slice;
  if (pixels) {
    copy->init(w, h);
    // Each column is its own allocation, so the grid cannot be copied in one block.
    for (int x = 0; x < w; x++) memcpy(copy->pixels[x], pixels[x], sizeof(uint32_t) * h);
  }
  return copy;
}

// The decoder sets memory aside for the size the header gives before it reads a byte of
// the image, so a small broken file could have it ask for gigabytes: the header is read
// first, and a larger image is refused as undecodable.
static bool size_acceptable(const unsigned char* file, size_t size) {
  unsigned w = 0, h = 0;
  LodePNGState state;
  lodepng_state_init(&state);
  unsigned error = lodepng_inspect(&w, &h, &state, file, size);
  lodepng_state_cleanup(&state);
  // Multiplied in 64 bits: 65536 x 65536 would wrap to 0 in 32 bits and pass the limit.
  return !error && (uint64_t)w * h <= slice_max_pixels;
}

void slice::consume(const char* path, bool quiet) {
  unsigned char* file = nullptr;
  size_t size = 0;
  if (lodepng_load_file(&file, &size, path) || size == 0) {
    free(file);
    if (quiet) return;
    FileBombBox(path);
  }
  unsigned char* image = nullptr;
  unsigned width = 0, height = 0;
  // Starts as a failure, so a refused size takes the same path as a failed decode.
  unsigned error = 1;
  if (size_acceptable(file, size)) error = lodepng_decode32(&image, &width, &height, file, size);
  free(file);
  if (error || !image) {
    free(image);
    fprintf(stderr, "Couldn't decode file: %s\n", path);
    if (quiet) return;
    FileBombBox(path);
  }
  // Reached after the last failure exit, so a quiet failure leaves the old grid untouched.
  init((int)width, (int)height);
  for (int x = 0; x < w; x++) {
    for (int y = 0; y < h; y++) {
      // The decoder returns rows from the top, four bytes a pixel, while the grid is indexed by
      // column first. In an image 10 wide, pixel (3, 2) starts at byte 4 * (2 * 10 + 3) = 92.
      const unsigned char* p = image + 4 * ((size_t)y * width + x);
      pixels[x][y] = (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
    }
  }
  free(image);
}

void slice::load(const char* path) {
  consume(path, false);
  // Other kinds of slice give null here and skip the check, as they upload nothing.
  texture_slice* texture = dynamic_cast<texture_slice*>(this);
  if (texture && !texture->fits()) FileBombBox(path);
  construct();
}

void slice::iload(const char* name) {
  char path[resource_path_bytes];
  internalPathLiteral(path, name);
  load(path);
}

texture_slice::~texture_slice() {
  // An unconstructed slice may hold a borrowed name, as sprites do, or the TEXTURE_SMOOTH request,
  // and neither is its own to delete.
  if (constructed) {
    reconstruct_registry.erase(this);
    glDeleteTextures(1, &texture);
  }
}

// The upload pads the grid to a square of its longer side, so a thin image costs far
// more than its pixels: 1 x 16384 takes a 1 GB texel buffer.
bool texture_slice::fits() const {
  // If the query writes nothing, the limit stays 0 and no image with pixels fits.
  GLint limit = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limit);
  uint64_t side = (uint64_t)std::max(w, h);
  // A side of 8192 gives exactly 1 << 26 texels and passes if the driver allows it; 8193 does not.
  return side <= (uint64_t)std::max(limit, 0) && side * side <= slice_max_pixels;
}

void texture_slice::construct() {
  // Centred in a square, whatever the driver thinks of other shapes.
  int side = std::max(w, h);
  // A 100 x 60 image gets a side of 100 and a row offset of 20, leaving 20 transparent rows above
  // and below it.
  int row_offset = w > h ? (w - h) / 2 : 0;
  int column_offset = h > w ? (h - w) / 2 : 0;
  std::vector<unsigned char> texels((size_t)side * side * 4, 0);
  for (int x = 0; x < w; x++) {
    for (int y = 0; y < h; y++) {
      uint32_t v = pixels[x][y];
      unsigned char* t = &texels[((size_t)(row_offset + y) * side + column_offset + x) * 4];
      t[0] = v >> 24;
      t[1] = v >> 16;
      t[2] = v >> 8;
      t[3] = v;
    }
  }

  // Read before glGenTextures overwrites the field, as it may hold the TEXTURE_SMOOTH request.
  GLuint before = texture;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                  before == TEXTURE_SMOOTH ? GL_LINEAR : GL_NEAREST);
  // Must be a filter without mipmaps: just level 0 is uploaded, and GL's default minification
  // filter would leave the texture incomplete.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min_filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, side, side, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.data());

  reconstruct_registry[this] = this;
  constructed = true;
}

// construct assigns to a key that is already in the registry, so the map does not grow while this
// loop walks it.
void reconstruct_textures() {
  for (auto& entry : texture_slice::reconstruct_registry)
    if (entry.second) entry.second->construct();
}

// The caller owns the result. It has no grid and stays unconstructed, which keeps its destructor
// from deleting the shared name.
subtexture_slice* texture_slice::sub(float left, float top, float right, float bottom) {
  subtexture_slice* s = new subtexture_slice;
  s->texture = texture;
  s->left = left;
  s->top = top;
  s->right = right;
  s->bottom = bottom;
  return s;
}

subtexture_slice* texture_slice::sub() {
  return sub(0, 0, 1, 1);
}

subtexture_slice* texture_slice::asub(int x0, int y0, int x1, int y1) {
  return sub((float)x0 / w, (float)y0 / h, (float)x1 / w, (float)y1 / h);
}

subtexture_slice::~subtexture_slice() {}

block_slice::~block_slice() {}

// Scans down each column in turn. From a black pixel it widens to the right, then grows down while
// the whole width stays black. Black at (0,0), (1,0) and (0,1) gives a 2 x 1 block at (0,0) and a
// 1 x 1 block at (0,1).
void block_slice::construct() {
  const uint32_t black = 255;
  for (int x = 0; x < w; x++) {
    for (int y = 0; y < h; y++) {
      if (pixels[x][y] != black) continue;
      int width = 1;
      while (x + width < w && pixels[x + width][y] == black) width++;
      int height = 1;
      for (; y + height < h; height++) {
        bool full = true;
        for (int i = x; i < x + width && full; i++) full = pixels[i][y + height] == black;
        if (!full) break;
      }
      // Erasing the block keeps later steps of the scan from cutting the same pixels again; it
      // also means the grid loses its black pixels.
      for (int i = x; i < x + width; i++)
        for (int j = y; j < y + height; j++) pixels[i][j] = 0;
      blocks.push_back({x, y, width, height, (int)black});
    }
  }
  constructed = true;
}
