// XML files read whole and parsed in memory. The library's own file loader hands the
// parser the text with a single zero after it, and a UTF-8 sequence cut short by the end
// of the text makes the parser step past that zero and read beyond the buffer.
#ifndef VELL_XMLFILE_H
#define VELL_XMLFILE_H

#include <string>

class TiXmlDocument;

// Reads the file at path into doc, a fresh document, as the library's loader would
// (line ends made LF, the encoding guessed). False when the file cannot be read, is not
// a regular file, is larger than xml_max_bytes, lies beyond the bounds of the pre-scan
// (shell/xml_bounds.h), or does not parse; a failed parse can leave part of the tree
// behind. Then *why, when given, says which in one phrase for a person ("it does not
// parse ..."), with the line and column of the cause as xml_line_column counts them (the
// parser's own row and column, which count tab stops and, without a declaration of
// UTF-8, bytes, are mapped back to that count), and is empty when the file is absent:
// not there, or not a regular file. The phrase holds only the reader's
// words and figures, never the file's text.
// The parser stops short of the end, without an error, at text outside every element and
// at a zero byte: when stop is given, *stop then says where ("the parser stops at ..."),
// and is empty when it read the whole file.
bool xml_load_file(TiXmlDocument* doc, const char* path, std::string* why = nullptr,
                   std::string* stop = nullptr);

#endif
