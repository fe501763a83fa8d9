/*
 * Runs the automata's tick, deletion and screen-install passes and checks who is called, in what
 * order, and when objects are freed. Probes and screens log their overridden calls and their own
 * destruction to events, so comparing one vector checks both the calls and their order. The
 * registries and the current screen are globals, so the fixture's teardown deletes what a test
 * leaves in them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "automata/automaton.h"
#include "automata/type_automaton.h"

namespace {

std::vector<std::string> events;  // what the probes saw, in order

struct probe : event_automaton {
  std::string name;
  explicit probe(std::string n) : name(n) {}
  void tick() override {
    automaton::tick();
    events.push_back("tick " + name);
  }
  void input(SDL_Event&) override { events.push_back("input " + name); }
  ~probe() override { events.push_back("delete " + name); }
};

struct screen : type_automaton {
  std::string name;
  explicit screen(std::string n) : name(n) {}
  void tick() override { events.push_back("tick " + name); }
  void BackOut() override { events.push_back("backout " + name); }
  ~screen() override { events.push_back("delete " + name); }
};

// One game step of the automata, as the per-frame update runs it.
void step() {
  automata_tick_pass();
  automata_deletion_pass();
  automata_install_screen();
}

class Automata : public ::testing::Test {
 protected:
  void TearDown() override {
    // die() only queues and leaves removal to the pass below, so the list doesn't change under
    // this loop.
    for (automaton* a : automata) a->die();
    automata_deletion_pass();
    delete next_cli;
    // Comes last because the deletions above log too.
    events.clear();
  }
};

TEST_F(Automata, PhaseAdvancesAfterPeriodPlusOneFrames) {
  // The first tick leaves frame at 0, so after n ticks phase is (n - 1) / (period + 1) and frame
  // is the remainder: period 2 and 7 ticks give 6 / 3, so phase 2, frame 0. With period -1 the
  // phase stays at 0 while frame counts on to 99.
  struct { int period, ticks, phase, frame; } cases[] = {
      {2, 3, 0, 2}, {2, 4, 1, 0}, {2, 7, 2, 0}, {0, 1, 0, 0}, {0, 2, 1, 0}, {0, 5, 4, 0},
      {-1, 100, 0, 99},
  };
  for (auto c : cases) {
    automaton a;
    a.period = c.period;
    for (int i = 0; i < c.ticks; i++) a.tick();
    EXPECT_EQ(a.phase, c.phase) << "period " << c.period << " ticks " << c.ticks;
    EXPECT_EQ(a.frame, c.frame) << "period " << c.period << " ticks " << c.ticks;
  }
}

TEST_F(Automata, TicksInRegistrationOrderAndDeletesQueuedOnce) {
  probe* a = new probe("a");
  probe* b = new probe("b");
  a->push();
  b->push();
  a->die();
  a->die();  // a second request is harmless
  step();
  EXPECT_EQ(events, (std::vector<std::string>{"tick a", "tick b", "delete a"}));
  EXPECT_EQ(automata.size(), 1u);
  EXPECT_EQ(event_automata.size(), 1u);
  EXPECT_TRUE(dying_event_auto.empty());
}

TEST_F(Automata, DyingAutomatonStillReceivesEventsUntilDeleted) {
  probe* a = new probe("a");
  probe* b = new probe("b");
  a->push();
  b->push();
  SDL_Event e = {};
  a->die();
  automata_deliver(e);
  EXPECT_EQ(events, (std::vector<std::string>{"input a", "input b"}));
}

TEST_F(Automata, AutomatonPushedDuringATickIsTickedInTheSamePass) {
  struct spawner : probe {
    using probe::probe;
    void tick() override {
      probe::tick();
      // frame is 0 right after the first tick, so the parent makes its child in the pass that is
      // still running.
      if (frame == 0) (new probe("child"))->push();
    }
  };
  (new spawner("parent"))->push();
  automata_tick_pass();
  EXPECT_EQ(events, (std::vector<std::string>{"tick parent", "tick child"}));
}

TEST_F(Automata, ReplacedScreenTicksOnceMoreThenIsDeleted) {
  newtype(new screen("old"));
  queue_screen(new screen("new"));
  step();  // old ticks, then new is installed and old queued to die
  EXPECT_EQ(events, (std::vector<std::string>{"tick old"}));
  EXPECT_EQ(static_cast<screen*>(cli)->name, "new");
  step();  // old is ticked once more and deleted
  EXPECT_EQ(events, (std::vector<std::string>{"tick old", "tick old", "tick new", "delete old"}));
}

TEST_F(Automata, SecondQueuedScreenDeletesTheFirstAtOnce) {
  queue_screen(new screen("first"));
  queue_screen(new screen("second"));
  // The first screen was never installed, so it doesn't wait for a deletion pass: the second call
  // frees it before step() runs.
  EXPECT_EQ(events, (std::vector<std::string>{"delete first"}));
  step();
  EXPECT_EQ(static_cast<screen*>(cli)->name, "second");
  EXPECT_EQ(next_cli, nullptr);
}

TEST_F(Automata, DeletingTheCurrentScreenClearsCli) {
  screen* s = new screen("s");
  newtype(s);
  EXPECT_EQ(cli, s);
  // A direct delete bypasses the deletion pass, so s is taken out of both registries by hand; left
  // there, teardown would call die() on freed memory.
  automata.erase(s->in_automata);
  event_automata.erase(s->in_event_automata);
  delete s;
  EXPECT_EQ(cli, nullptr);
}

TEST_F(Automata, BackOutGoesToTheCurrentScreen) {
  newtype(new screen("s"));
  BackOut();
  EXPECT_EQ(events.back(), "backout s");
}

TEST(AutomataDeathTest, BackOutWithoutScreenQuitsWithZero) {
  // A screen left over from an earlier test would receive the call instead of the process exiting.
  ASSERT_EQ(cli, nullptr);
  EXPECT_EXIT(BackOut(), ::testing::ExitedWithCode(0), "");
}

TEST(AutomataDeathTest, TextScreenBackOutQuitsWithZero) {
  type_automaton t;
  EXPECT_EXIT(t.BackOut(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
