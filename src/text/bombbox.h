// Fatal-error screens: the last stop for a data file or state the program cannot do
// without. Black text on white, "FATAL ERROR", the message, and a wait for a key or a
// close request; neither returns, and the process ends with status 1.
#ifndef VELL_BOMBBOX_H
#define VELL_BOMBBOX_H

#include <functional>
#include <string>
#include <vector>

// Needs the GL context, the matrix stack and the UI font. The message also goes to
// standard error; without a UI font there is nothing to draw with, and that is all.
[[noreturn]] void BombBox(std::string message);
// "Could not open file:" and the path, or a plain notice for an empty path (what the
// resource look-up gives for a name it did not find).
[[noreturn]] void FileBombBox(std::string path);

// The widest text the screen lays out against; it is measured, never drawn.
extern const char* const bomb_reference_text;

// The message broken into the screen's lines. A newline ends a line; a line also ends
// before the character that would make it wider than reference_width + 72 pixels (the
// first character of a line always stays), and after 512 characters. width measures a
// text in pixels.
std::vector<std::string> bomb_lines(std::string message, float reference_width,
                                    const std::function<float(const char*)>& width);

#endif
