#include "shell/xmlfile.h"

#include <stdio.h>
#include <sys/stat.h>

#include <string>

#include <tinyxml.h>

#include "shell/bounded_file.h"
#include "shell/xml_bounds.h"

namespace {
// Why a file that read_regular_file did not read is not there to parse; the file may
// have changed since, which only makes the phrase stale.
std::string unread(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return "";
  char text[96];
  if ((unsigned long long)st.st_size > xml_max_bytes)
    snprintf(text, sizeof text, "it holds %llu bytes, over %zu", (unsigned long long)st.st_size,
             xml_max_bytes);
  else snprintf(text, sizeof text, "it cannot be read");
  return text;
}
}  // namespace

bool xml_load_file(TiXmlDocument* doc, const char* path, std::string* why) {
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
  if (!xml_within_bounds(text.c_str())) {
    if (why)
      *why = "its markup nests over " + std::to_string(xml_max_depth) +
             " deep, gives an element over " + std::to_string(xml_max_attributes) +
             " attributes, or cannot be read one way only";
    return false;
  }
  // A cut sequence moves the parser at most three bytes past the end, onto these zeros,
  // where it stops.
  text.append(4, '\0');
  doc->Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  if (!doc->Error()) return true;
  if (why) {
    // The library's descriptions are its own fixed texts, never the file's.
    char text_at[160];
    snprintf(text_at, sizeof text_at, "it does not parse: %s (line %d, column %d)",
             doc->ErrorDesc(), doc->ErrorRow(), doc->ErrorCol());
    *why = text_at;
  }
  return false;
}
