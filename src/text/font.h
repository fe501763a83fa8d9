// The UI font's line height, until the UI font module lands and replaces this file.
#ifndef VELL_FONT_H
#define VELL_FONT_H

extern float uiFontHeight;  // line height of the UI font in pixels

#endif
