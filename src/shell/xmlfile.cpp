#include "shell/xmlfile.h"

#include <string>

#include <tinyxml.h>

#include "shell/bounded_file.h"
#include "shell/xml_bounds.h"

bool xml_load_file(TiXmlDocument* doc, const char* path) {
  std::string raw;
  if (!read_regular_file(path, xml_max_bytes, &raw)) return false;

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
  if (!xml_within_bounds(text.c_str())) return false;
  // A cut sequence moves the parser at most three bytes past the end, onto these zeros,
  // where it stops.
  text.append(4, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  return !doc->Error();
}
