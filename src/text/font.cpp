/*
 * Holds the one UI font, sizes it from the window height, and measures and draws text with it.
 * text_init must succeed before text is measured or drawn, since those functions use uiFont
 * unchecked; dropFontAtlases and resizeUiFont accept a null font. Sizing goes through initFont,
 * which keeps uiFontHeight in step with the face.
 */
#include "text/font.h"

#include <stdio.h>

#include "render/matrix.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "text/texture_font.h"

FTFont* uiFont = nullptr;
float uiFontHeight = 0;

// 1080 gives 24.3, so 24; 600 gives 13.5, which is raised to 16.2 and becomes 16.
int ui_font_size(int surface_h) {
  float s = (float)(surface_h / 800.0 * 18.0);
  if (s < 16.2f) s = 16.2f;
  return (int)s;
}

void text_init() {
  delete uiFont;
  uiFont = nullptr;
  char path[resource_path_bytes];
  internalPath(path, "DroidSans.ttf", 0, 0);
  uiFont = new vell::FTTextureFont(path);
  // A face that did not open takes FTGL down on first use: nothing may touch it.
  if (uiFont->Error()) {
    fprintf(stderr, "Couldn't open font file (error %d): %s\n", (int)uiFont->Error(), path);
    Quit(1);
  }
  initFont(ui_font_size(surfaceh));
}

void initFont(int size) {
  uiFont->FaceSize((unsigned int)size, 72);
  uiFontHeight = uiFont->LineHeight();
}

// Setting the same size again is enough: FaceSize deletes the atlases, and uiFontHeight stays
// valid.
void dropFontAtlases() {
  if (uiFont) uiFont->FaceSize(uiFont->FaceSize(), 72);
}

void resizeUiFont(int window_height) {
  if (uiFont) initFont(ui_font_size(window_height));
}

float textPixelWidth(const char* s) {
  float llx, lly, llz, urx, ury, urz;
  uiFont->BBox(s, llx, lly, llz, urx, ury, urz);
  return urx - llx;
}

void drawText(const std::string& s, double x, double y, double angle, bool centre_h,
              bool centre_v) {
  tqMatrixMode(GL_PROJECTION);
  tqPushMatrix();
  orthoText();  // leaves the model-view matrix selected
  tqPushMatrix();
  tqLoadIdentity();
  tqTranslatef((float)(x * surfaceh * 0.5), (float)(y * surfaceh * 0.5), 0);
  if (angle != 0) tqRotatef((float)angle, 0, 0, 1);
  float dx = 0, dy = 0;
  if (centre_v) dy = -0.5f * uiFontHeight;
  if (centre_h) dx = -0.5f * textPixelWidth(s.c_str());
  // Applied after the rotation, so the centring shift runs along the turned text and the anchor
  // stays the pivot.
  tqTranslatef(dx, dy, 0);
  uiFont->Render(s.c_str(), -1, FTPoint(), FTPoint(), FTGL::RENDER_ALL);
  tqPopMatrix();
  tqMatrixMode(GL_PROJECTION);
  tqPopMatrix();
  tqMatrixMode(GL_MODELVIEW);
}

float textWidth(const std::string& s) {
  return textPixelWidth(s.c_str()) / (float)(surfaceh / 2);
}

float textHeight(const std::string&) {
  return uiFontHeight / (float)(surfaceh / 2);
}

float centerOff(const char* s) {
  return textPixelWidth(s) / 2;
}
