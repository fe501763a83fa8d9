#include "e2e/harness/ui_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <math.h>

#include <algorithm>
#include <stdexcept>

namespace e2e {

int ui_font_size(int window_height) {
  float s = (float)(window_height / 800.0 * 18.0);
  return (int)std::max(s, 16.2f);
}

ui_text_reader::ui_text_reader(const std::string& font_path, int pixel_size) {
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib)) throw std::runtime_error("FreeType did not start");
  library_ = lib;
  if (FT_New_Face(lib, font_path.c_str(), 0, &face))
    throw std::runtime_error("cannot open the face " + font_path);
  face_ = face;
  if (FT_Set_Char_Size(face, 0, pixel_size * 64, 72, 72))
    throw std::runtime_error("cannot size the face " + font_path);
}

ui_text_reader::~ui_text_reader() {
  if (face_) FT_Done_Face((FT_Face)face_);
  if (library_) FT_Done_FreeType((FT_Library)library_);
}

// The game's font loads glyphs unhinted and places each bitmap at the floor of the pen
// plus its offset; the pen moves by the fractional advances alone, as the game's text
// shows no kerning.
ui_text_reader::rendering ui_text_reader::render(const std::string& s) const {
  FT_Face face = (FT_Face)face_;
  struct placed {
    int x, top, w, h;
    std::vector<unsigned char> pixels;
  };
  std::vector<placed> glyphs;
  float pen = 0;
  for (size_t at = 0; at < s.size();) {
    // UTF-8, which the scenarios give well-formed.
    const unsigned char lead = (unsigned char)s[at++];
    int more = lead < 0xC0 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    FT_ULong ch = more ? lead & (0x3F >> more) : lead;
    for (; more > 0 && at < s.size(); more--) ch = ch << 6 | ((unsigned char)s[at++] & 0x3F);
    FT_UInt index = FT_Get_Char_Index(face, ch);
    if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) ||
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL))
      continue;
    FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& b = slot->bitmap;
    if (b.width && b.rows) {
      placed g{(int)floorf(pen + slot->bitmap_left), slot->bitmap_top, (int)b.width,
               (int)b.rows, {}};
      for (unsigned y = 0; y < b.rows; y++)
        for (unsigned x = 0; x < b.width; x++) g.pixels.push_back(b.buffer[y * b.pitch + x]);
      glyphs.push_back(g);
    }
    pen += slot->advance.x / 64.0f;
  }
  rendering r;
  if (glyphs.empty()) return r;
  int x0 = glyphs[0].x, x1 = x0, top = glyphs[0].top, bottom = top;
  for (const placed& g : glyphs) {
    x0 = std::min(x0, g.x);
    x1 = std::max(x1, g.x + g.w);
    top = std::max(top, g.top);
    bottom = std::min(bottom, g.top - g.h);
  }
  r.width = x1 - x0;
  r.height = top - bottom;
  r.coverage.assign((size_t)r.width * r.height, 0);
  for (const placed& g : glyphs) {
    for (int y = 0; y < g.h; y++)
      for (int x = 0; x < g.w; x++) {
        unsigned char& c = r.coverage[(size_t)(top - g.top + y) * r.width + (g.x - x0 + x)];
        c = std::max(c, g.pixels[(size_t)y * g.w + x]);
      }
    r.glyphs.push_back({g.x - x0, g.x - x0 + g.w});
  }
  return r;
}

namespace {

// Each pixel's largest neighbour (itself included) within one pixel; *reads counts the
// pixels of v read.
std::vector<unsigned char> spread(const std::vector<unsigned char>& v, int w, int h,
                                  size_t* reads) {
  std::vector<unsigned char> out(v.size(), 0);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char m = 0;
      for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
          int xx = x + dx, yy = y + dy;
          if (xx >= 0 && yy >= 0 && xx < w && yy < h) {
            m = std::max(m, v[(size_t)yy * w + xx]);
            ++*reads;
          }
        }
      out[(size_t)y * w + x] = m;
    }
  return out;
}

// The rendering moved right by fx and down by fy of a pixel, as linear filtering shows a
// quad that lands between pixels; one pixel wider and taller.
std::vector<float> shifted(const std::vector<unsigned char>& v, int w, int h, float fx, float fy,
                           int* ow, int* oh) {
  *ow = w + 1;
  *oh = h + 1;
  auto at = [&](int x, int y) -> float {
    return x >= 0 && y >= 0 && x < w && y < h ? v[(size_t)y * w + x] : 0.0f;
  };
  std::vector<float> out((size_t)*ow * *oh);
  for (int y = 0; y < *oh; y++)
    for (int x = 0; x < *ow; x++)
      out[(size_t)y * *ow + x] = (1 - fx) * (1 - fy) * at(x, y) + fx * (1 - fy) * at(x - 1, y) +
                                 (1 - fx) * fy * at(x, y - 1) + fx * fy * at(x - 1, y - 1);
  return out;
}

}  // namespace

bool ui_text_reader::find(const image& shot, const std::string& s, int* cx, int* cy) const {
  size_t& reads = pixels_read_;
  reads = 0;
  rendering r = render(s);
  if (r.glyphs.empty()) return false;
  const int W = shot.width, H = shot.height;
  // Light text: the brightest channel, so yellow and cyan labels count as well as white.
  std::vector<unsigned char> light((size_t)W * H);
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      rgba p = shot.at(x, y);
      light[(size_t)y * W + x] = std::max(p.r, std::max(p.g, p.b));
    }
  reads += (size_t)W * H;
  struct variant {
    int w, h;
    std::vector<float> ink;
  };
  std::vector<variant> variants;
  for (float fy : {0.0f, 0.25f, 0.5f, 0.75f})
    for (float fx : {0.0f, 0.25f, 0.5f, 0.75f}) {
      variant v;
      v.ink = shifted(r.coverage, r.width, r.height, fx, fy, &v.w, &v.h);
      variants.push_back(v);
    }

  // Solid pixels of the rendering, spread over the string: a place where any of them is
  // dark on the screen is passed over without a closer look.
  std::vector<std::pair<int, int>> solid;
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++)
      if (r.coverage[(size_t)y * r.width + x] >= 192) solid.push_back({x, y});
  if (solid.empty()) return false;
  const int ax = solid[0].first, ay = solid[0].second;  // candidates are placed by this one
  std::vector<std::pair<int, int>> probes;
  for (size_t i = 0; i < solid.size(); i += std::max<size_t>(1, solid.size() / 32))
    probes.push_back(solid[i]);
  std::vector<unsigned char> near_light = spread(light, W, H, &reads);

  // Pixels of the rendering with no ink within a pixel: every placement tried below
  // leaves them ground. Where many of them are about as light as the text would be (in
  // a lit box, the white bar of the title, a block of the text screen), nothing there
  // can match, and that is seen from a few pixels instead of the whole string.
  std::vector<std::pair<int, int>> clear;
  for (int y = 0; y < r.height; y++)
    for (int x = 0; x < r.width; x++) {
      bool inked = false;
      for (int dy = -1; dy <= 1 && !inked; dy++)
        for (int dx = -1; dx <= 1 && !inked; dx++) {
          int xx = x + dx, yy = y + dy;
          inked = xx >= 0 && yy >= 0 && xx < r.width && yy < r.height &&
                  r.coverage[(size_t)yy * r.width + xx] > 0;
        }
      if (!inked) clear.push_back({x, y});
    }
  std::vector<std::pair<int, int>> clear_probes;
  for (size_t i = 0; i < clear.size(); i += std::max<size_t>(1, clear.size() / 32))
    clear_probes.push_back(clear[i]);
  const size_t lit_clear_allowed = clear_probes.size() / 4;

  // A glyph matches when the screen's light, over the ground under the text (black, or
  // the grey of a button's box), follows its ink closely.
  auto glyph_matches = [&](const variant& v, const glyph_box& g, int ox, int oy, int ground) {
    float wrong = 0, ink = 0, scale = 255.0f / (float)std::max(1, 255 - ground);
    for (int y = 0; y < v.h; y++)
      for (int x = g.x0; x <= g.x1 && x < v.w; x++) {
        float seen = (light[(size_t)(oy + y) * W + (ox + x)] - ground) * scale;
        float want = v.ink[(size_t)y * v.w + x];
        wrong += fabsf(seen - want);
        ink += want;
        reads++;
      }
    return wrong <= 0.35f * ink;
  };
  auto matches = [&](const variant& v, int ox, int oy, int ground) {
    for (const glyph_box& g : r.glyphs)
      if (!glyph_matches(v, g, ox, oy, ground)) return false;
    return true;
  };
  for (int py = ay; py < H; py++)
    for (int px = ax; px < W; px++) {
      const int anchor = light[(size_t)py * W + px];
      reads++;
      if (anchor < 128) continue;
      const int x0 = px - ax - 1, y0 = py - ay - 1;  // the corner of the widest variant
      if (x0 < 0 || y0 < 0 || x0 + r.width + 2 > W || y0 + r.height + 2 > H) continue;
      size_t lit_clear = 0;
      for (const auto& q : clear_probes) {
        reads++;
        if (light[(size_t)(py - ay + q.second) * W + (px - ax + q.first)] > anchor - 48 &&
            ++lit_clear > lit_clear_allowed)
          break;
      }
      if (lit_clear > lit_clear_allowed) continue;
      bool lit = true;
      for (const auto& q : probes) {
        reads++;
        if (near_light[(size_t)(py - ay + q.second) * W + (px - ax + q.first)] < 128) {
          lit = false;
          break;
        }
      }
      if (!lit) continue;
      int ground = 255;
      for (int y = y0; y < y0 + r.height + 2; y++)
        for (int x = x0; x < x0 + r.width + 2; x++)
          ground = std::min(ground, (int)light[(size_t)y * W + x]);
      reads += (size_t)(r.width + 2) * (r.height + 2);
      for (int dy = -1; dy <= 0; dy++)
        for (int dx = -1; dx <= 0; dx++)
          for (const variant& v : variants) {
            int ox = px - ax + dx, oy = py - ay + dy;
            if (!matches(v, ox, oy, ground)) continue;
            if (cx) *cx = ox + v.w / 2;
            if (cy) *cy = oy + v.h / 2;
            return true;
          }
    }
  return false;
}

}  // namespace e2e
