/*
 * Lays out columns of widgets and gives the placed ones hit boxes in a physics space. Each commit
 * works out row positions from the child count and calls place, which ties box and widget
 * together; recommit removes the children's boxes and lays out afresh, which is also how scrolling
 * moves the rows. The callbacks at the end go from a box back to its widget and pass on the click
 * or wheel turn.
 */
#include "ui/container.h"

#include <math.h>
#include <stdint.h>
#include <algorithm>

#include "shell/shell.h"
#include "text/font.h"

const float button_width = 0.45f;
const float button_height = 0.2f;
int SCROLLMAX = 6;

static const double gap = 0.08;  // between stacked boxes

#define BW button_width
#define BH button_height
const cpVect button_verts[4] = {
    {-BW / 2, -BH / 2}, {-BW / 2, +BH / 2}, {+BW / 2, +BH / 2}, {+BW / 2, -BH / 2}};
const cpVect scrollbutton_verts[4] = {
    {-BW / 2, -BH / 4}, {-BW / 2, +BH / 4}, {+BW / 2, +BH / 4}, {+BW / 2, -BH / 4}};
const cpVect square_verts[4] = {
    {-BH / 2, -BH / 2}, {-BH / 2, +BH / 2}, {+BH / 2, +BH / 2}, {+BH / 2, -BH / 2}};
#undef BW
#undef BH

void resetScrollmax() {
  SCROLLMAX = 6;
}

// Counts times button_height stay in single precision, as the tables do.
static double column_half_height(int n) {
  // Without the clamp an empty column would have a half-height of -0.04. Three rows give (0.6 +
  // 0.16) / 2 = 0.38.
  int m = std::max(n - 1, 0);
  return (n * button_height + m * gap) / 2;
}

static double column_row_y(double top, int i) {
  // With three rows and a top of 0.38, the centres are at 0.28, 0 and -0.28.
  return top - (button_height * (i + 0.5) + gap * i);
}

ContainerBase::ContainerBase(cpSpace* space, double x)
    : space(space), body(cp53BodyNew(INFINITY, INFINITY)), x(x / aspect), y(0) {}

// The boxes point at the widgets and hang on the body, so they are disconnected before either is
// freed.
ContainerBase::~ContainerBase() {
  for (ControlBase* w : children) {
    w->disconnect(space);
    delete w;
  }
  cp53BodyFree(body);
}

void ContainerBase::add(ControlBase* w) {
  children.push_back(w);
}

void ContainerBase::place(ControlBase* w, double px, double py, const cpVect* verts) {
  w->x = px;
  w->y = py;
  w->shape = cp53PolyShapeNew(body, 4, verts, cpv(px, py));
  // The way back from a box to its widget, used by the mouse callbacks and by drawing.
  cp53ShapeSetUserData(w->shape, w);
  cp53SpaceAddStaticShape(space, w->shape);
}

void ContainerBase::commit() {
  int n = (int)children.size();
  halfHeight = column_half_height(n);
  for (int i = 0; i < n; i++) place(children[i], x, column_row_y(y + halfHeight, i), button_verts);
}

void ContainerBase::recommit() {
  // Without this, place would overwrite the shape pointers and leave the old boxes in the space.
  for (ControlBase* w : children) w->disconnect(space);
  commit();
}

void SquishContainer::commit() {
  float h = uiFontHeight / surfaceh;
  // Twice the box's half-height, which is why neighbouring rows touch.
  float p = 2 * h;  // one line of the UI font
  float w = 360.0 / surfacew;
  const cpVect verts[4] = {{-w, -h}, {-w, +h}, {+w, +h}, {+w, -h}};
  int n = (int)children.size();
  halfHeight = n * p / 2;
  for (int i = 0; i < n; i++) place(children[i], x, y + halfHeight - i * p, verts);
}

void ColumnContainer::commit() {
  int n = (int)children.size();
  // Rounds up: five children take three rows, the last one alone on the left.
  int rows = n / 2 + n % 2;
  halfHeight = column_half_height(rows);
  for (int i = 0; i < n; i++) {
    // Centres 0.12 either side of x, so squares 0.2 wide leave 0.04 between them.
    double side = i % 2 == 0 ? -0.6 * button_height : 0.6 * button_height;
    place(children[i], x + side, column_row_y(y + halfHeight, i / 2), square_verts);
  }
}

ScrollButton::ScrollButton(ScrollContainer* container, bool down)
    : ControlBase(down ? "v" : "^", true), container(container), down(down) {}

void ScrollButton::click() {
  int step = down ? 1 : -1;
  if (SDL_GetModState() & (KMOD_LCTRL | KMOD_RCTRL)) step *= SCROLLMAX;
  container->scrollBy(step);
}

// Half the height of a full window of SCROLLMAX rows.
double ScrollContainer::windowHalfHeight() const {
  return (SCROLLMAX * button_height + (SCROLLMAX - 1) * gap) / 2;
}

// The buttons sit 0.04 beyond the edges of a full window, at the window size of now.
ScrollContainer::ScrollContainer(cpSpace* space, double x, bool withButtons)
    : ContainerBase(space, x), withButtons(withButtons) {
  // The last term is half the height of a scroll button. With six rows this is 0.8 + 0.04 + 0.05 =
  // 0.89.
  double d = windowHalfHeight() + 0.04 + button_height / 4;
  buttons[0] = new ScrollButton(this, false);
  buttons[0]->x = this->x;
  buttons[0]->y = y + d;
  buttons[1] = new ScrollButton(this, true);
  buttons[1]->x = this->x;
  buttons[1]->y = y - d;
}

// Runs before the base destructor, which frees the body the buttons' boxes hang on.
ScrollContainer::~ScrollContainer() {
  for (ScrollButton* b : buttons) {
    b->disconnect(space);
    delete b;
  }
}

void ScrollContainer::commit() {
  // The buttons are not among the children, so recommit does not remove their boxes.
  buttons[0]->disconnect(space);
  buttons[1]->disconnect(space);
  int n = (int)children.size();
  if (n <= SCROLLMAX + 1) {  // a row more than a window still fits without scrolling
    ContainerBase::commit();
    return;
  }
  halfHeight = windowHalfHeight();
  // Rows outside the window get no hit box, so the mouse cannot find them.
  for (int i = first; i < n && i < first + SCROLLMAX; i++)
    place(children[i], x, column_row_y(y + halfHeight, i - first), button_verts);
  if (!withButtons) return;
  if (first > 0) place(buttons[0], buttons[0]->x, buttons[0]->y, scrollbutton_verts);
  if (first + SCROLLMAX < n) place(buttons[1], buttons[1]->x, buttons[1]->y, scrollbutton_verts);
}

void ScrollContainer::scrollBy(int d) {
  int n = (int)children.size();
  first += d;
  // The lower clamp must come last: four rows in a window of six give -2 here, then 0. With ten
  // rows, 3 + 6 = 9 is cut to 4.
  first = std::min(first, n - SCROLLMAX);
  first = std::max(first, 0);
  recommit();
  // Linked containers get the step as asked, not as clamped, and each clamps it to its own rows. A
  // cycle of links would never end.
  for (ScrollContainer* c : linked) c->scrollBy(d);
}

void clicked(cpShape* shape, void*) {
  ControlBase* w = (ControlBase*)cp53ShapeGetUserData(shape);
  if (!w || w->hidden) return;
  // A widget with neither box nor label still gets its click, but the click is not marked as
  // having connected.
  if (w->boxed || !w->label.empty()) clickConnected = true;
  w->click();
}

// Any box under the wheel takes the turn, even one that is hidden.
void wheeled(cpShape* shape, void* data) {
  clickConnected = true;
  ControlBase* w = (ControlBase*)cp53ShapeGetUserData(shape);
  // The turn travels inside the data pointer as an integer, not as an address.
  if (w && !w->hidden) w->wheel((int)(intptr_t)data);
}
