// Pixel grids decoded from PNG files, the textures made from them, and sprites on
// those textures.
#ifndef VELL_SLICE_H
#define VELL_SLICE_H

#include <GL/gl.h>
#include <stdint.h>
#include <unordered_map>
#include <vector>

// internalPath of a resource name taken as written, '%' and all, never as a pattern.
void internalPathLiteral(char* out, const char* name);

// The most pixels an image consume takes (64 M, a 256 MB grid), and the most of the
// square texture an upload makes of it; far beyond any image the game draws.
const uint64_t slice_max_pixels = (uint64_t)1 << 26;

// A texture name that asks the first upload for linear magnification.
const GLuint TEXTURE_SMOOTH = (GLuint)-2;

// A grid of pixel words 0xRRGGBBAA: pixels[x][y], row 0 the top row of the image.
class slice {
 public:
  int w = 0, h = 0;
  uint32_t** pixels = nullptr;
  bool constructed = false;

  virtual ~slice();
  virtual void init(int w, int h);  // allocates w columns of h words, contents unset
  virtual void construct();
  virtual slice* clone();  // a plain, unconstructed slice with a copy of the grid

  // Decodes the PNG file at path into the grid. A file that cannot be read or decoded,
  // or whose image has over slice_max_pixels pixels, ends in the fatal file screen, or,
  // when quiet, leaves the slice as it was.
  void consume(const char* path, bool quiet);
  void load(const char* path);   // consume, then construct
  void iload(const char* name);  // load of a resource, the name taken literally

 private:
  void free_grid();
};

class subtexture_slice;

// A slice uploaded as a square GL texture, the image centred in it.
class texture_slice : public slice {
 public:
  GLuint texture = 0;
  GLint min_filter = GL_LINEAR;  // GL_NEAREST suits an image never drawn smaller

  ~texture_slice() override;
  void construct() override;

  // A sprite on this slice's current texture name, in texture coordinates.
  subtexture_slice* sub(float left, float top, float right, float bottom);
  subtexture_slice* sub();
  // A sprite from a pixel rectangle, divided by this slice's own size (it does not
  // allow for the border construct adds around a non-square image).
  subtexture_slice* asub(int x0, int y0, int x1, int y1);

  // The square texture the grid needs fits the GL context's limit and has no more than
  // slice_max_pixels texels.
  bool fits() const;

  // Every constructed texture slice that still exists, so that all can be uploaded
  // again into a new GL context.
  static std::unordered_map<texture_slice*, texture_slice*> reconstruct_registry;
};

// Texture coordinates on another slice's texture; shares the name, never deletes it.
class subtexture_slice : public texture_slice {
 public:
  float left = 0, top = 0, right = 0, bottom = 0;
  ~subtexture_slice() override;
};

struct block {
  int x, y, w, h;  // first column, first row, columns, rows
  int value;       // the pixel value the block was cut from
};

// Cuts the opaque black pixels of its grid into rectangles instead of uploading.
class block_slice : public slice {
 public:
  std::vector<block> blocks;
  ~block_slice() override;
  void construct() override;
};

#endif
