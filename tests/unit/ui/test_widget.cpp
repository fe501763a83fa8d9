/*
 * Calls the widgets' own click, key, wheel and loseFocus methods and checks the state they leave,
 * then checks number formatting and colour conversion. A wheel field keeps a number and a label
 * apart: typing changes only the label, and Return, a lost focus or a second click parses it back
 * into the number. KeyboardControl::focus is one shared pointer, so giving it to one widget takes
 * it from another. clickConnected is shared too and tells whether a click was taken.
 */
#include <math.h>

#include <string>
#include <vector>

#include "unit/ui/fixture.h"

namespace {

using CheckControlTest = UiTest;
using ColourSpaceTest = UiTest;
using DoubleToStringTest = UiTest;
using KeyboardFocusTest = UiTest;
using TextControlTest = UiTest;
using WheelControlTest = UiTest;

// One case: the starting value and bounds, the turns applied in order, then the expected value and
// label.
struct Notches {
  double value, min, max;
  std::vector<int> turns;
  double after;
  const char* label;
};

// The minimum is applied before the maximum. With min 10 and max 2, 0 steps to 1, is raised to 10
// and then lowered to 2.
TEST_F(WheelControlTest, StepsOncePerTurnAndClampsMinFirst) {
  const Notches cases[] = {
      {5, 0, 10, {0}, 5, "5"},                  // the middle button changes nothing
      {5, 0, 10, {5}, 6, "6"},                  // one step whatever the notch count
      {5, 0, 10, {-3}, 4, "4"},
      {5, 0, 10, {1, 1, 1, 1, 1, 1, 1}, 10, "10"},
      {50, 0, 10, {}, 50, "50"},                // not clamped until it changes
      {50, 0, 10, {-1}, 10, "10"},
      {0, 10, 2, {1}, 2, "2"},                  // min above max: max wins
      {0, 10, 2, {-1}, 2, "2"},
  };
  for (const Notches& c : cases) {
    WheelControl w(c.value, c.min, c.max, 1);
    for (int t : c.turns) w.wheel(t);
    EXPECT_EQ(w.value, c.after) << c.value << " turned " << c.turns.size();
    EXPECT_EQ(w.label, c.label);
  }
}

TEST_F(WheelControlTest, MiddleButtonLeavesEditedTextAlone) {
  WheelControl w(5, 0, 10, 1);
  // A label that differs from the value shows whether it was rewritten; a refresh would give "5".
  w.label = "7x";
  w.wheel(0);
  EXPECT_EQ(w.label, "7x");
}

TEST_F(WheelControlTest, TypedDigitsAppendAndReturnParses) {
  WheelControl w(0, -100, 100, 1);
  EXPECT_EQ(w.label, "0");
  w.click();
  EXPECT_EQ(KeyboardControl::focus, &w);
  w.key('5', SDLK_5);
  EXPECT_EQ(w.label, "05");
  w.key(13, SDLK_RETURN);
  EXPECT_EQ(w.value, 5);
  EXPECT_EQ(w.label, "5");
  EXPECT_EQ(KeyboardControl::focus, nullptr);
  // Unlike Return in a text field with a next widget, Return here does not count as a taken click.
  EXPECT_FALSE(clickConnected);
}

// A leading space is accepted, but trailing characters, hex, inf and nan are refused and leave the
// value at 3. Numbers that parse are clamped, so 500 becomes 100.
TEST_F(WheelControlTest, ParsesTheWholeLabelOrKeepsTheValue) {
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {" 12", 12}, {"12 ", 3}, {"12a", 3}, {"", 3},     {"0x10", 3}, {"inf", 3},
      {"nan", 3},  {"1e1", 10}, {"-2.5", -2.5}, {"+.5", 0.5}, {"500", 100}, {"-1e9", -100},
  };
  for (const auto& c : cases) {
    WheelControl w(3, -100, 100, 1);
    w.label = c.text;
    w.loseFocus();
    EXPECT_EQ(w.value, c.value) << '"' << c.text << '"';
    // The label is rewritten even when parsing fails, so "12a" turns back into "3".
    EXPECT_EQ(w.label, doubleToString(c.value));
  }
}

TEST_F(WheelControlTest, EscapeDropsFocusButKeepsValueAndTypedText) {
  WheelControl w(3, 0, 100, 1);
  w.click();
  w.key('7', SDLK_7);
  w.key(27, SDLK_ESCAPE);
  EXPECT_EQ(KeyboardControl::focus, nullptr);
  EXPECT_EQ(w.value, 3);
  EXPECT_EQ(w.label, "37");
  // The step starts from the stored 3, not from the typed 37.
  w.key(0, SDLK_UP);  // the next change rewrites it
  EXPECT_EQ(w.value, 4);
  EXPECT_EQ(w.label, "4");
}

TEST_F(WheelControlTest, ClickingTheFocusedFieldParsesItAndKeepsTheFocus) {
  WheelControl w(3, 0, 100, 1);
  w.click();
  w.key('9', SDLK_9);
  w.click();
  EXPECT_EQ(w.value, 39);
  EXPECT_EQ(KeyboardControl::focus, &w);
}

// Magnitudes below 0.001 print as "0" without a minus sign, while 0.001 itself is kept.
TEST_F(DoubleToStringTest, ThreeSignificantDigitsAndTinyAsZero) {
  const struct {
    double v;
    const char* text;
  } cases[] = {
      {1, "1"},          {0.5, "0.5"},          {3.14159, "3.14"}, {1000, "1e+03"},
      {1234.5, "1.23e+03"}, {-0.0005, "0"},     {0.0009, "0"},     {-0.0, "0"},
      {0.001, "0.001"},  {-42, "-42"},
  };
  for (const auto& c : cases) EXPECT_EQ(doubleToString(c.v), c.text) << c.v;
  // Only part of the text is checked, because C libraries may print a sign before nan.
  EXPECT_NE(doubleToString(NAN).find("nan"), std::string::npos);
}

struct counting : ControlBase {
  int clicks = 0;
  counting() : ControlBase("next", true) {}
  void click() override { clicks++; }
};

// Backspace cuts "ab" to "a", then the space and '~' are appended. Codes 127, 9 and 0xE9 add
// nothing, which leaves "a ~".
TEST_F(TextControlTest, EditsItsLabel) {
  TextControl t("ab", true, nullptr);
  EXPECT_EQ(KeyboardControl::focus, &t);
  t.key(8, SDLK_BACKSPACE);
  t.key(' ', SDLK_SPACE);
  t.key(127, SDLK_DELETE);
  t.key(9, SDLK_TAB);
  t.key(0xE9, SDLK_WORLD_73);
  t.key('~', SDLK_BACKQUOTE);
  EXPECT_EQ(t.label, "a ~");
  t.label = "";
  t.key(8, SDLK_BACKSPACE);
  EXPECT_EQ(t.label, "");
}

TEST_F(TextControlTest, ReturnClicksNextAndCountsAsTaken) {
  counting next;
  TextControl t("", true, &next);
  t.key(13, SDLK_RETURN);
  EXPECT_EQ(next.clicks, 1);
  EXPECT_TRUE(clickConnected);
  EXPECT_EQ(KeyboardControl::focus, &t);
  // The flag outlives the widgets, so it is put back by hand.
  clickConnected = false;
}

TEST_F(KeyboardFocusTest, OneHolderAtATimeAndNoneAfterItsDestruction) {
  // On the heap, so that the test can destroy it while it holds the focus.
  WheelControl* a = new WheelControl(1, 0, 10, 1);
  a->click();
  a->label = "8";
  KeyboardControl b("b", true, true);  // a loses the focus, so it parses
  EXPECT_EQ(a->value, 8);
  EXPECT_EQ(KeyboardControl::focus, &b);
  b.key(0, SDLK_a);
  EXPECT_EQ(KeyboardControl::focus, &b);
  b.key(27, SDLK_ESCAPE);
  EXPECT_EQ(KeyboardControl::focus, nullptr);
  a->click();
  delete a;
  EXPECT_EQ(KeyboardControl::focus, nullptr);
}

TEST_F(CheckControlTest, GroupHoldsAtMostOneOn) {
  CheckGroup group;
  CheckControl a("a", false, &group), b("b", false, &group);
  CheckControl* c = new CheckControl("c", false, &group);
  EXPECT_FALSE(a.lit);
  a.click();
  EXPECT_TRUE(a.checked && a.lit);
  EXPECT_EQ(group.current, &a);
  b.click();
  EXPECT_FALSE(a.checked || a.lit);
  EXPECT_TRUE(b.checked);
  EXPECT_EQ(group.current, &b);
  // A second click turns the member off again, so a group may have none on.
  b.click();
  EXPECT_FALSE(b.checked);
  EXPECT_EQ(group.current, nullptr);
  c->click();
  delete c;  // a member that is on takes the group's state with it
  EXPECT_EQ(group.current, nullptr);
  CheckControl* d = new CheckControl("d", false, &group);
  // Makes d current without setting its checked state, so its destructor must compare itself with
  // group.current rather than rely on checked.
  group.check(d);  // current, yet not on
  delete d;
  EXPECT_EQ(group.current, nullptr);
  a.click();  // would call uncheck() through the freed member
  EXPECT_EQ(group.current, &a);
  CheckControl alone("x", false, nullptr);
  alone.click();
  alone.click();
  EXPECT_FALSE(alone.checked);
}

// Hue is in degrees. For (1, 0, 0.5) red is largest, so the hue is 60 * (0 - 0.5) = -30, wrapped
// to 330.
TEST_F(ColourSpaceTest, HexconeConversions) {
  const struct {
    double r, g, b, h, s, v;
  } cases[] = {
      {1, 0, 0, 0, 1, 1},     {0, 1, 0, 120, 1, 1}, {0, 0, 1, 240, 1, 1},
      {1, 0, 0.5, 330, 1, 1}, {0.5, 0.25, 0.25, 0, 0.5, 0.5},
  };
  for (const auto& c : cases) {
    double h, s, v, r, g, b;
    RGBtoHSV(c.r, c.g, c.b, &h, &s, &v);
    EXPECT_NEAR(h, c.h, 1e-9);
    EXPECT_NEAR(s, c.s, 1e-9);
    EXPECT_NEAR(v, c.v, 1e-9);
    // The way back starts from the table rather than from the computed h, s and v, so errors in
    // the two functions cannot cancel out.
    HSVtoRGB(&r, &g, &b, c.h, c.s, c.v);
    EXPECT_NEAR(r, c.r, 1e-9);
    EXPECT_NEAR(g, c.g, 1e-9);
    EXPECT_NEAR(b, c.b, 1e-9);
  }
  double h, s, v, r, g, b;
  RGBtoHSV(0, 0, 0, &h, &s, &v);
  // Black and greys have no hue, which is reported as -1 with saturation 0.
  EXPECT_EQ(h, -1);
  EXPECT_EQ(s, 0);
  RGBtoHSV(2, 0.5, 0.5, &h, &s, &v);  // red clamped to 1
  EXPECT_EQ(v, 1);
  EXPECT_EQ(h, 0);
  RGBtoHSV(0.4, 0.4, 0.4, &h, &s, &v);
  EXPECT_EQ(s, 0);
  EXPECT_EQ(h, -1);
  // With saturation 0 the hue has no effect, and the value is copied exactly to the three
  // channels.
  HSVtoRGB(&r, &g, &b, 200, 0, 0.3);
  EXPECT_TRUE(r == 0.3 && g == 0.3 && b == 0.3);
  HSVtoRGB(&r, &g, &b, 400, 1, 1);  // out of range: red
  EXPECT_TRUE(r == 1 && g == 0 && b == 0);
}

}  // namespace
