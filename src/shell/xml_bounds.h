// A linear pre-scan of XML text, before the parser sees it. The parser recurses once per
// nested element (tens of thousands overflow the stack, and its time grows far faster
// than the depth) and looks up every attribute among those before it (quadratic in
// their number), so documents beyond these bounds are refused instead.
#ifndef VELL_XML_BOUNDS_H
#define VELL_XML_BOUNDS_H

#include <stddef.h>

const int xml_max_depth = 32;        // the game's readers need three levels
const int xml_max_attributes = 256;  // on one element
// The slowest text tried at this size makes the parser look attributes up: 2 MiB of
// elements of 256 two-letter attributes each take the game's level reader 0.50 to 0.54 s
// on an AMD EPYC core (0.38 to 0.42 s with empty values, though more elements fit), and
// longer on a busy machine.
// The parser is the system's library, so the game's build type changes little.
const size_t xml_max_bytes = 2 << 20;

// Where the scan stopped, and why. The first two take the text; the others refuse it.
enum xml_stop {
  XML_AT_END,         // it read the whole text
  XML_AT_TEXT,        // at text outside every element, where the parser stops too
  XML_TOO_DEEP,       // at the start tag one deeper than xml_max_depth
  XML_TOO_WIDE,       // at the attribute one more than xml_max_attributes
  XML_BAD_UTF8,       // at the first byte that is not well-formed UTF-8
  XML_INNER_MARK,     // at U+FEFF, U+FFFE or U+FFFF past the start (white space to the parser)
  XML_BAD_REFERENCE,  // at the "&" of a numeric reference that is not digits up to ";"
  // Inside a malformed start tag or "<?xml" declaration, at the fault: an attribute's
  // name with no "=", the opening quote of a value that took in what follows, or else
  // the byte where the reading went wrong.
  XML_BAD_TAG,
  XML_BAD_DECLARATION,
  XML_BAD_END_TAG,    // at an end tag that does not close the element open there
  // The end of the text cuts short the construct that starts at the place given.
  XML_OPEN_COMMENT,
  XML_OPEN_CDATA,
  XML_OPEN_MARKUP,    // "<!" and other markup read up to ">"
  XML_OPEN_TAG,       // a start tag, an end tag or a declaration
  XML_OPEN_ELEMENT,   // the innermost element left open
};

// What the scan read. When the parser reads the same text without an error, its tree
// holds as many elements and attributes, nested as deep.
struct xml_shape {
  int deepest = 0;
  long elements = 0;
  long attributes = 0;
  xml_stop stop = XML_AT_END;
  size_t at = 0;  // the byte where it stopped, as said of each xml_stop
  size_t open_element = 0;  // of XML_BAD_END_TAG: the start tag of the element open there
};

// True when text (up to its first zero) nests no element deeper than xml_max_depth and
// gives none more than xml_max_attributes. The scan reads the markup as the parser will,
// each construct starting and ending on the same byte: comments, CDATA, declarations,
// other "<!" and "<?" markup, quoted values and references hide what looks like elements
// in them, and the scan stops where the parser stops, at text outside every element.
// Text it could read differently from the parser is refused: bytes that are not
// well-formed UTF-8 (a lead byte makes the parser step over its sequence's length), a
// numeric character reference that is not digits up to ";" (the parser skips to the
// next ";"), a construct the end of the text cuts short, and a malformed tag,
// declaration or end tag. When shape is given, it is filled in as far as the scan read,
// with where it stopped and why.
bool xml_within_bounds(const char* text, xml_shape* shape = nullptr);

// The line and column of byte at of text (at most its length, zeros and all), both from 1:
// a line ends at "\n", and a column counts the characters before it on its line, UTF-8
// sequences and tabs one each, a byte-order mark at the start of the text none, as an
// editor that shows a tab as one column places them. Text that is not well-formed UTF-8
// before at is counted by its lead bytes.
void xml_line_column(const char* text, size_t at, int* line, int* column);

#endif
