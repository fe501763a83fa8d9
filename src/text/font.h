// The UI font: one TrueType face for all proportional text (banner, widget labels, the
// fatal screen), sized by the window height, and text drawing at a point in UI units.
#ifndef VELL_FONT_H
#define VELL_FONT_H

#include <FTGL/ftgl.h>

#include <string>

#include "shell/hooks.h"  // dropFontAtlases, resizeUiFont

extern FTFont* uiFont;       // a texture font on "DroidSans.ttf"; null until text_init
extern float uiFontHeight;   // its line height in pixels at the current size

// Loads and sizes uiFont once the GL context and the matrix stack exist. A font that
// cannot be opened ends the process with status 1.
void text_init();
// Face size in pixels; refreshes uiFontHeight.
void initFont(int size);
// The face size for a window surface_h pixels high: 18 pixels per 800, truncated,
// never below 16.
int ui_font_size(int surface_h);

// Draws s in the immediate-mode buffer's current colour, which the caller sets first
// (ftglColor4f or ftglColor4ub). (x, y) is the anchor in UI units measured from the
// window centre whatever the current transforms; angle turns the text counter-clockwise
// about it, in degrees; centre_h centres the text on the anchor, centre_v lowers the
// baseline by half a line. Both matrices are as before afterwards, model-view selected.
void drawText(const std::string& s, double x, double y, double angle, bool centre_h,
              bool centre_v);

float textPixelWidth(const char* s);     // in pixels at the current size
// textWidth and textHeight: the game never calls them.
float textWidth(const std::string& s);   // in UI units
float textHeight(const std::string& s);  // one line, in UI units
float centerOff(const char* s);          // half the width, in pixels; the game never calls it

#endif
