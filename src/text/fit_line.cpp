#include "text/fit_line.h"

#include <vector>

#include "text/utf8.h"

const int fit_line_characters = 128;

static const char* const mark = "\xEF\xBF\xBD";      // U+FFFD, as the repair draws
static const char* const ellipsis = "\xE2\x80\xA6";  // U+2026

// Bytes in the well-formed character that lead begins.
static size_t char_bytes(unsigned char lead) {
  return lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
}

std::string fit_line(const std::string& text, float max_width,
                     const std::function<float(const char*)>& width) {
  // No character is longer than four bytes, so every one that could be kept lies in
  // these; the rest of a long text is never read.
  std::string head = text.substr(0, (size_t)(fit_line_characters + 1) * 4);
  // A NUL would end the text for the repair; it is a control character like the others.
  for (char& c : head)
    if (c == 0) c = 0x01;
  std::string repaired;
  const unsigned char* p = (const unsigned char*)utf8_repaired(head.c_str(), -1, mark, repaired);

  std::string line;
  std::vector<size_t> ends;  // the bytes of line up to the end of each character
  while (*p && (int)ends.size() <= fit_line_characters) {
    const size_t n = char_bytes(*p);
    if (*p < 0x20 || *p == 0x7F) line += mark;
    else line.append((const char*)p, n);
    p += n;
    ends.push_back(line.size());
  }
  if (line.empty()) return line;
  if ((int)ends.size() <= fit_line_characters && width(line.c_str()) <= max_width) return line;

  // The widest prefix that fits with the ellipsis, found in a few measurements: a prefix
  // is no wider than a longer one.
  auto cut = [&](size_t kept) { return line.substr(0, kept ? ends[kept - 1] : 0) + ellipsis; };
  size_t low = 0, high = ends.size() - 1;
  while (low < high) {
    const size_t mid = (low + high + 1) / 2;
    if (width(cut(mid).c_str()) <= max_width) low = mid;
    else high = mid - 1;
  }
  return cut(low);
}
