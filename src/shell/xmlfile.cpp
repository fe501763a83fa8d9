#include "shell/xmlfile.h"

#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include <tinyxml.h>

#include "shell/bounded_file.h"
#include "shell/say.h"
#include "shell/xml_bounds.h"

namespace {
// Why a file that read_regular_file did not read is not there to parse, from errno as it
// left it; the file may have changed since, which only makes the phrase stale.
std::string unread(const char* path) {
  const int err = errno;
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  char text[96];
  if ((unsigned long long)st.st_size > xml_max_bytes)
    snprintf(text, sizeof text, "it holds %llu bytes, over %zu", (unsigned long long)st.st_size,
             xml_max_bytes);
  else if (err == EFBIG)  // a file that grew, or one under /proc, of no size to stat
    snprintf(text, sizeof text, "it holds more than %zu bytes", xml_max_bytes);
  else snprintf(text, sizeof text, "it cannot be read: %s", strerror(err));
  return text;
}

// "line L, column C" of byte at of text.
std::string where(const std::string& text, size_t at) {
  int line, column;
  xml_line_column(text.c_str(), at, &line, &column);
  return say("line %d, column %d", line, column);
}

// A UTF-16 byte-order mark, or the zero that UTF-16 puts beside each of the first two
// characters where they are ASCII, as markup and white space are.
bool utf16(const std::string& raw) {
  if (raw.size() < 4) return false;
  const unsigned char* u = (const unsigned char*)raw.data();
  return (u[0] == 0xFF && u[1] == 0xFE) || (u[0] == 0xFE && u[1] == 0xFF) ||
         (u[0] != 0 && u[1] == 0 && u[2] != 0 && u[3] == 0) ||
         (u[0] == 0 && u[1] != 0 && u[2] == 0 && u[3] != 0);
}

// Why the scan refused text, at the place it stopped. A construct the end cuts short
// ends, for the parser, at the first zero, which may come before the end of the file.
std::string refused(const std::string& text, const xml_shape& shape) {
  const std::string at = where(text, shape.at);
  const size_t length = strlen(text.c_str());
  const char* open = nullptr;  // the construct the end cuts short
  switch (shape.stop) {
    case XML_AT_END:
    case XML_AT_TEXT: break;
    case XML_TOO_DEEP:
      return say("its markup nests %d deep, over %d (%s)", xml_max_depth + 1, xml_max_depth,
                 at.c_str());
    case XML_TOO_WIDE:
      return say("its markup gives an element %d attributes, over %d (%s)",
                 xml_max_attributes + 1, xml_max_attributes, at.c_str());
    case XML_BAD_UTF8:
      return say("it holds ill-formed UTF-8 at byte 0x%02X (%s)", (unsigned char)text[shape.at],
                 at.c_str());
    case XML_INNER_MARK: {
      const char* mark = text[shape.at + 1] == '\xBB'   ? "FEFF (a byte-order mark)"
                         : text[shape.at + 2] == '\xBE' ? "FFFE"
                                                        : "FFFF";
      return say("it holds U+%s past its start, which the parser reads as white space (%s)",
                 mark, at.c_str());
    }
    case XML_BAD_REFERENCE:
      return "it holds a numeric character reference that is not digits up to \";\" (" + at + ")";
    case XML_BAD_TAG: return "it holds a malformed tag (" + at + ")";
    case XML_BAD_DECLARATION: return "its XML declaration is malformed (" + at + ")";
    case XML_BAD_END_TAG:
      return "its end tag at " + at + " does not close the element open there, from " +
             where(text, shape.open_element);
    case XML_OPEN_COMMENT: open = "a comment"; break;
    case XML_OPEN_CDATA: open = "a CDATA section"; break;
    case XML_OPEN_MARKUP: open = "markup"; break;
    case XML_OPEN_TAG: open = "a tag"; break;
    case XML_OPEN_ELEMENT: open = "an element"; break;
  }
  if (!open) return "";
  if (length < text.size())
    return say("it holds a zero byte at %s, inside %s from %s", where(text, length).c_str(), open,
               at.c_str());
  return say("%s from %s is still open at the end of the file", open, at.c_str());
}

// Whether the parser counted the columns of its error by UTF-8 characters: after a
// byte-order mark at the start, or a first declaration (an error stops it, so that
// declaration came before) of UTF-8 or of no encoding, as it reads them; else by bytes.
bool parsed_as_utf8(const TiXmlDocument& doc, const std::string& text) {
  if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  for (const TiXmlNode* node = doc.FirstChild(); node; node = node->NextSibling())
    if (const TiXmlDeclaration* declaration = node->ToDeclaration()) {
      const char* encoding = declaration->Encoding();
      return !*encoding || strcasecmp(encoding, "UTF-8") == 0 || strcasecmp(encoding, "UTF8") == 0;
    }
  return false;
}

// The byte of text at the parser's row and column (both from 1) as it counts them: a
// tab moves to the next of its stops, and reading UTF-8 a character is one column and a
// byte-order mark, U+FFFE or U+FFFF none, else a byte is one column.
size_t parser_place(const TiXmlDocument& doc, const std::string& text, int row, int col) {
  const bool utf8 = parsed_as_utf8(doc, text);
  const int tab = doc.TabSize();
  size_t k = 0;
  for (int r = 1; r < row && k < text.size(); k++)
    if (text[k] == '\n') r++;
  for (int c = 1; c < col && k < text.size() && text[k] != '\n';) {
    const unsigned char b = (unsigned char)text[k];
    if (b == '\t') {
      c = ((c - 1) / tab + 1) * tab + 1;
      k++;
    } else if (!utf8 || b < 0xC0) {
      c++;
      k++;
    } else {
      const bool mark = text.compare(k, 3, "\xEF\xBB\xBF") == 0 ||
                        text.compare(k, 3, "\xEF\xBF\xBE") == 0 ||
                        text.compare(k, 3, "\xEF\xBF\xBF") == 0;
      c += mark ? 0 : 1;
      k += b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
    }
  }
  return std::min(k, text.size());
}

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Why the parser found nothing to read in text that the scan took: the parser reads
// elements and markup only, from the first byte after white space (and a byte-order
// mark), and stops at anything else before it builds a node. size: the text's own, zeros
// and all.
std::string no_markup(const std::string& text, size_t size) {
  if (size == 0) return "it is empty";
  size_t k = text.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
  while (k < size && is_space(text[k])) k++;
  if (k == size) return "it holds only white space, no markup";
  return say("it does not start with markup: its first byte after any white space is 0x%02X "
             "(%s)", (unsigned char)text[k], where(text, k).c_str());
}
}  // namespace

bool xml_load_file(TiXmlDocument* doc, const char* path, std::string* why, std::string* stop) {
  if (stop) stop->clear();
  std::string raw;
  if (!read_regular_file(path, xml_max_bytes, &raw)) {
    if (why) *why = unread(path);
    return false;
  }

  // CR LF and a lone CR become LF, as the library's loader does.
  std::string text;
  text.reserve(raw.size() + 4);
  for (size_t i = 0; i < raw.size(); i++) {
    if (raw[i] != '\r') {
      text += raw[i];
      continue;
    }
    text += '\n';
    if (i + 1 < raw.size() && raw[i + 1] == '\n') i++;
  }
  const std::string utf16_text = "it is written in UTF-16, which the game does not read";
  xml_shape shape;
  if (!xml_within_bounds(text.c_str(), &shape)) {
    if (why) *why = utf16(raw) ? utf16_text : refused(text, shape);
    return false;
  }
  const size_t length = strlen(text.c_str()), size = text.size();
  // A cut sequence moves the parser at most three bytes past the end, onto these zeros,
  // where it stops.
  text.append(4, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (!doc->Error()) {
    if (stop && shape.stop == XML_AT_TEXT)
      *stop = "the parser stops at text outside every element (" + where(text, shape.at) + ")";
    else if (stop && length < size)
      *stop = "the parser stops at a zero byte (" + where(text, length) + ")";
    return true;
  }
  if (why) {
    // The library's descriptions are its own fixed texts, never the file's.
    if (utf16(raw)) *why = utf16_text;
    else if (doc->ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) *why = no_markup(text, size);
    else if (doc->ErrorRow() < 1)  // an error the parser gave no place
      *why = say("it does not parse: %s", doc->ErrorDesc());
    else
      *why = say("it does not parse: %s (%s)", doc->ErrorDesc(),
                 where(text, parser_place(*doc, text, doc->ErrorRow(), doc->ErrorCol())).c_str());
  }
  return false;
}
