#include "text/utf8.h"

#include <stdint.h>

// Bytes in the well-formed character at s (1 to 4), or minus those in the maximal
// subpart of an ill-formed sequence (1 to 3). Stops at the first byte that does not fit,
// so a NUL ends any sequence and nothing past it is read.
static int char_length(const unsigned char* s) {
  const unsigned char lead = s[0];
  if (lead < 0x80) return 1;
  int more;
  unsigned char low = 0x80, high = 0xBF;  // the range of the next byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    more = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    more = 2;
    if (lead == 0xE0) low = 0xA0;   // below: overlong
    if (lead == 0xED) high = 0x9F;  // above: a surrogate
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    more = 3;
    if (lead == 0xF0) low = 0x90;   // below: overlong
    if (lead == 0xF4) high = 0x8F;  // above: past U+10FFFF
  } else {
    return -1;
  }
  for (int i = 1; i <= more; i++) {
    if (s[i] < low || s[i] > high) return -i;
    low = 0x80, high = 0xBF;
  }
  return more + 1;
}

const char* utf8_repaired(const char* text, int count, const char* replacement, std::string& out) {
  const unsigned char* p = (const unsigned char*)text;
  size_t left = count < 0 ? SIZE_MAX : (size_t)count;
  auto done = [&] { return left == 0 || (count < 0 && *p == 0); };
  int n = 0;
  for (; !done(); p += n, left--) {
    n = *p < 0x80 ? 1 : char_length(p);
    if (n < 0) break;
  }
  if (done()) return text;

  out.assign(text, (const char*)p - text);
  for (; !done(); p += n, left--) {
    n = char_length(p);
    if (n > 0) {
      out.append((const char*)p, (size_t)n);
    } else {
      out += replacement;
      n = -n;
    }
  }
  return out.c_str();
}

static bool code_point(wchar_t c) {
  const unsigned long u = (unsigned long)c;
  return u <= 0x10FFFF && (u < 0xD800 || u > 0xDFFF);
}

const wchar_t* utf32_repaired(const wchar_t* text, int count, wchar_t replacement,
                              std::wstring& out) {
  const wchar_t* p = text;
  size_t left = count < 0 ? SIZE_MAX : (size_t)count;
  auto done = [&] { return left == 0 || (count < 0 && *p == 0); };
  for (; !done() && code_point(*p); p++) left--;
  if (done()) return text;

  out.assign(text, (size_t)(p - text));
  for (; !done(); p++, left--) out += code_point(*p) ? *p : replacement;
  return out.c_str();
}
