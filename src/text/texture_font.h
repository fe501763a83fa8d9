// The UI font's texture path. FTGL supplies the face, character map, glyph cache,
// advances, kerning, boxes and line height; these classes keep every glyph they have
// rasterised in a few large RGBA atlases and draw each one as a textured quad through
// the immediate-mode buffer, so text follows the program's matrix stack, takes the
// buffer's current colour and blends like everything else (premultiplied).
#ifndef VELL_TEXTURE_FONT_H
#define VELL_TEXTURE_FONT_H

#include <FTGL/ftgl.h>
#include <GL/gl.h>
#include <stddef.h>

#include <vector>

// FTGL ships classes of the same names that draw on their own terms.
namespace vell {

class FTTextureFont : public FTFont {
 public:
  explicit FTTextureFont(const char* fontFilePath);
  FTTextureFont(const unsigned char* bytes, size_t size);
  ~FTTextureFont() override;

  // Drops every atlas before the size changes: glyphs are made again at the new size.
  using FTFont::FaceSize;
  bool FaceSize(const unsigned int size, const unsigned int res = 72) override;

  // Text is measured and drawn as text/utf8.h repairs it, each ill-formed sequence as
  // one U+FFFD (or "?" when the face has none), so that no string can crash FTGL. The
  // float BBox of FTFont calls the one here.
  using FTFont::BBox;
  FTBBox BBox(const char* string, const int len = -1, FTPoint position = FTPoint(),
              FTPoint spacing = FTPoint()) override;
  FTBBox BBox(const wchar_t* string, const int len = -1, FTPoint position = FTPoint(),
              FTPoint spacing = FTPoint()) override;
  float Advance(const char* string, const int len = -1, FTPoint spacing = FTPoint()) override;
  float Advance(const wchar_t* string, const int len = -1, FTPoint spacing = FTPoint()) override;

  // Draws with the pen at position, in pixels of the current model-view, y up.
  FTPoint Render(const char* string, const int len = -1, FTPoint position = FTPoint(),
                 FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override;
  FTPoint Render(const wchar_t* string, const int len = -1, FTPoint position = FTPoint(),
                 FTPoint spacing = FTPoint(), int renderMode = FTGL::RENDER_ALL) override;

  // What stands for an ill-formed sequence: "\xEF\xBF\xBD" (U+FFFD) or "?".
  const char* Replacement() const { return replacement; }

  // The atlases made since the last size change, newest last.
  const std::vector<GLuint>& Textures() const { return textures; }
  GLsizei TextureWidth() const { return textureWidth; }
  GLsizei TextureHeight() const { return textureHeight; }

  // Caps new atlases below the GL limit, so that a test can fill one with a few glyphs;
  // the game never calls it.
  void LimitTextureSize(GLsizei limit) { textureLimit = limit; }

  static const unsigned int gap = 3;  // free pixels at the top and left, and after each glyph

 protected:
  FTGlyph* MakeGlyph(FT_GlyphSlot slot) override;

 private:
  void ChooseReplacement(const char* path, const unsigned char* bytes, size_t size);
  void CalculateTextureSize();
  void CreateTexture();
  void DeleteTextures();

  const char* replacement = "?";
  wchar_t wideReplacement = L'?';
  GLsizei maximumGLTextureSize = 0;  // 0 until the first atlas
  GLsizei textureLimit = 0;          // 0 for none
  GLsizei textureWidth = 0, textureHeight = 0;  // the newest atlas
  std::vector<GLuint> textures;
  int glyphHeight = 0, glyphWidth = 0;  // the cell at the current size
  // The face's glyph count and how many glyphs are still to be made. FTGL keeps the
  // face to itself: the count is read from the first glyph slot after each size change.
  unsigned int numGlyphs = 0, remGlyphs = 0;
  bool countStale = true;
  int xOffset = 0, yOffset = 0;  // where the next glyph's top-left pixel goes
};

class FTTextureGlyph : public FTGlyph {
 public:
  // Renders the slot's glyph and copies it into the atlas at (x, y); atlas_w and
  // atlas_h give its size for the texture coordinates. The atlas is bound afterwards
  // when anything was uploaded.
  FTTextureGlyph(FT_GlyphSlot slot, GLuint atlas, int x, int y, int atlas_w, int atlas_h);
  ~FTTextureGlyph() override;

  // One quad at the pen in the immediate-mode buffer's colour; returns the advance.
  const FTPoint& Render(const FTPoint& pen, int renderMode) override;
  FT_Error Error() const override;

  // The atlas last bound by a glyph being drawn, 0 for none: a string binds an atlas
  // only when it differs from the previous glyph's.
  static GLuint activeTextureID;

  int width = 0, height = 0;  // the bitmap, 0 when the glyph has none
  FTPoint corner;             // pen to the bitmap's top-left pixel, y up
  FTPoint uv[2];              // (s0, t0) top-left and (s1, t1) bottom-right in the atlas
  GLuint glyphTexture = 0;

 private:
  FTPoint advance;
  FT_Error renderError = 0;
};

// Fills texels with the RGBA form of an 8-bit grey bitmap, top row first: the coverage
// in all four bytes, white premultiplied by it, so any text colour keeps to the glyph's
// shape. Rows are read by the bitmap's pitch, which may pad them or run upwards.
void glyph_texels(const FT_Bitmap& bitmap, std::vector<unsigned char>& texels);

// The size of a new atlas: wide enough for the glyphs still to come in one row, tall
// enough for the face's whole glyph count, powers of two up to the GL limit. A row
// always holds at least one cell, however wide the cells.
void glyph_atlas_size(int cell_w, int cell_h, unsigned int remaining, unsigned int count,
                      GLsizei limit, GLsizei* width, GLsizei* height);

}  // namespace vell

#endif
