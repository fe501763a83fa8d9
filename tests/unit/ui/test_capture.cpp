/*
 * Drives the capture of a player's nine bindings with made-up SDL events and checks the prompts,
 * the bindings taken and the saved result. start() wires a control_guisetter to the labels and the
 * Back button and pushes it; send() then passes events through automata_deliver, and each accepted
 * one moves the index on by one or more. Once the last binding is filled, the bindings reach
 * defaults and the controls file, Back is shown and the capture is dying. The records and the list
 * of automata are globals, so SetUp and TearDown clear them around each test.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "automata/automaton.h"
#include "game/controls.h"
#include "game/program.h"
#include "ui/capture.h"
#include "ui/menu.h"
#include "unit/ui/fixture.h"
#include "common/sdl_events.h"

namespace {

// A capture with its nine labels and Back button, run in a scratch working directory
// so that the controls file it writes is its own.
class Capture : public ::testing::Test {
 protected:
  std::vector<ControlBase*> labels;
  MiscButton back{"Back", MISC_BUTTON_BACK};
  control_guisetter* capture = nullptr;
  char dir[64] = "/tmp/vell-capture-XXXXXX";
  std::string home;

  void SetUp() override {
    char cwd[4096];
    // Kept so that TearDown can return here; otherwise later tests would run in a folder that has
    // been removed.
    home = getcwd(cwd, sizeof cwd);
    ASSERT_TRUE(mkdtemp(dir));
    ASSERT_EQ(chdir(dir), 0);
    for (int i = 0; i < BIND_COUNT; i++) labels.push_back(new ControlBase("", false));
    back.hidden = true;
    for (control_record* r : {defaults, file_defaults})
      for (int p = 0; p < 2; p++) r[p] = control_record();
    // Marks both file records as holding no controls, which lets the first test check that saving
    // player 1 does not make player 0 look configured.
    file_defaults[0].device = file_defaults[1].device = DEVICE_NEVER_SET;
  }
  void TearDown() override {
    // A finished capture stays allocated until the deletion pass, which is why tests can still
    // read capture->dying. The pass comes before the labels are deleted because captures hold
    // pointers to them.
    for (automaton* a : automata) a->die();
    automata_deletion_pass();
    for (ControlBase* l : labels) delete l;
    // The file name is relative, so this must happen before leaving the scratch folder, and the
    // folder must be empty before rmdir.
    unlink(controls_file_name);
    EXPECT_EQ(chdir(home.c_str()), 0);
    rmdir(dir);
  }

  // device is DEVICE_KEYBOARD or a joystick number. May be called again within a test, after the
  // previous capture has been told to die.
  void start(int device, int player = 0, bool single_fire = false) {
    capture = new control_guisetter(device, player);
    capture->controls.single_fire = single_fire;
    for (int i = 0; i < BIND_COUNT; i++) capture->labels[i] = labels[i];
    capture->back = &back;
    // Pushing comes last because the first prompt is already on its label when start() returns, so
    // labels, Back and single_fire must be set by then.
    capture->push();
  }
  void send(SDL_Event e) { automata_deliver(e); }
  void keys(std::initializer_list<SDLKey> syms) {
    for (SDLKey k : syms) send(key_down(k));
  }
  // Reads the capture's own record and not defaults, so a test can look at bindings before the
  // capture is complete.
  const single_control& bound(int i) { return capture->controls.bindings[i]; }
  std::string text(int i) { return labels[i]->label; }
};

TEST_F(Capture, NineKeysBecomeThePlayersBindingsAndTheFile) {
  start(DEVICE_KEYBOARD, 1);
  EXPECT_EQ(text(0), "Press: Move left");
  EXPECT_EQ(labels[0]->colour, playerColor[1]);
  EXPECT_EQ(text(1), "");
  keys({SDLK_a});
  EXPECT_EQ(text(0), "Move left: a");
  EXPECT_EQ(labels[0]->colour, 0xFFFFFFFFu);
  EXPECT_EQ(text(1), "Now press: Move up");
  keys({SDLK_a});  // a repeat is refused
  EXPECT_EQ(capture->index(), 1);
  EXPECT_EQ(text(1), "Now press: Move up");
  keys({SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g, SDLK_h});
  // Eight keys are bound by now, the second a having been refused, so the capture must still be
  // waiting for Snap.
  EXPECT_TRUE(back.hidden);
  EXPECT_FALSE(capture->dying);
  keys({SDLK_SPACE});
  EXPECT_EQ(text(8), "Snap: [Space]");
  EXPECT_FALSE(back.hidden);
  EXPECT_TRUE(capture->dying);

  const SDLKey expect[BIND_COUNT] = {SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e,
                                     SDLK_f, SDLK_g, SDLK_h, SDLK_SPACE};
  for (int i = 0; i < BIND_COUNT; i++) EXPECT_EQ(defaults[1].bindings[i].key, expect[i]);
  EXPECT_EQ(defaults[1].device, DEVICE_KEYBOARD);
  EXPECT_EQ(defaults[0].bindings[0].key, 0);  // the other player is untouched

  keys({SDLK_z});  // after the ninth, nothing more is taken
  EXPECT_EQ(text(8), "Snap: [Space]");
  EXPECT_EQ(defaults[1].bindings[8].key, SDLK_SPACE);

  // Opening at the end makes tellg give the size in bytes, so a change in the layout of the saved
  // records shows up here.
  std::ifstream file(controls_file_name, std::ios::binary | std::ios::ate);
  ASSERT_TRUE(file.good());
  EXPECT_EQ(file.tellg(), 316);
  // Both records are wiped first, so the keys checked after loading can have come from nowhere but
  // the file.
  file_defaults[1] = control_record();
  defaults[1] = control_record();
  load_controls();
  EXPECT_EQ(file_defaults[0].device, DEVICE_NEVER_SET);
  EXPECT_EQ(defaults[1].bindings[8].key, SDLK_SPACE);
  EXPECT_EQ(defaults[1].bindings[2].key, SDLK_c);
}

TEST_F(Capture, OnlyTheChosenDeviceIsHeard) {
  start(DEVICE_KEYBOARD);
  send(joy_button(true, 0, 1));
  send(joy_axis(0, 0, 30000));
  SDL_Event up = key_down(SDLK_a);
  up.type = SDL_KEYUP;
  send(up);
  EXPECT_EQ(capture->index(), 0);
  capture->die();
  start(2);
  keys({SDLK_a});
  // Device 2 was chosen, so a button on device 1 and a hat on device 0 are both ignored until
  // device 2 itself sends something.
  send(joy_button(true, 1, 1));
  send(joy_hat(0, 0, SDL_HAT_LEFT));
  EXPECT_EQ(capture->index(), 0);
  send(joy_button(true, 2, 1));
  EXPECT_EQ(text(0), "Move left: Button 1");
}

TEST_F(Capture, AKeyWithoutASymbolIsNeverBound) {
  start(DEVICE_KEYBOARD);
  // SDLK_UNKNOWN is 0, the same value an unset binding holds, so accepting this key would leave a
  // binding that reads as empty.
  send(key_down(SDLK_UNKNOWN, 'q'));
  EXPECT_EQ(capture->index(), 0);
  EXPECT_EQ(text(0), "Press: Move left");
  keys({SDLK_a});
  EXPECT_EQ(text(0), "Move left: a");
}

TEST_F(Capture, AnAxisCountsPastHalfWayAndFillsItsPartner) {
  const struct {
    int value;
    // The push must be strictly beyond half of 32768 in either direction: 16384 is refused and
    // 16385 is taken.
    bool taken;
  } cases[] = {{16384, false}, {-16384, false}, {16385, true}, {-16385, true}, {32767, true}};
  for (const auto& c : cases) {
    start(0);
    send(joy_axis(0, 3, c.value));
    EXPECT_EQ(capture->index() == 1, c.taken) << c.value;
    capture->die();
  }
  start(0);
  send(joy_axis(0, 3, 20000));
  // One axis serves two opposite directions, so binding 0 also fills binding 2, just as binding 1
  // later fills 3.
  EXPECT_EQ(bound(2).axis, 3);
  EXPECT_EQ(text(2), "");  // not shown until the prompt passes it
  EXPECT_EQ(text(1), "Now press: Move up");
  // Repeats are judged by the axis number, so pushing it the other way does not make it a new
  // control.
  send(joy_axis(0, 3, -20000));  // the same axis again is a repeat
  EXPECT_EQ(capture->index(), 1);
  send(joy_axis(0, 4, 20000));
  // Bindings 2 and 3 were already filled by their partners, so the prompt jumps from 1 to 4.
  EXPECT_EQ(capture->index(), 4);
  EXPECT_EQ(text(2), "Move right: Axis 3");
  EXPECT_EQ(text(3), "Move down: Axis 4");
  EXPECT_EQ(labels[3]->colour, 0xFFFFFFFFu);
  EXPECT_EQ(text(4), "Now press: Fire left");
}

// The four move bindings form one group: after an axis a button is refused, and after a button an
// axis is refused, so both halves stop at index 1.
TEST_F(Capture, AGroupIsAllAxesOrNone) {
  start(0);
  send(joy_axis(0, 0, 20000));
  send(joy_button(true, 0, 1));
  EXPECT_EQ(capture->index(), 1);
  capture->die();
  start(0);
  send(joy_button(true, 0, 1));
  send(joy_axis(0, 0, 20000));
  EXPECT_EQ(capture->index(), 1);
}

TEST_F(Capture, AxesAndHatsOnlyWherePlayReadsThem) {
  // With buttons up to the binding tried, which of axis and hat it takes.
  const struct {
    int index;
    bool axis, hat;
  } cases[] = {{1, false, false}, {2, false, false}, {3, false, false}, {4, true, true},
               {5, false, false}, {6, false, false}, {7, false, false}, {8, false, false}};
  for (const auto& c : cases) {
    for (int kind = 0; kind < 2; kind++) {
      start(0);
      // Each button number differs because a repeat would be refused and the index would fall
      // short.
      for (int i = 0; i < c.index; i++) send(joy_button(true, 0, i));
      ASSERT_EQ(capture->index(), c.index);
      send(kind == 0 ? joy_axis(0, 0, 30000) : joy_hat(0, 0, SDL_HAT_UP));
      // Tests for any advance, not for one step: from index 4 an axis moves on by one but a hat
      // fills four bindings at once.
      EXPECT_EQ(capture->index() > c.index, kind == 0 ? c.axis : c.hat)
          << c.index << (kind == 0 ? " axis" : " hat");
      capture->die();
    }
  }
}

TEST_F(Capture, AHatFillsItsGroup) {
  start(0);
  send(joy_hat(0, 1, SDL_HAT_LEFT));
  EXPECT_EQ(capture->index(), 4);
  for (int i = 0; i < 4; i++) EXPECT_EQ(bound(i).hat, 1);
  EXPECT_EQ(text(3), "Move down: Hat 1");
  EXPECT_EQ(text(4), "Now press: Fire left");
  send(joy_hat(0, 1, SDL_HAT_CENTERED));  // its release is a repeat
  EXPECT_EQ(capture->index(), 4);
  // A different hat is taken even when centred, as its number is what gets bound; it fills
  // bindings 4 to 7 and leaves Snap.
  send(joy_hat(0, 0, SDL_HAT_CENTERED));
  EXPECT_EQ(capture->index(), 8);
  send(joy_button(true, 0, 5));
  EXPECT_TRUE(capture->dying);
  EXPECT_EQ(defaults[0].device, 0);
  EXPECT_EQ(defaults[0].bindings[7].hat, 0);
}

// With controls.obj a folder the save fails: the line under the prompts says so, where
// there is one, and the keys apply all the same.
TEST_F(Capture, AFailedSaveIsShownAndTheKeysStillApply) {
  ControlBase note("", false);
  ASSERT_EQ(mkdir(controls_file_name, 0700), 0);
  // The cast gives both elements one type, without which the type of the braced list could not be
  // deduced.
  for (ControlBase* shown : {(ControlBase*)nullptr, &note}) {
    // Cleared each round, so the second round cannot pass on keys left by the first.
    defaults[0] = control_record();
    start(DEVICE_KEYBOARD);
    capture->note = shown;
    ::testing::internal::CaptureStderr();
    keys({SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e, SDLK_f, SDLK_g, SDLK_h, SDLK_i});
    ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(capture->dying);
    EXPECT_FALSE(back.hidden);
    EXPECT_EQ(defaults[0].bindings[8].key, SDLK_i);
    // The first round has shown the button; hiding it again makes the second round's check mean
    // something.
    back.hidden = true;
  }
  EXPECT_EQ(note.label, "Could not save these keys");
  // TearDown's unlink does not remove a folder, and the scratch folder could not be removed with
  // this one still in it.
  rmdir(controls_file_name);
}

// With single fire the fifth key fills binding 4, then 5 to 7 are passed over and stay unset, so
// six keys complete the capture.
TEST_F(Capture, SingleFireSkipsToSnap) {
  start(DEVICE_KEYBOARD, 0, true);
  keys({SDLK_a, SDLK_b, SDLK_c, SDLK_d, SDLK_e});
  EXPECT_EQ(capture->index(), 8);
  EXPECT_EQ(text(8), "Now press: Snap");
  EXPECT_EQ(text(5), "");
  keys({SDLK_f});
  EXPECT_TRUE(capture->dying);
  EXPECT_EQ(defaults[0].single_fire, 1);
  for (int i = 5; i <= 7; i++) EXPECT_EQ(defaults[0].bindings[i].readable(), "???");
  EXPECT_EQ(defaults[0].bindings[8].key, SDLK_f);
}

}  // namespace
