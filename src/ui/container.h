// Containers: they own widgets, lay them out in UI units and give each placed widget a
// hit box in a physics space, where a point query finds the widget under the mouse.
#ifndef VELL_CONTAINER_H
#define VELL_CONTAINER_H

#include <vector>

#include "physics/physics.h"
#include "ui/widget.h"

extern const float button_width;
extern const float button_height;
extern int SCROLLMAX;  // rows a scrolling container shows at once
// Hit-box corners about a widget's centre, clockwise from the lower left.
extern const cpVect button_verts[4];
extern const cpVect scrollbutton_verts[4];
extern const cpVect square_verts[4];

void resetScrollmax();

// One centred column of buttons, first child at the top.
class ContainerBase {
 public:
  cpSpace* space;   // receives the hit boxes
  cpBody* body;     // every hit box hangs on it; never added to the space
  double x, y;      // centre in UI units
  double halfHeight = 0;
  std::vector<ControlBase*> children;  // owned

  // x is a fraction of the window's half-width: 0 the centre, 1 the right edge.
  ContainerBase(cpSpace* space, double x);
  ContainerBase(const ContainerBase&) = delete;
  ContainerBase& operator=(const ContainerBase&) = delete;
  virtual ~ContainerBase();
  virtual void add(ControlBase* w);
  // Lays out children that have no hit boxes yet: once after the last add, then only
  // through recommit.
  virtual void commit();
  virtual void recommit();

 protected:
  void place(ControlBase* w, double px, double py, const cpVect* verts);
};

// Rows at the pitch of one line of the UI font, touching.
class SquishContainer : public ContainerBase {
 public:
  using ContainerBase::ContainerBase;
  void commit() override;
};

// Two columns of squares.
class ColumnContainer : public ContainerBase {
 public:
  using ContainerBase::ContainerBase;
  void commit() override;
};

class ScrollContainer;

class ScrollButton : public ControlBase {
 public:
  ScrollContainer* container;
  bool down;  // "v" brings later rows into view, "^" earlier ones

  ScrollButton(ScrollContainer* container, bool down);
  void click() override;  // Control scrolls a whole window
};

// A window of SCROLLMAX rows of a column, with scroll buttons above and below it.
class ScrollContainer : public ContainerBase {
 public:
  ScrollButton* buttons[2];  // 0 up, 1 down; owned
  int first = 0;             // first visible row
  bool withButtons;
  std::vector<ScrollContainer*> linked;  // scroll in step; not owned, never cyclic

  ScrollContainer(cpSpace* space, double x, bool withButtons);
  ~ScrollContainer() override;
  void commit() override;
  void scrollBy(int d);

 private:
  double windowHalfHeight() const;
};

#endif
