// The per-frame update: what runs while the game is halted, and the road to the ending.
#include "game/logo.h"
#include "world_support.h"

namespace {

// Gives the tests one running world with a witness for each part of the update: an automaton, a
// moving bullet and a player whose camera can move.
class Update : public game_test {
 protected:
  automaton* counter = nullptr;
  block_info* bullet = nullptr;
  player_handler* first = nullptr;

  void SetUp() override {
    game_test::SetUp();
    write_file("level0.svg", arena(rect(390, 290, 20, 20, "kind=\"spawn\"")));
    map_init();
    counter = new automaton;
    counter->push();
    // Fired along x at 5, so one physics step shows as a change in x alone.
    bullet = make_block(&spaces[0], li, wallsize, cpv(5, 0), 0, 0xFFFFFFFF);
    ASSERT_FALSE(player_handler::all_players.empty());
    first = player_handler::all_players[0];
    li->follow_axes = 3;
    first->camera = cpv(1000, 1000);  // far from its player: a camera update moves it
  }
  void TearDown() override {
    // Must come before game_test::TearDown, which runs the deletion pass over the automata.
    counter->die();
    delete next_cli;
    // Cleared because the next test may expect that no screen is queued.
    next_cli = nullptr;
    game_test::TearDown();
  }
  cpVect bullet_at() { return cp53BodyGetPos(bullet->body_in(&spaces[0])); }
};

TEST_F(Update, HaltedOnlyTheAutomataRun) {
  game_halt = true;
  want_ending = true;
  const cpVect at = bullet_at();
  program_update();
  EXPECT_EQ(ticks, 1);
  EXPECT_EQ(counter->frame, 0);
  // Exact equality holds only if no physics step ran at all.
  EXPECT_EQ(bullet_at().x, at.x);
  EXPECT_EQ(first->camera.x, 1000);
  EXPECT_EQ(first->camera.y, 1000);
  EXPECT_TRUE(want_ending);  // looked at once the game runs again
  EXPECT_EQ(next_cli, nullptr);
  EXPECT_EQ(player_handler::all_players.size(), 2u);
}

TEST_F(Update, RunningThePhysicsAndTheCameraMove) {
  const cpVect at = bullet_at();
  program_update();
  EXPECT_GT(bullet_at().x, at.x);
  EXPECT_NE(first->camera.x, 1000);
  EXPECT_EQ(next_cli, nullptr);
}

TEST_F(Update, AnEndingRequestStopsThePlayAndQueuesTheEndingScreen) {
  want_ending = true;
  program_update();
  EXPECT_FALSE(want_ending);
  EXPECT_TRUE(player_handler::all_players.empty());
  // The cast gives null both for an empty queue and for another kind of screen, so this checks
  // both.
  EXPECT_NE(dynamic_cast<dismiss_automaton*>(next_cli), nullptr);
}

}  // namespace
