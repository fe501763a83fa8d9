/*
 * Draws one widget, starting from its hit box: the panel, then the label, then the icon. The panel
 * takes its corners from the hit box itself, so what is drawn is what can be clicked, while label
 * and icon are placed from the widget's own centre.
 */
#include "ui/drawbutton.h"

#include <GL/gl.h>

#include <string>
#include <vector>

#include "render/immediate.h"
#include "render/matrix.h"
#include "shell/shell.h"
#include "text/font.h"
#include "texture/slice.h"
#include "ui/container.h"
#include "ui/widget.h"

// A newline in the first place starts no line: it is drawn as part of the first one.
static std::vector<std::string> label_lines(const std::string& label) {
  std::vector<std::string> lines;
  // "a\nb" gives two lines; a newline at the end adds an empty line, which counts when the label
  // is centred.
  size_t start = 0, nl = label.find('\n', 1);
  while (nl != std::string::npos) {
    lines.push_back(label.substr(start, nl - start));
    start = nl + 1;
    nl = label.find('\n', start);
  }
  lines.push_back(label.substr(start));
  return lines;
}

static void draw_box(cpShape* shape, const ControlBase* w) {
  ftglBegin(IMMEDIATE_QUADS);
  if (w == KeyboardControl::focus || w->lit)
    ftglColor4f(0.5f, 0.5f, 1.0f, 0.5f);
  else
    ftglColor4f(0.25f, 0.25f, 0.25f, 0.75f);
  for (int i = 0; i < 4; i++) {
    cpVect v = cp53PolyShapeGetVert(shape, i);
    ftglVertex3f((float)v.x, (float)v.y, 0);
  }
  ftglEnd();
}

void drawButton(void* s, void*) {
  cpShape* shape = (cpShape*)s;
  const ControlBase* w = (const ControlBase*)cp53ShapeGetUserData(shape);
  if (!w || w->hidden) return;
  if (w->boxed) draw_box(shape, w);

  float margin = button_height / 18;
  float side = button_height - 2 * margin;  // of the icon
  // With both present, the icon goes to the left edge and the text moves right by half the icon's
  // width.
  bool beside = w->image && !w->label.empty();

  if (!w->label.empty()) {
    std::vector<std::string> lines = label_lines(w->label);
    int count = (int)lines.size();
    // Pixels to UI units, with the window two units high; this equals the row pitch of
    // SquishContainer.
    float pitch = uiFontHeight / (surfaceh / 2);
    float descender = uiFont->Descender() / surfaceh;
    double tx = beside ? w->x + side / 2 : w->x;
    uint32_t c = w->colour;  // bytes R, G, B, A in memory
    for (int j = 0; j < count; j++) {
      // The lower edge of line j, with the block centred on the widget: two lines get y and y -
      // pitch.
      double yj = w->y + (count / 2.0 - j - 1) * pitch;
      // Red is the lowest byte here, unlike in a slice's pixel words: 0xFF0000FF is opaque red.
      ftglColor4ub(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF, c >> 24);
      drawText(lines[j], tx, yj - descender, 0.0, true, false);
    }
  }

  if (w->image) {
    tqPushMatrix();
    tqTranslatef((float)w->x, (float)w->y, 0);
    if (beside) tqTranslatef(-button_width / 2 + side / 2 + margin, 0, 0);
    glBindTexture(GL_TEXTURE_2D, w->image->texture);
    float h = side / 2;
    ftglBegin(IMMEDIATE_QUADS);
    // White leaves the icon's own colours unchanged and replaces the label colour set above.
    ftglColor4f(1, 1, 1, 1);
    // Texture row 0 is the top of the image, so v = 0 goes with the upper corners.
    ftglTexCoord2f(0, 0);
    ftglVertex3f(-h, +h, 0);
    ftglTexCoord2f(0, 1);
    ftglVertex3f(-h, -h, 0);
    ftglTexCoord2f(1, 1);
    ftglVertex3f(+h, -h, 0);
    ftglTexCoord2f(1, 0);
    ftglVertex3f(+h, +h, 0);
    ftglEnd();
    tqPopMatrix();
  }
}
