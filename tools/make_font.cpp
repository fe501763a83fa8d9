// Turns the glyph drawings of the text-screen font into english.png: a 128 x 128
// premultiplied image of 16 x 16 cells of 8 x 8 pixels, white letters on clear for the
// plain glyphs and black letters on opaque white for the inverse ones.
// Usage: make_font glyphs.txt english.png
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <fstream>
#include <string>
#include <vector>

#include <lodepng.h>

static const int cell = 8, grid = 16, side = cell * grid;
static const int glyph_w = 7, glyph_h = 8;

static void fail(const char* file, int line, const char* what) {
  fprintf(stderr, "%s:%d: %s\n", file, line, what);
  exit(1);
}

// One line of the source that is neither blank nor a comment, with its line number.
static bool next_line(std::ifstream& in, std::string& text, int& number) {
  while (std::getline(in, text)) {
    number++;
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ')) text.pop_back();
    if (!text.empty() && text[0] != ';') return true;
  }
  return false;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: make_font glyphs.txt out.png\n");
    return 2;
  }
  const char* source = argv[1];
  std::ifstream in(source);
  if (!in) fail(source, 0, "cannot read");

  // lit[code][y][x] for the 128 plain cells, over the whole 8 x 8 cell.
  std::vector<unsigned char> lit(128 * cell * cell, 0);
  std::vector<bool> seen(128, false);
  std::string text;
  int number = 0;
  while (next_line(in, text, number)) {
    char* end = nullptr;
    long code = strtol(text.c_str(), &end, 0);
    if (end == text.c_str() || (*end && *end != ' ')) fail(source, number, "expected a code");
    if (code < 0 || code > 127) fail(source, number, "code outside 0 to 127");
    if (seen[code]) fail(source, number, "code given twice");
    seen[code] = true;
    for (int y = 0; y < glyph_h; y++) {
      if (!next_line(in, text, number)) fail(source, number, "glyph cut short");
      if ((int)text.size() != glyph_w || text.find_first_not_of("#.") != std::string::npos)
        fail(source, number, "a glyph row is 7 cells of '#' or '.'");
      for (int x = 0; x < glyph_w; x++)
        lit[(code * cell + y) * cell + x] = text[x] == '#';
    }
  }

  // An inverse cell is opaque all over, so that what lies under the text screen never
  // shows through its letters.
  const unsigned char white[4] = {255, 255, 255, 255}, black[4] = {0, 0, 0, 255};
  std::vector<unsigned char> image(side * side * 4, 0);
  for (int code = 0; code < 256; code++) {
    int plain = code & 127;
    bool inverse = code >= 128;
    for (int y = 0; y < cell; y++) {
      for (int x = 0; x < cell; x++) {
        bool on = lit[(plain * cell + y) * cell + x];
        if (!on && !inverse) continue;
        int px = code % grid * cell + x, py = code / grid * cell + y;
        memcpy(&image[(py * side + px) * 4], on == inverse ? black : white, 4);
      }
    }
  }
  unsigned error = lodepng_encode32_file(argv[2], image.data(), side, side);
  if (error) {
    fprintf(stderr, "%s: %s\n", argv[2], lodepng_error_text(error));
    return 1;
  }
  return 0;
}
