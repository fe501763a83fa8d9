/*
 * Rasterises glyphs into shared atlas textures and draws text from them as quads. A string is
 * first repaired, then FTGL walks it, asking MakeGlyph for a glyph it does not have yet and
 * calling that glyph's Render with the pen. MakeGlyph fills the newest atlas left to right in rows
 * and starts another when it is full; glyphs keep the name of the atlas they were put in. The font
 * owns the textures, so a size change must discard atlases and glyphs together. Creating, drawing
 * and dropping glyphs needs the GL context.
 */
#include "text/texture_font.h"

#include <math.h>

#include <algorithm>
#include <string>

#include "render/immediate.h"
#include "text/utf8.h"

namespace vell {

GLuint FTTextureGlyph::activeTextureID = 0;

// Expansion buffer of glyph uploads, shared by every glyph: it only ever grows.
static std::vector<unsigned char> growableTemp;

// The smallest power of two not below n: 600 gives 1024, 1024 stays, and 0 gives 1. The cap at
// 2^30 keeps the result within a 32-bit GLsizei.
static GLsizei next_power_of_two(long long n) {
  long long p = 1;
  while (p < n) p <<= 1;
  return (GLsizei)std::min<long long>(p, 1LL << 30);
}

// Example: cells of 20 by 25, 900 glyphs, all still to come, limit 4096. The row wants 6 + 18000
// pixels, rounds up to 32768 and is cut to 4096; 204 cells fit in a row, so 5 rows need 125 pixels
// and the height is 128.
void glyph_atlas_size(int cell_w, int cell_h, unsigned int remaining, unsigned int count,
                      GLsizei limit, GLsizei* width, GLsizei* height) {
  const int gap = (int)FTTextureFont::gap;
  // With nothing left to come (or cells wider than the limit) a row still has to hold
  // one cell, or there would be no glyphs per row to divide by.
  const long long wanted = 2LL * gap + (long long)cell_w * std::max(remaining, 1u);
  *width = std::min(next_power_of_two(wanted), limit);
  const int per_row = std::max(1, (*width - 2 * gap) / std::max(cell_w, 1));
  *height = std::min(next_power_of_two(((long long)count / per_row + 1) * cell_h), limit);
}

void glyph_texels(const FT_Bitmap& bitmap, std::vector<unsigned char>& texels) {
  const size_t w = bitmap.width, rows = bitmap.rows;
  texels.resize(w * rows * 4);
  // A negative pitch means the rows run upwards from the buffer's start.
  const unsigned char* top = bitmap.buffer;
  // With 3 rows and a pitch of -16, top becomes buffer + 32, and adding the pitch for each row
  // steps back to buffer + 16 and then buffer.
  if (bitmap.pitch < 0 && rows > 0) top -= (ptrdiff_t)bitmap.pitch * (ptrdiff_t)(rows - 1);
  unsigned char* out = texels.data();
  for (size_t r = 0; r < rows; r++) {
    const unsigned char* row = top + (ptrdiff_t)r * bitmap.pitch;
    for (size_t c = 0; c < w; c++) {
      const unsigned char coverage = row[c];
      out[0] = out[1] = out[2] = out[3] = coverage;
      out += 4;
    }
  }
}

FTTextureFont::FTTextureFont(const char* fontFilePath) : FTFont(fontFilePath) {
  GlyphLoadFlags(FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  ChooseReplacement(fontFilePath, nullptr, 0);
}

FTTextureFont::FTTextureFont(const unsigned char* bytes, size_t size) : FTFont(bytes, size) {
  GlyphLoadFlags(FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP);
  ChooseReplacement(nullptr, bytes, size);
}

// FTGL keeps its face to itself, so a second one, opened from the same file or bytes
// with the character map FreeType picks, as FTGL's does, tells whether U+FFFD is there.
void FTTextureFont::ChooseReplacement(const char* path, const unsigned char* bytes, size_t size) {
  // On each failure here the members keep their "?" defaults; the font stays usable without
  // U+FFFD.
  if (Error()) return;
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return;
  FT_Face face = nullptr;
  const FT_Error error = path ? FT_New_Face(library, path, 0, &face)
                              : FT_New_Memory_Face(library, bytes, (FT_Long)size, 0, &face);
  if (!error) {
    // Index 0 is FreeType's answer for a character the face does not map.
    if (FT_Get_Char_Index(face, 0xFFFD)) {
      replacement = "\xEF\xBF\xBD";
      wideReplacement = (wchar_t)0xFFFD;
    }
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
}

FTTextureFont::~FTTextureFont() {
  DeleteTextures();
}

void FTTextureFont::DeleteTextures() {
  // A font that never made a glyph has no atlas, so it makes no GL call here, even from the
  // destructor.
  if (textures.empty()) return;
  glDeleteTextures((GLsizei)textures.size(), textures.data());
  std::vector<GLuint>().swap(textures);
}

bool FTTextureFont::FaceSize(const unsigned int size, const unsigned int res) {
  if (!textures.empty()) {
    DeleteTextures();
    // The count is stale exactly while there is no atlas: it starts so, and MakeGlyph reads the
    // count before it creates the first one.
    countStale = true;
  }
  return FTFont::FaceSize(size, res);
}

// Each call repairs into a copy of its own: well-formed text, the usual case, is passed
// on as it is and allocates nothing.
FTBBox FTTextureFont::BBox(const char* string, const int len, FTPoint position, FTPoint spacing) {
  // The pointer handed to FTGL may point into this string, so it has to live until the call
  // returns. len needs no change, because each ill-formed sequence becomes one character.
  std::string repaired;
  return FTFont::BBox(utf8_repaired(string, len, replacement, repaired), len, position, spacing);
}

FTBBox FTTextureFont::BBox(const wchar_t* string, const int len, FTPoint position,
                           FTPoint spacing) {
  std::wstring repaired;
  return FTFont::BBox(utf32_repaired(string, len, wideReplacement, repaired), len, position,
                      spacing);
}

float FTTextureFont::Advance(const char* string, const int len, FTPoint spacing) {
  std::string repaired;
  return FTFont::Advance(utf8_repaired(string, len, replacement, repaired), len, spacing);
}

float FTTextureFont::Advance(const wchar_t* string, const int len, FTPoint spacing) {
  std::wstring repaired;
  return FTFont::Advance(utf32_repaired(string, len, wideReplacement, repaired), len, spacing);
}

FTPoint FTTextureFont::Render(const char* string, const int len, FTPoint position,
                              FTPoint spacing, int renderMode) {
  // Other drawing may have bound another texture since the last string. Without the reset, a first
  // glyph from the remembered atlas would skip its bind and draw from the wrong texture.
  FTTextureGlyph::activeTextureID = 0;
  std::string repaired;
  return FTFont::Render(utf8_repaired(string, len, replacement, repaired), len, position, spacing,
                        renderMode);
}

FTPoint FTTextureFont::Render(const wchar_t* string, const int len, FTPoint position,
                              FTPoint spacing, int renderMode) {
  FTTextureGlyph::activeTextureID = 0;
  std::wstring repaired;
  return FTFont::Render(utf32_repaired(string, len, wideReplacement, repaired), len, position,
                        spacing, renderMode);
}

void FTTextureFont::CalculateTextureSize() {
  if (!maximumGLTextureSize) {
    // The value that stands if the query writes nothing.
    maximumGLTextureSize = 1024;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maximumGLTextureSize);
  }
  GLsizei limit = maximumGLTextureSize;
  if (textureLimit > 0 && textureLimit < limit) limit = textureLimit;
  glyph_atlas_size(glyphWidth, glyphHeight, remGlyphs, numGlyphs, limit, &textureWidth,
                   &textureHeight);
}

void FTTextureFont::CreateTexture() {
  CalculateTextureSize();
  // Premultiplied like the glyphs: uncovered texels add nothing whatever the colour.
  std::vector<unsigned char> blank((size_t)textureWidth * textureHeight * 4, 0);
  GLuint name = 0;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
  // incomplete and could not be sampled.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, textureWidth, textureHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, blank.data());
  // Earlier atlases stay in the list, since the glyphs in them are still drawn from there.
  textures.push_back(name);
}

// FTGL's own cell metrics: the face's box scaled to the size for a scalable face.
static void cell_size(FT_Face face, int* w, int* h) {
  float fw = 0, fh = 0;
  if (face->size) {
    const FT_Size_Metrics& m = face->size->metrics;
    if (FT_IS_SCALABLE(face)) {
      // Font units to pixels: a box 2400 units wide, at 24 pixels per em of 2048 units, gives
      // 28.125, which rounds to 28.
      fw = (face->bbox.xMax - face->bbox.xMin) * ((float)m.x_ppem / (float)face->units_per_EM);
      fh = (face->bbox.yMax - face->bbox.yMin) * ((float)m.y_ppem / (float)face->units_per_EM);
    } else {
      // These metrics are in 64ths of a pixel: 1152 means 18.
      fw = (float)m.max_advance / 64.0f;
      fh = (float)m.height / 64.0f;
    }
  }
  *w = std::max(1, (int)(fw + 0.5f));
  *h = std::max(1, (int)(fh + 0.5f));
}

// Places one new glyph at (xOffset, yOffset) and moves the offsets on. Room is tested with the
// full cell, the face's largest box, before the glyph's own size is known, while the step
// afterwards uses the glyph's own box, so narrow glyphs pack closer than the cells.
FTGlyph* FTTextureFont::MakeGlyph(FT_GlyphSlot slot) {
  if (countStale) {
    numGlyphs = remGlyphs = (unsigned int)slot->face->num_glyphs;
    countStale = false;
  }
  cell_size(slot->face, &glyphWidth, &glyphHeight);

  if (textures.empty()) {
    CreateTexture();
    xOffset = yOffset = gap;
  }
  if (xOffset > textureWidth - glyphWidth) {
    xOffset = gap;
    yOffset += glyphHeight;
    // No further row fits below. xOffset is already back at gap, so only yOffset is left to reset
    // for the new atlas.
    if (yOffset > textureHeight - glyphHeight) {
      CreateTexture();
      yOffset = gap;
    }
  }

  FTTextureGlyph* glyph =
      new FTTextureGlyph(slot, textures.back(), xOffset, yOffset, textureWidth, textureHeight);
  const FTBBox& box = glyph->BBox();
  // A box 9.4 pixels wide moves the offset by 12: 9.4 + 3 + 0.5, truncated.
  xOffset += (int)(box.Upper().X() - box.Lower().X() + gap + 0.5);
  // remGlyphs sets the width of the next atlas; the test keeps the unsigned count from wrapping
  // below 0.
  if (remGlyphs > 0) remGlyphs--;
  return glyph;
}

FTTextureGlyph::FTTextureGlyph(FT_GlyphSlot slot, GLuint atlas, int x, int y, int atlas_w,
                               int atlas_h)
    : FTGlyph(slot),
      glyphTexture(atlas),
      advance(slot->advance.x / 64.0f, slot->advance.y / 64.0f) {
  // Turns the slot's outline into a bitmap in place, so the FTGlyph base, which takes its box from
  // the slot, has to be constructed before this.
  renderError = FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL);
  // Leaving here keeps width and height at 0: Render then emits a quad without area but still
  // returns the advance, so the text after it keeps its place.
  if (renderError || slot->format != FT_GLYPH_FORMAT_BITMAP ||
      slot->bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
    return;

  width = (int)slot->bitmap.width;
  height = (int)slot->bitmap.rows;
  if (width && height) {
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    glyph_texels(slot->bitmap, growableTemp);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                    growableTemp.data());
  }
  // At x = 3, a glyph 10 wide in a 1024-wide atlas spans s from 3/1024 to 13/1024.
  uv[0] = FTPoint((float)x / (float)atlas_w, (float)y / (float)atlas_h);
  uv[1] = FTPoint((float)(x + width) / (float)atlas_w, (float)(y + height) / (float)atlas_h);
  corner = FTPoint(slot->bitmap_left, slot->bitmap_top, 0);
}

// The atlas is shared with other glyphs and belongs to the font, so it is not deleted here.
FTTextureGlyph::~FTTextureGlyph() {}

FT_Error FTTextureGlyph::Error() const {
  return renderError ? renderError : FTGlyph::Error();
}

const FTPoint& FTTextureGlyph::Render(const FTPoint& pen, int) {
  if (glyphTexture != activeTextureID) {
    glBindTexture(GL_TEXTURE_2D, glyphTexture);
    activeTextureID = glyphTexture;
  }
  // Whole pixels keep texels lined up with the screen when the transforms add no fraction: pen
  // 10.6 and corner 1 give 11. The advance returned is not rounded, so the error does not build up
  // along the string.
  const float dx = floorf(pen.Xf() + corner.Xf());
  const float dy = floorf(pen.Yf() + corner.Yf());
  const float s0 = uv[0].Xf(), t0 = uv[0].Yf(), s1 = uv[1].Xf(), t1 = uv[1].Yf();
  ftglBegin(IMMEDIATE_QUADS);
  ftglTexCoord2f(s0, t0);
  ftglVertex2f(dx, dy);
  ftglTexCoord2f(s0, t1);
  ftglVertex2f(dx, dy - height);
  ftglTexCoord2f(s1, t1);
  ftglVertex2f(dx + width, dy - height);
  ftglTexCoord2f(s1, t0);
  ftglVertex2f(dx + width, dy);
  ftglEnd();
  return advance;
}

}  // namespace vell
