// A linear pre-scan of XML text, before the parser sees it. The parser recurses once per
// nested element (tens of thousands overflow the stack, and its time grows far faster
// than the depth) and looks up every attribute among those before it (quadratic in
// their number), so documents beyond these bounds are refused instead.
#ifndef VELL_XML_BOUNDS_H
#define VELL_XML_BOUNDS_H

#include <stddef.h>

const int xml_max_depth = 32;        // the game's readers need three levels
const int xml_max_attributes = 256;  // on one element
const size_t xml_max_bytes = 2 << 20;  // parsed in about half a second at the most

// What the scan read. When the parser reads the same text without an error, its tree
// holds as many elements and attributes, nested as deep.
struct xml_shape {
  int deepest = 0;
  long elements = 0;
  long attributes = 0;
};

// True when text (up to its first zero) nests no element deeper than xml_max_depth and
// gives none more than xml_max_attributes. The scan reads the markup as the parser will,
// each construct starting and ending on the same byte: comments, CDATA, declarations,
// other "<!" and "<?" markup, quoted values and references hide what looks like elements
// in them, and the scan stops where the parser stops, at text outside every element.
// Text it could read differently from the parser is refused: a UTF-8 lead byte whose
// sequence holds an ASCII byte or the end (the parser steps over that many bytes), a
// numeric character reference that is not digits up to ";" (the parser skips to the
// next ";"), a construct the end of the text cuts short, and a malformed tag,
// declaration or end tag. When shape is given, it is filled in as far as the scan read.
bool xml_within_bounds(const char* text, xml_shape* shape = nullptr);

#endif
