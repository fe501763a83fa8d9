// Text as the font may read it. FTGL decodes UTF-8 on trust: an ill-formed sequence can
// take it past the string's end, or to a code point past U+10FFFF, on which it crashes.
// Every string the UI font draws or measures passes through here first, so that text
// from outside (joystick names, file paths) is drawn and never fatal.
#ifndef VELL_UTF8_H
#define VELL_UTF8_H

#include <string>

// Reads count characters of text (count < 0: up to its NUL), as FTGL would. Returns text
// itself when they are well-formed UTF-8, which costs one pass and nothing else.
// Otherwise fills out with them, each ill-formed sequence replaced by the one character
// replacement, and returns out's characters, so that count still holds.
//
// An ill-formed sequence is the longest start of a well-formed one (the "maximal subpart"
// that Unicode recommends and WHATWG and ICU follow): a lead byte and the continuation
// bytes that fit it, up to the first byte that does not, which then starts afresh. A byte
// that can begin nothing (80-BF alone, C0, C1, F5-FF) is one sequence; a sequence is
// refused at the first byte that makes it overlong, a surrogate or above U+10FFFF.
const char* utf8_repaired(const char* text, int count, const char* replacement, std::string& out);

// The same for wide text, whose characters are code points: each surrogate and each
// value above U+10FFFF (negative ones among them) is replaced.
const wchar_t* utf32_repaired(const wchar_t* text, int count, wchar_t replacement,
                              std::wstring& out);

#endif
