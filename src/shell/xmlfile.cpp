#include "shell/xmlfile.h"

#include <stdio.h>

#include <string>

#include <tinyxml.h>

bool xml_load_file(TiXmlDocument* doc, const char* path) {
  FILE* f = fopen(path, "rb");
  if (!f) return false;
  std::string raw;
  char chunk[4096];
  size_t n;
  while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) raw.append(chunk, n);
  bool read = !ferror(f);
  fclose(f);
  if (!read) return false;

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
  // A cut sequence moves the parser at most three bytes past the end, onto these zeros,
  // where it stops.
  text.append(4, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc->Error();
}
