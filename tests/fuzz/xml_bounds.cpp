// The bounds scan against the parser it guards, on the same text: whatever the scan
// accepts is parsed, and the parser's tree must keep to the bounds; where the parser
// reads the text without an error, its tree must hold just what the scan read (as many
// elements and attributes, nested as deep), or the two have read some construct apart.
// An input with two zero bytes is grown first (a zero ends the text for both, so it has
// no other use here): head, zero, c, body, zero, tail becomes head, the body 2^(c % 18)
// times (up to 131072, within the size the game reads), and tail, so that a short input
// nests as deep as the parser's stack goes. Where the scan says it stopped must fit its
// answer: a refusal refuses, and every place lies within the text.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include <tinyxml.h>

#include "shell/xml_bounds.h"

namespace {

std::string grown(const char* data, size_t size) {
  const char* first = (const char*)memchr(data, 0, size);
  if (!first) return std::string(data, size);
  const char* body = first + 1;
  const char* second = (const char*)memchr(body, 0, size - (size_t)(body - data));
  if (!second) return std::string(data, first);
  const char* tail = second + 1;
  const char* end = (const char*)memchr(tail, 0, size - (size_t)(tail - data));
  if (!end) end = data + size;
  size_t count = 0;
  if (body < second) count = (size_t)1 << ((unsigned char)*body++ % 18);
  size_t body_size = (size_t)(second - body);
  size_t fixed = (size_t)(first - data) + (size_t)(end - tail);
  size_t room = fixed < xml_max_bytes ? xml_max_bytes - fixed : 0;
  if (body_size > 0 && count > room / body_size) count = room / body_size;
  std::string text(data, first);
  for (size_t k = 0; body_size > 0 && k < count; k++) text.append(body, body_size);
  text.append(tail, end);
  return text;
}

struct tree_shape {
  xml_shape read;
  int widest = 0;  // the most attributes of one element
};

// Walked without recursion: a tree the scan let grow too deep must still be measured.
tree_shape measure(const TiXmlDocument& doc) {
  tree_shape t;
  const TiXmlNode* node = doc.FirstChild();
  int depth = 1;  // of node
  while (node) {
    if (const TiXmlElement* e = node->ToElement()) {
      int n = 0;
      for (const TiXmlAttribute* a = e->FirstAttribute(); a; a = a->Next()) n++;
      t.read.elements++;
      t.read.attributes += n;
      if (n > t.widest) t.widest = n;
      if (depth > t.read.deepest) t.read.deepest = depth;
    }
    if (node->FirstChild()) {
      node = node->FirstChild();
      depth++;
      continue;
    }
    while (node && !node->NextSibling()) {
      node = node->Parent();
      depth--;
      if (node == &doc) node = nullptr;
    }
    if (node) node = node->NextSibling();
  }
  return t;
}

[[noreturn]] void fail(const char* what, const xml_shape& scan, const tree_shape& tree) {
  fprintf(stderr,
          "%s: the scan read depth %d, %ld elements, %ld attributes; the parser built "
          "depth %d, %ld elements, %ld attributes, at most %d on one element\n",
          what, scan.deepest, scan.elements, scan.attributes, tree.read.deepest,
          tree.read.elements, tree.read.attributes, tree.widest);
  abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text = grown((const char*)data, size);
  xml_shape scan;
  const bool within = xml_within_bounds(text.c_str(), &scan);
  const size_t length = strlen(text.c_str());
  if (within != (scan.stop == XML_AT_END || scan.stop == XML_AT_TEXT) || scan.at > length ||
      (scan.stop == XML_AT_END && scan.at != length) ||
      (scan.stop == XML_AT_TEXT && (scan.at == length || text[scan.at] == '<')) ||
      (scan.stop == XML_BAD_END_TAG && scan.open_element >= scan.at)) {
    fprintf(stderr, "the scan took the text: %d, and stopped on rule %d at byte %zu of %zu\n",
            within, (int)scan.stop, scan.at, length);
    abort();
  }
  if (!within) return 0;
  // As the file reader hands it over: zeros after the text, where a cut sequence stops.
  text.append(4, '\0');
  TiXmlDocument doc;
  doc.Parse(text.c_str(), nullptr, TIXML_DEFAULT_ENCODING);
  tree_shape tree = measure(doc);
  if (tree.read.deepest > xml_max_depth || tree.widest > xml_max_attributes)
    fail("the parser went beyond the bounds", scan, tree);
  if (!doc.Error() && (tree.read.deepest != scan.deepest ||
                       tree.read.elements != scan.elements ||
                       tree.read.attributes != scan.attributes))
    fail("the scan and the parser read the text apart", scan, tree);
  return 0;
}
