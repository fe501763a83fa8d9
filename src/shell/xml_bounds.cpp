#include "shell/xml_bounds.h"

#include <string.h>

namespace {

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The parser takes every byte from 127 up for a letter.
bool name_start(char c) {
  return (unsigned char)c >= 127 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         c == '_';
}

bool name_char(char c) {
  return name_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == ':';
}

bool hex_digit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// A UTF-8 lead byte makes the parser take its whole sequence as one character: when that
// sequence holds an ASCII byte (a "<", a quote, the zero at the end), the parser and this
// scan would see different markup. Reading UTF-8, the parser also takes a byte-order mark
// (or U+FFFE, U+FFFF) for white space, which only the first one may be here.
bool sequences_whole(const char* s, size_t n) {
  const unsigned char* u = (const unsigned char*)s;
  for (size_t i = 0; i < n; i++) {
    unsigned char b = u[i];
    if (b < 0xC0) continue;
    if (b == 0xEF && i > 0 && i + 2 < n &&
        ((u[i + 1] == 0xBB && u[i + 2] == 0xBF) || (u[i + 1] == 0xBF && u[i + 2] >= 0xBE)))
      return false;
    size_t len = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    for (size_t k = 1; k < len; k++)
      if (i + k >= n || u[i + k] < 0x80) return false;
  }
  return true;
}

struct scanner {
  const char* s;
  size_t n;
  size_t i = 0;

  bool at(const char* word) const { return strncmp(s + i, word, strlen(word)) == 0; }
  bool at_nocase(const char* word) const { return strncasecmp(s + i, word, strlen(word)) == 0; }
  void skip_space() {
    while (i < n && is_space(s[i])) i++;
  }
  // Moves past the next end, or fails at the end of the text.
  bool skip_past(const char* end) {
    const char* found = strstr(s + i, end);
    if (!found) return false;
    i = (size_t)(found - s) + strlen(end);
    return true;
  }
  bool name() {
    if (i >= n || !name_start(s[i])) return false;
    while (i < n && name_char(s[i])) i++;
    return true;
  }
  // At "&": the parser skips a "&#" reference to the next ";", whatever lies between.
  bool reference() {
    i++;
    if (i >= n || s[i] != '#') return true;
    i++;
    bool hex = i < n && s[i] == 'x';
    if (hex) i++;
    size_t digits = i;
    while (i < n && (hex ? hex_digit(s[i]) : (s[i] >= '0' && s[i] <= '9'))) i++;
    if (i == digits || i >= n || s[i] != ';') return false;
    i++;
    return true;
  }
  // Character data up to the next "<" (or the end).
  bool text() {
    while (i < n && s[i] != '<')
      if (s[i] == '&') {
        if (!reference()) return false;
      } else {
        i++;
      }
    return true;
  }
  // name = value, as the parser reads an attribute; at its name.
  bool attribute() {
    if (!name()) return false;
    skip_space();
    if (i >= n || s[i] != '=') return false;
    i++;
    skip_space();
    if (i >= n) return false;
    char quote = s[i];
    if (quote == '"' || quote == '\'') {
      i++;
      while (i < n && s[i] != quote)
        if (s[i] == '&') {
          if (!reference()) return false;
        } else {
          i++;
        }
      if (i >= n) return false;
      i++;
      return true;
    }
    // Unquoted, as the parser allows: up to a space or the tag's end; a quote fails it.
    while (i < n && !is_space(s[i]) && s[i] != '/' && s[i] != '>') {
      if (s[i] == '"' || s[i] == '\'') return false;
      i++;
    }
    return true;
  }
  // "<?xml": the parser reads its three attributes by name and steps over anything else
  // up to a space or ">".
  bool declaration() {
    i += 5;
    while (i < n) {
      if (s[i] == '>') {
        i++;
        return true;
      }
      skip_space();
      if (at_nocase("version") || at_nocase("encoding") || at_nocase("standalone")) {
        if (!attribute()) return false;
      } else {
        while (i < n && s[i] != '>' && !is_space(s[i])) i++;
      }
    }
    return false;
  }
  // At "<" + name; *depth counts the open elements.
  bool start_tag(int* depth) {
    if (++*depth > xml_max_depth) return false;
    i++;
    name();
    int attributes = 0;
    for (;;) {
      skip_space();
      if (i >= n) return false;
      if (s[i] == '>') {
        i++;
        return true;
      }
      if (s[i] == '/') {
        if (i + 1 >= n || s[i + 1] != '>') return false;
        i += 2;
        --*depth;
        return true;
      }
      if (++attributes > xml_max_attributes || !attribute()) return false;
    }
  }
  bool end_tag(int* depth) {
    i += 2;
    if (!name()) return false;
    skip_space();
    if (i >= n || s[i] != '>') return false;
    i++;
    --*depth;
    return true;
  }

  bool document() {
    int depth = 0;
    while (i < n) {
      if (!text()) return false;
      if (i >= n) break;
      bool ok;
      if (at("<!--")) {
        ok = skip_past("-->");
      } else if (at("<![CDATA[")) {
        ok = skip_past("]]>");
      } else if (at_nocase("<?xml")) {
        ok = declaration();
      } else if (at("</") && depth > 0) {
        ok = end_tag(&depth);
      } else if (i + 1 < n && name_start(s[i + 1])) {
        ok = start_tag(&depth);
      } else {  // "<!DOCTYPE", "<?name", and at the top also "</": read up to ">"
        ok = skip_past(">");
      }
      if (!ok) return false;
    }
    return true;
  }
};

}  // namespace

bool xml_within_bounds(const char* text) {
  size_t n = strlen(text);
  if (!sequences_whole(text, n)) return false;
  scanner scan{text, n};
  return scan.document();
}
