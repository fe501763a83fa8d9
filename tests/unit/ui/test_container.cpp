/*
 * Lays out widgets in the different containers and checks where they land, then presses points and
 * checks which widgets hear of it. commit() is the step that gives widgets their positions and
 * puts their hit boxes into uiSpace, so fill() adds all its probes before calling it. press() runs
 * a point query on that space, and the shell's handlers pass the click or wheel on to widgets
 * under the point. The fixture's 1280 x 800 window makes aspect 0.625, which the expected x values
 * depend on.
 */
#include <vector>

#include "text/font.h"
#include "unit/ui/fixture.h"

namespace {

using Layout = UiTest;
using HitTest = UiTest;

// A widget that counts what reaches it.
struct probe : ControlBase {
  // last starts at a value that these tests do not send, so a delivered turn cannot be confused
  // with none.
  int clicks = 0, turns = 0, last = 99;
  probe(std::string label = "", bool boxed = true) : ControlBase(label, boxed) {}
  void click() override { clicks++; }
  void wheel(int d) override {
    turns++;
    last = d;
  }
};

// Takes the container by its own class, so add and commit are looked up on that class. The probes
// are returned in the order added, which the position checks index by.
template <class C>
std::vector<probe*> fill(C* c, int n) {
  std::vector<probe*> made;
  for (int i = 0; i < n; i++) {
    made.push_back(new probe);
    c->add(made.back());
  }
  c->commit();
  return made;
}

// Counts the hit boxes in the static hash. The lambda captures nothing so that it can convert to a
// plain callback, and the counter travels through the data pointer instead.
int shapes_in(cpSpace* space) {
  int n = 0;
  cp53SpaceHashEachStatic(space, [](void*, void* count) { ++*(int*)count; }, &n);
  return n;
}

// A single box gives a height of 0.2. Three boxes with two gaps of 0.08 make 0.76, hence the half
// of 0.38 and centres 0.28 apart.
TEST_F(Layout, ColumnCentresItsBoxesWithGaps) {
  const struct {
    int n;
    double half;
    std::vector<double> ys;
  } cases[] = {
      {0, 0, {}},
      {1, 0.1, {0}},
      {3, 0.38, {0.28, 0, -0.28}},
  };
  for (const auto& c : cases) {
    ContainerBase column(uiSpace, 0.5);
    std::vector<probe*> w = fill(&column, c.n);
    EXPECT_NEAR(column.halfHeight, c.half, 1e-7) << c.n;
    EXPECT_EQ(shapes_in(uiSpace), c.n);
    for (int i = 0; i < c.n; i++) {
      EXPECT_NEAR(w[i]->y, c.ys[i], 1e-7);
      // The fraction 0.5 of a half width of 1 / 0.625 puts the column at x = 0.8.
      EXPECT_EQ(w[i]->x, 0.5 / aspect);
      EXPECT_EQ(cp53ShapeGetUserData(w[i]->shape), w[i]);
    }
  }
  EXPECT_EQ(shapes_in(uiSpace), 0);  // each container took its boxes with it
}

TEST_F(Layout, HitBoxesAreTheTablesMovedToTheWidget) {
  // The table is computed in float and then widened, so the value is slightly off -0.225; the
  // exact comparison holds the table to that.
  EXPECT_EQ(button_verts[0].x, (double)(-0.45f / 2));
  EXPECT_NEAR(button_verts[0].x, -0.224999994, 1e-9);
  ContainerBase column(uiSpace, 0.5);
  std::vector<probe*> w = fill(&column, 2);
  // The second of two boxes sits at y = -0.14, so an offset that was not added would show; the
  // first table corner is the lower left and the third the upper right.
  cpBB bb = cp53ShapeGetBB(w[1]->shape);
  EXPECT_EQ(bb.l, w[1]->x + button_verts[0].x);
  EXPECT_EQ(bb.r, w[1]->x + button_verts[2].x);
  EXPECT_EQ(bb.b, w[1]->y + button_verts[0].y);
  EXPECT_EQ(bb.t, w[1]->y + button_verts[2].y);
}

TEST_F(Layout, XIsAFractionOfTheHalfWidth) {
  aspect = 0.75;
  ContainerBase column(uiSpace, 0.75);
  EXPECT_DOUBLE_EQ(column.x, 1.0);
}

// Squares fill a row from the left before starting the next. With a side of 0.2, rows 0.28 apart
// put the centres at 0.14 and -0.14, and the half height is 0.14 + 0.1 = 0.24.
TEST_F(Layout, TwoColumnsOfSquares) {
  ColumnContainer c(uiSpace, 0);
  std::vector<probe*> w = fill(&c, 3);
  EXPECT_NEAR(c.halfHeight, 0.24, 1e-7);
  const double expect[3][2] = {{-0.12, 0.14}, {0.12, 0.14}, {-0.12, -0.14}};
  for (int i = 0; i < 3; i++) {
    EXPECT_NEAR(w[i]->x, expect[i][0], 1e-7);
    EXPECT_NEAR(w[i]->y, expect[i][1], 1e-7);
  }
  EXPECT_NEAR(cp53ShapeGetBB(w[0]->shape).r, -0.02, 1e-7);  // 0.04 between the squares
}

TEST_F(Layout, RowsAtTextPitch) {
  uiFontHeight = 18;  // 800 pixels high: one line is 0.045 units
  SquishContainer rows(uiSpace, 0);
  std::vector<probe*> w = fill(&rows, 14);
  // Fourteen rows of 0.045 make 0.63, half of it 0.315. The first row's centre lies on that top
  // edge, not half a row below it.
  EXPECT_NEAR(rows.halfHeight, 0.315, 1e-6);
  for (int k = 0; k < 14; k++) EXPECT_NEAR(w[k]->y, (7 - k) * 0.045, 1e-6) << k;
  cpBB bb = cp53ShapeGetBB(w[0]->shape);
  EXPECT_NEAR(bb.r, 360.0 / 1280, 1e-7);
  EXPECT_NEAR(bb.t - w[0]->y, 0.0225, 1e-7);
}

// Seven widgets fit without scrolling, but an eighth cuts the window to six. Six rows 0.28 apart
// are centred, so the first stands at 2.5 * 0.28 = 0.7.
TEST_F(Layout, ScrollWindowShowsSixRowsWhenSevenWillNotDo) {
  const struct {
    int n;
    bool buttons;
    int placed;
    bool up, down;
  } cases[] = {
      {7, true, 7, false, false},
      {8, true, 6, false, true},
      {8, false, 6, false, false},
  };
  for (const auto& c : cases) {
    ScrollContainer s(uiSpace, 0, c.buttons);
    EXPECT_NEAR(s.buttons[0]->y, 0.89, 1e-7);
    EXPECT_NEAR(s.buttons[1]->y, -0.89, 1e-7);
    std::vector<probe*> w = fill(&s, c.n);
    int placed = 0;
    // A widget scrolled out of the window has no shape, so counting shapes counts the rows on
    // show.
    for (probe* p : w) placed += p->shape != nullptr;
    EXPECT_EQ(placed, c.placed) << c.n;
    EXPECT_EQ(s.buttons[0]->shape != nullptr, c.up);
    EXPECT_EQ(s.buttons[1]->shape != nullptr, c.down);
    if (c.n == 8) {
      EXPECT_NEAR(w[0]->y, 0.7, 1e-7);
    }
  }
}

TEST_F(Layout, ControlClickScrollsAWindowAtATime) {
  ScrollContainer s(uiSpace, 0, true);
  std::vector<probe*> w = fill(&s, 20);
  SDL_SetModState(KMOD_RCTRL);
  // With 20 widgets and a window of six the furthest start is 14, so the third step of six stops
  // there instead of reaching 18.
  for (int expect : {6, 12, 14}) {
    ASSERT_NE(s.buttons[1]->shape, nullptr);
    EXPECT_TRUE(press(s.buttons[1]));  // recommits from inside the query
    EXPECT_EQ(s.first, expect);
  }
  EXPECT_EQ(s.buttons[1]->shape, nullptr);
  EXPECT_NE(s.buttons[0]->shape, nullptr);
  EXPECT_TRUE(w[14]->shape && w[19]->shape && !w[13]->shape);
  EXPECT_NEAR(w[14]->y, 0.7, 1e-7);
  SDL_SetModState(KMOD_NONE);
  press(s.buttons[0]);
  EXPECT_EQ(s.first, 13);
  // Goes from 13 to 2, so the next step of six back must stop at 0 and not turn negative.
  s.scrollBy(-11);
  SDL_SetModState(KMOD_LCTRL);
  press(s.buttons[0]);
  EXPECT_EQ(s.first, 0);
  EXPECT_EQ(s.buttons[0]->shape, nullptr);
}

TEST_F(Layout, LinkedContainersScrollInStep) {
  ScrollContainer a(uiSpace, -0.5, true), b(uiSpace, 0.5, false);
  fill(&a, 10);
  fill(&b, 9);
  a.linked.push_back(&b);
  a.scrollBy(4);
  EXPECT_EQ(a.first, 4);
  // Nine widgets allow a start of at most 3, so b stops there while a reaches 4: each container
  // keeps to its own limit.
  EXPECT_EQ(b.first, 3);
}

TEST_F(HitTest, WhatCountsAsTaken) {
  ContainerBase column(uiSpace, 0);
  probe* boxed = new probe("", true);
  probe* text = new probe("text", false);
  probe* empty = new probe("", false);
  probe* hidden = new probe("hidden", true);
  for (probe* p : {boxed, text, empty, hidden}) column.add(p);
  column.commit();
  hidden->hidden = true;
  EXPECT_TRUE(press(boxed));
  EXPECT_TRUE(press(text));
  EXPECT_FALSE(press(empty));  // its click still runs
  EXPECT_FALSE(press(hidden));
  EXPECT_FALSE(press(cpv(1, 0)));
  // Three clicks for two presses taken: the empty widget is clicked but does not count as taken,
  // while the hidden one gets nothing.
  EXPECT_EQ(boxed->clicks + text->clicks + empty->clicks + hidden->clicks, 3);
  EXPECT_EQ(empty->clicks, 1);

  EXPECT_TRUE(press(cpv(hidden->x, hidden->y), true, 1));  // taken, but not delivered
  EXPECT_EQ(hidden->turns, 0);
  EXPECT_TRUE(press(cpv(empty->x, empty->y), true, -1));
  EXPECT_EQ(empty->last, -1);
  EXPECT_FALSE(press(cpv(1, 0), true, 1));
}

TEST_F(HitTest, MiddleButtonOverANumericFieldChangesNothing) {
  ContainerBase column(uiSpace, 0);
  WheelControl* w = new WheelControl(5, 0, 10, 1);
  column.add(w);
  column.commit();
  EXPECT_TRUE(press(cpv(w->x, w->y), true, 0));
  // A turn of zero notches is still reported as taken, so the value is what shows that nothing
  // changed.
  EXPECT_EQ(w->value, 5);
  press(cpv(w->x, w->y), true, 1);
  EXPECT_EQ(w->value, 6);
}

// Two boxes under one point, each of which takes the other's hit box away when clicked:
// the press reaches whichever comes first and never the box that is gone.
TEST_F(HitTest, ABoxRemovedByAnEarlierClickIsSkipped) {
  struct remover : probe {
    ControlBase* other = nullptr;
    void click() override {
      probe::click();
      // Runs while the query is still going through the boxes it found, which is the moment under
      // test.
      other->disconnect(uiSpace);
    }
  };
  // Each column holds one widget and is centred at x 0, so the two boxes coincide exactly.
  ContainerBase a(uiSpace, 0), b(uiSpace, 0);
  remover* ra = new remover;
  remover* rb = new remover;
  ra->other = rb;
  rb->other = ra;
  a.add(ra);
  b.add(rb);
  a.commit();
  b.commit();
  EXPECT_TRUE(press(cpv(0, 0)));
  // The sum is checked because the query may reach either box first.
  EXPECT_EQ(ra->clicks + rb->clicks, 1);
}

// Boxes stacked under one point, each of which lays every column out again when clicked:
// the press finds all the old hit boxes, the first click frees them and makes new ones,
// and no new box may take the call meant for an old one whose address it happens to get.
TEST_F(HitTest, AClickThatLaysOutAgainReachesNoNewBox) {
  struct relayer : probe {
    std::vector<ContainerBase*>* columns = nullptr;
    void click() override {
      probe::click();
      for (ContainerBase* c : *columns) c->recommit();
    }
  };
  std::vector<ContainerBase*> columns;
  std::vector<relayer*> made;
  for (int i = 0; i < 24; i++) {
    columns.push_back(new ContainerBase(uiSpace, 0));
    made.push_back(new relayer);
    made.back()->columns = &columns;
    columns.back()->add(made.back());
    columns.back()->commit();
  }
  EXPECT_TRUE(press(cpv(0, 0)));
  int clicks = 0;
  for (relayer* r : made) clicks += r->clicks;
  // All 24 old boxes were under the point, but the first click replaced them all, so the other 23
  // calls must come to nothing.
  EXPECT_EQ(clicks, 1);
  // One box for each column again: the old ones were taken out and not left beside the new.
  EXPECT_EQ(shapes_in(uiSpace), 24);
  // These must go before the fixture's TearDown frees uiSpace, as their boxes live in it.
  for (ContainerBase* c : columns) delete c;
}

}  // namespace
