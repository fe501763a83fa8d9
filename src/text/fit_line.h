// Text from outside (a device's name) made fit for one line of a widget: the label's own
// line breaks and the font's repair would otherwise let it spread over the screen.
#ifndef VELL_FIT_LINE_H
#define VELL_FIT_LINE_H

#include <functional>
#include <string>

// The most characters a fitted line keeps before its ellipsis, however narrow they are.
extern const int fit_line_characters;

// text on one line no wider than max_width, as width measures a text in pixels. Each
// control character (00-1F, 7F) and each ill-formed sequence, read as text/utf8.h reads
// it, becomes one U+FFFD. A line that is wider, or longer than fit_line_characters, keeps
// the most whole characters that fit before an ellipsis (U+2026); the ellipsis alone
// when none does. Reads at most a few hundred bytes of text and measures a few times.
std::string fit_line(const std::string& text, float max_width,
                     const std::function<float(const char*)>& width);

#endif
