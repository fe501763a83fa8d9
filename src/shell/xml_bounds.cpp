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

// ASCII only, as the parser compares "<?xml" and the declaration's names, whatever the
// locale.
char lower(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

// The second byte's range of a well-formed UTF-8 sequence led by b, and its length; 0
// for a byte that leads none (a continuation byte, C0, C1, F5 and up), which rules out
// overlong forms, surrogates and code points past U+10FFFF.
int sequence_length(unsigned char b, unsigned char* low, unsigned char* high) {
  *low = 0x80;
  *high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) {
    if (b == 0xE0) *low = 0xA0;
    if (b == 0xED) *high = 0x9F;
    return 3;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (b == 0xF0) *low = 0x90;
    if (b == 0xF4) *high = 0x8F;
    return 4;
  }
  return 0;
}

// The parser takes a lead byte and the bytes after it as one character, whatever they
// are: where they hold an ASCII byte (a "<", a quote, the zero at the end), the parser
// and this scan would see different markup, so only well-formed UTF-8 is read, which
// also keeps every place a count of characters. Reading UTF-8, the parser also takes a
// byte-order mark (or U+FFFE, U+FFFF) for white space, which only the first one may be
// here. The place of the first byte that breaks either, with why in *why, or n.
size_t broken_sequence(const char* s, size_t n, xml_stop* why) {
  const unsigned char* u = (const unsigned char*)s;
  for (size_t i = 0; i < n; i++) {
    unsigned char b = u[i];
    if (b < 0x80) continue;
    if (b == 0xEF && i > 0 && i + 2 < n &&
        ((u[i + 1] == 0xBB && u[i + 2] == 0xBF) || (u[i + 1] == 0xBF && u[i + 2] >= 0xBE))) {
      *why = XML_INNER_MARK;
      return i;
    }
    unsigned char low, high;
    size_t len = (size_t)sequence_length(b, &low, &high);
    bool whole = len > 0 && i + 1 < n && u[i + 1] >= low && u[i + 1] <= high;
    for (size_t k = 2; whole && k < len; k++) whole = i + k < n && (u[i + k] & 0xC0) == 0x80;
    if (!whole) {
      *why = XML_BAD_UTF8;
      return i;
    }
    i += len - 1;
  }
  return n;
}

// Reads the text as the parser does, without its recursion: the open elements are a
// count and the place of each one's name. Every search looks only at the bytes left, so
// the work stays linear in the text whatever it holds. The first refusal noted is the
// one the scan stopped on: the callers out of it only pass it up.
struct scanner {
  const char* s;
  size_t n;
  xml_shape* shape;
  size_t i = 0;
  int depth = 0;
  size_t open_name[xml_max_depth];
  size_t open_length[xml_max_depth];
  size_t construct = 0;  // where the construct being read starts
  size_t cause = 0;      // of an attribute that went wrong: where its fault lies
  size_t value_open = 0, value_end = 0;  // the last quoted value's opening quote, and its end
  bool stopped = false;
  xml_stop stop = XML_AT_END;
  size_t stop_at = 0;

  scanner(const char* text, size_t size, xml_shape* out) : s(text), n(size), shape(out) {}

  bool refuse(xml_stop why, size_t at) {
    if (!stopped) {
      stopped = true;
      stop = why;
      stop_at = at;
    }
    return false;
  }
  // A tag or declaration whose attribute went wrong: cut short by the end, or malformed
  // where the attribute's fault lies.
  bool refuse_tag(xml_stop malformed) {
    return i >= n ? refuse(XML_OPEN_TAG, construct) : refuse(malformed, cause);
  }

  size_t left() const { return n - i; }
  bool at(const char* word) const {
    size_t len = strlen(word);
    return left() >= len && memcmp(s + i, word, len) == 0;
  }
  bool at_nocase(const char* word) const {
    size_t len = strlen(word);
    if (left() < len) return false;
    for (size_t k = 0; k < len; k++)
      if (lower(s[i + k]) != lower(word[k])) return false;
    return true;
  }
  void skip_space() {
    while (i < n && is_space(s[i])) i++;
  }
  // Moves past the first end from here on, or fails when the text has none. memchr, not
  // memmem or strstr: under the sanitizers those check the whole rest at every call.
  bool skip_past(const char* end) {
    size_t len = strlen(end);
    while (left() >= len) {
      const char* found = (const char*)memchr(s + i, end[0], left() - len + 1);
      if (!found) return false;
      i = (size_t)(found - s);
      if (memcmp(s + i, end, len) == 0) {
        i += len;
        return true;
      }
      i++;
    }
    return false;
  }
  bool name() {
    if (i >= n || !name_start(s[i])) return false;
    while (i < n && name_char(s[i])) i++;
    return true;
  }
  // At "&": the parser skips a "&#" reference to the next ";", whatever lies between.
  bool reference() {
    size_t amp = i++;
    if (i >= n || s[i] != '#') return true;
    i++;
    bool hex = i < n && s[i] == 'x';
    if (hex) i++;
    size_t digits = i;
    while (i < n && (hex ? hex_digit(s[i]) : (s[i] >= '0' && s[i] <= '9'))) i++;
    if (i == digits || i >= n || s[i] != ';') return refuse(XML_BAD_REFERENCE, amp);
    i++;
    return true;
  }
  // Character data inside an element, up to the next "<".
  bool text() {
    while (i < n && s[i] != '<')
      if (s[i] == '&') {
        if (!reference()) return false;
      } else {
        i++;
      }
    return i < n || refuse(XML_OPEN_ELEMENT, open_name[depth - 1] - 1);
  }
  // name = value, as the parser reads an attribute; at its name. On a fault, cause is
  // where an editor should point: at a name with no "=" after it, the name; where no
  // name starts just past a quoted value, that value's opening quote (a quote left open
  // takes in the next attribute's name and "=" up to its opening quote); else the byte
  // where the reading stopped.
  bool attribute() {
    const size_t start = i;
    cause = i == value_end ? value_open : i;
    if (!name()) return false;
    skip_space();
    cause = start;
    if (i >= n || s[i] != '=') return false;
    i++;
    skip_space();
    if (i >= n) return false;
    char quote = s[i];
    if (quote == '"' || quote == '\'') {
      value_open = i++;
      while (i < n && s[i] != quote)
        if (s[i] == '&') {
          if (!reference()) return false;
        } else {
          i++;
        }
      if (i >= n) return false;
      value_end = ++i;
      return true;
    }
    // Unquoted, as the parser allows: up to a space or the tag's end; a quote fails it.
    while (i < n && !is_space(s[i]) && s[i] != '/' && s[i] != '>') {
      if (s[i] == '"' || s[i] == '\'') {
        cause = i;
        return false;
      }
      i++;
    }
    return true;
  }
  // "<?xml", in any case: the parser reads its three attributes by name and steps over
  // anything else up to a space or ">", quotes and all.
  bool declaration() {
    i += 5;
    while (i < n) {
      if (s[i] == '>') {
        i++;
        return true;
      }
      skip_space();
      if (at_nocase("version") || at_nocase("encoding") || at_nocase("standalone")) {
        if (!attribute()) return refuse_tag(XML_BAD_DECLARATION);
      } else {
        while (i < n && s[i] != '>' && !is_space(s[i])) i++;
      }
    }
    return refuse(XML_OPEN_TAG, construct);
  }
  // At "<" and a name start.
  bool start_tag() {
    if (depth == xml_max_depth) return refuse(XML_TOO_DEEP, i);
    i++;
    size_t start = i;
    name();
    size_t length = i - start;
    int attributes = 0;
    for (;;) {
      skip_space();
      if (i >= n) return refuse(XML_OPEN_TAG, construct);
      if (s[i] == '/' || s[i] == '>') {
        bool empty = s[i] == '/';
        if (empty && left() < 2) return refuse(XML_OPEN_TAG, construct);
        if (empty && s[i + 1] != '>') return refuse(XML_BAD_TAG, i);
        i += empty ? 2 : 1;
        if (shape) {
          shape->elements++;
          shape->attributes += attributes;
          if (depth + 1 > shape->deepest) shape->deepest = depth + 1;
        }
        if (!empty) {
          open_name[depth] = start;
          open_length[depth] = length;
          depth++;
        }
        return true;
      }
      if (++attributes > xml_max_attributes) return refuse(XML_TOO_WIDE, i);
      if (!attribute()) return refuse_tag(XML_BAD_TAG);
    }
  }
  // At "</" inside an element: the parser takes only that element's own name, then
  // space and ">".
  bool end_tag() {
    const size_t start = open_name[depth - 1], length = open_length[depth - 1];
    i += 2;
    if (left() < length) {
      if (memcmp(s + i, s + start, left()) == 0) return refuse(XML_OPEN_TAG, construct);
      return refuse(XML_BAD_END_TAG, construct);
    }
    if (memcmp(s + i, s + start, length) != 0) return refuse(XML_BAD_END_TAG, construct);
    i += length;
    skip_space();
    if (i >= n) return refuse(XML_OPEN_TAG, construct);
    if (s[i] != '>') return refuse(XML_BAD_END_TAG, construct);
    i++;
    depth--;
    return true;
  }

  // The constructs are told apart in the parser's order; "<!" and anything else that
  // starts no element it reads up to the next ">".
  bool document() {
    if (at("\xEF\xBB\xBF")) i += 3;  // the parser skips a leading byte-order mark
    for (;;) {
      skip_space();
      construct = i;
      if (i >= n) {  // an element left open fails the parse
        if (depth > 0) return refuse(XML_OPEN_ELEMENT, open_name[depth - 1] - 1);
        stop = XML_AT_END;
        stop_at = i;
        return true;
      }
      bool ok;
      if (s[i] != '<') {
        if (depth == 0) {  // the parser reads no further than such text
          stop = XML_AT_TEXT;
          stop_at = i;
          return true;
        }
        ok = text();
      } else if (depth > 0 && at("</")) {
        ok = end_tag();
      } else if (at_nocase("<?xml")) {
        ok = declaration();
      } else if (at("<!--")) {
        i += 4;  // "<!-->" and "<!--->" close nothing
        ok = skip_past("-->") || refuse(XML_OPEN_COMMENT, construct);
      } else if (at("<![CDATA[")) {
        i += 9;
        ok = skip_past("]]>") || refuse(XML_OPEN_CDATA, construct);
      } else if (left() > 1 && name_start(s[i + 1])) {
        ok = start_tag();
      } else {
        i++;
        ok = skip_past(">") || refuse(XML_OPEN_MARKUP, construct);
      }
      if (!ok) return false;
    }
  }
};

}  // namespace

bool xml_within_bounds(const char* text, xml_shape* shape) {
  size_t n = strlen(text);
  xml_stop why = XML_AT_END;
  size_t broken = broken_sequence(text, n, &why);
  if (broken < n) {
    if (shape) {
      shape->stop = why;
      shape->at = broken;
    }
    return false;
  }
  scanner scan(text, n, shape);
  bool within = scan.document();
  if (shape) {
    shape->stop = scan.stop;
    shape->at = scan.stop_at;
    if (scan.stop == XML_BAD_END_TAG) shape->open_element = scan.open_name[scan.depth - 1] - 1;
  }
  return within;
}

void xml_line_column(const char* text, size_t at, int* line, int* column) {
  *line = 1;
  *column = 1;
  // A byte-order mark at the start is no character an editor shows.
  size_t k = strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? 3 : 0;
  for (; k < at; k++) {
    unsigned char b = (unsigned char)text[k];
    if (b == '\n') {
      ++*line;
      *column = 1;
    } else if ((b & 0xC0) != 0x80) {
      ++*column;
    }
  }
}
