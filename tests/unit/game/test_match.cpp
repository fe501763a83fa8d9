#include <math.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio/effects.h"
#include "game/level.h"
#include "game/match.h"
#include "game/title.h"
#include "shell/resource.h"
#include "world_support.h"
#include "common/sdl_events.h"

namespace {

// Cells of a row as plain characters, inverse video dropped.
std::string row(const type_automaton& t, int y, int x, int n) {
  std::string s;
  for (int i = 0; i < n; i++) s += (char)(t.text[y * text_columns + x + i] & 0x7F);
  return s;
}

class Match : public game_test {
 public:
  void SetUp() override {
    game_test::SetUp();
    write_file("level0.svg", arena(rect(390, 290, 20, 20, "kind=\"spawn\""),
                                   "p_match_length=\"40\" p_random_spray=\"0\""));
    map_init();
  }
  void TearDown() override {
    delete next_cli;
    if (cli) cli->die();
    cli = nullptr;
    game_test::TearDown();
  }
  static size_t bullets() { return shapes_of(&spaces[0], CT_BULLET).size(); }
  // Removes every bullet, as a scoring wall would, so that the spawn is free again.
  static void clear_bullets() {
    for (cpShape* shape : shapes_of(&spaces[0], CT_BULLET)) {
      block_info* b = (block_info*)cp53BodyGetUserData(cp53ShapeGetBody(shape));
      if (!b->doomed) world_queue_bullet(&spaces[0], b, shape);
    }
    world_substep(&spaces[0]);
  }
  // One game step as the program makes it: the match's tick, then the world's, unless
  // the playfield is held. Returns whether the tick fired.
  static bool step(vell_automaton& m) {
    size_t before = bullets();
    m.tick();
    bool fired = bullets() > before;
    if (!game_halt) world_step(&spaces[0]);
    return fired;
  }
};

TEST_F(Match, PhasesClockAndShotSchedule) {
  vell_automaton m;
  std::vector<int> shots;  // frames of play on which a bullet left
  for (int t = 0; t < 81; t++) {
    m.tick();
    ASSERT_EQ(m.phase, MATCH_READY);
    ASSERT_EQ(row(m, 22, 19, 4), "0:40");
  }
  EXPECT_EQ(bullets(), 0u);
  for (int f = 0; f <= 3200; f++) {
    bool fired = step(m);
    ASSERT_EQ(m.phase, MATCH_PLAY) << f;
    ASSERT_EQ(m.frame, f);
    if (fired) shots.push_back(f);
    const char* clock = f == 0 ? "0:40" : f == 1 ? "0:39" : f == 3200 ? "0:00" : nullptr;
    if (clock) {
      EXPECT_EQ(row(m, 22, 19, 4), clock) << f;
    }
  }
  ASSERT_GE(shots.size(), 3u);
  EXPECT_EQ(shots[0], 0);
  EXPECT_EQ(shots[1], 160);
  EXPECT_LE(shots.back(), 3190);
  EXPECT_EQ(shots.back() - shots[shots.size() - 2], 8);  // the pace after 30 s
  EXPECT_FALSE(game_halt);
  m.tick();
  EXPECT_EQ(m.phase, MATCH_RESULT);
  EXPECT_TRUE(game_halt);
  EXPECT_EQ(row(m, 20, 12, 18), "PLAY AGAIN?  (Y/N)");
  EXPECT_TRUE(m.text[20 * text_columns + 12] & 0x80);
  EXPECT_EQ(row(m, 22, 13, 5), "MODE:");
}

// The velocity of the bullet that a match in play fires on frame f for side, and the side
// it picks for the next one.
cpVect shot_at(int f, uint8_t side, uint8_t* next_side = nullptr) {
  vell_automaton m;
  m.phase = MATCH_PLAY;
  m.period = 100000;
  m.frame = f - 1;
  m.side = side;
  Match::clear_bullets();
  std::vector<cpShape*> before = shapes_of(&spaces[0], CT_BULLET);
  m.tick();
  std::vector<cpShape*> after = shapes_of(&spaces[0], CT_BULLET);
  EXPECT_EQ(after.size(), before.size() + 1);
  if (next_side) *next_side = m.side;
  for (cpShape* shape : after)
    if (std::find(before.begin(), before.end(), shape) == before.end())
      return cp53BodyGetVel(cp53ShapeGetBody(shape));
  return cpvzero;
}

// Side 1 turns twice as fast from a quarter turn ahead, and is mirrored; the aim sweeps
// once every 4 s; the speed is hw / 0.0125 in single precision (39.9999994 for hw 0.5).
TEST_F(Match, ShotsAimBySideAndTime) {
  const double s = 39.99999940395356, d = 28.284270825993424;  // s and s / sqrt(2)
  wallsize.hw = 0.5;
  aim_period_factor[0] = 1, aim_period_factor[1] = 2;
  aim_period_phase[0] = 0, aim_period_phase[1] = M_PI / 2;
  aim_period_swing = M_PI / 4;
  aim_period_offset = M_PI / 4;
  random_spray = 0;
  const struct {
    int frame;
    uint8_t side;
    double vx, vy;
  } cases[] = {
      {0, 0, d, d},    {80, 0, 0, s},   {160, 0, d, d},  {240, 0, s, 0}, {320, 0, d, d},
      {0, 1, 0, s},    {40, 1, -d, d},  {80, 1, -s, 0},  {160, 1, 0, s},
  };
  for (const auto& c : cases) {
    cpVect v = shot_at(c.frame, c.side);
    EXPECT_NEAR(v.x, c.vx, 1e-9) << "frame " << c.frame << " side " << (int)c.side;
    EXPECT_NEAR(v.y, c.vy, 1e-9) << "frame " << c.frame << " side " << (int)c.side;
  }

  // Random aim: t is the first random number over 2^31 - 1, the second picks the side.
  random_spray = 1;
  const struct {
    unsigned seed;
    uint8_t side, next;
    double vx, vy;
  } drawn[] = {{1, 0, 0, 39.698970595940956, 4.8981308617573998},
               {3, 1, 1, -8.8180833275927757, 39.015911609802423}};
  for (const auto& c : drawn) {
    srandom(c.seed);
    uint8_t next = 9;
    cpVect v = shot_at(500, c.side, &next);
    EXPECT_NEAR(v.x, c.vx, 1e-9) << c.seed;
    EXPECT_NEAR(v.y, c.vy, 1e-9) << c.seed;
    EXPECT_EQ(next, c.next) << c.seed;
  }
}

// Half-way to the fastest pace the interval is start - (start - end) * (1 - 0.5^curve).
TEST_F(Match, ShotIntervalAtMidCurveOfEachBuiltInLevel) {
  const struct {
    int mode, mid_frame, next;
  } cases[] = {{0, 1200, 1246}, {1, 1600, 1683}, {2, 600, 620}};
  unlink("level0.svg");  // the built-in levels, not the fixture's
  for (const auto& c : cases) {
    game_mode = c.mode;
    map_init();
    ASSERT_EQ(c.mid_frame, (int)(40 * bullet_period_maxout)) << c.mode;
    EXPECT_EQ(match_next_shot(c.mid_frame), c.next) << c.mode;
  }
}

// The level reader takes nothing beyond these limits; at them the match still counts in
// ints and every bullet has a finite velocity (under the sanitizers: no undefined step).
TEST_F(Match, ParametersAtTheirLimitsKeepTheClockAndTheShotsSane) {
  match_length = level_max_seconds;
  vell_automaton m;
  for (int t = 0; t < 83; t++) m.tick();
  EXPECT_EQ(m.period, (int)(80 * level_max_seconds));
  EXPECT_EQ(row(m, 22, 19, 7), "1439:59");

  bullet_period_start = bullet_period_end = bullet_period_maxout = level_max_seconds;
  const int last = (int)(80 * level_max_seconds);
  for (double curve : {1e-300, 1.0, 1e300}) {
    bullet_period_curve = curve;
    EXPECT_EQ(match_next_shot(last), 2 * last) << curve;
  }
  bullet_period_end = bullet_period_maxout = 1e-300;
  EXPECT_EQ(match_next_shot(last), last);

  // Every term of the aim angle at its limit, and a shot on every tick.
  random_spray = 0;
  match_length = 1;
  bullet_period_start = 1e-300;
  for (int side = 0; side < 2; side++) {
    aim_period_factor[side] = (side ? -1 : 1) * aim_term_limit / (2 * M_PI * aim_max_time);
    aim_period_phase[side] = aim_term_limit;
  }
  aim_period_swing = aim_period_offset = aim_term_limit;
  vell_automaton play;
  int fired = 0;
  for (int t = 0; t < 81 + 81; t++) {
    size_t before = bullets();
    play.tick();
    fired += bullets() > before;
    for (cpShape* shot : shapes_of(&spaces[0], CT_BULLET)) {
      cpVect v = cp53BodyGetVel(cp53ShapeGetBody(shot));
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
    }
    clear_bullets();
  }
  EXPECT_GT(fired, 60);
}

// While the playfield is held nothing is fired, though the clock runs on; the first tick
// after the hold fires the shot that fell due meanwhile.
TEST_F(Match, AHeldPlayfieldGetsNoBullets) {
  bullet_period_start = bullet_period_end = 4.0 / 80;  // one on every fourth tick
  vell_automaton m;
  int fired = 0;
  for (int t = 0; t < 81 + 11; t++) fired += step(m);  // shots on frames 0, 4 and 8
  ASSERT_EQ(fired, 3);
  game_halt = true;
  for (int t = 0; t < 160; t++) EXPECT_FALSE(step(m));
  EXPECT_EQ(row(m, 22, 19, 4), "0:37");
  game_halt = false;
  EXPECT_TRUE(step(m));
}

// A shot is skipped only where its square would land in a pile: two live material squares
// at rest on the spawn that have lain there at three due shots in a row, or more squares at
// rest there than ordinary play puts on it. Two at rest there at one due shot, one held
// there alone, squares passing through, immaterial ones and one already leaving the world
// hold nothing back. The world is not stepped here, so squares at rest stay so and the
// shots made stay on the spawn, passing through. A skipped shot's schedule and random draws
// go on as if it had left.
TEST_F(Match, AShotIsSkippedOnlyWhereItsSquareWouldLandInAPile) {
  bullet_period_start = bullet_period_end = 1.0 / 80;  // one due on every tick
  random_spray = 1;
  const double side = 2 * wallsize.hw, speed = wallsize.hw / (double)0.0125f;
  struct {
    const char* what;
    int squares;         // laid on the spawn, each a little further across
    int before_shot;     // the due shot (0, 1 or 2) before which they are laid
    double speed;        // of each, in shot speeds
    bool immaterial, doomed;
    const char* fires;   // at each of three due shots: y fired, n skipped
  } cases[] = {
      {"two at rest over three due shots", 2, 0, 0, false, false, "yyn"},
      {"two at rest, laid before the second", 2, 1, 0, false, false, "yyy"},
      {"one at rest over three due shots", 1, 0, 0, false, false, "yyy"},
      {"two a little slower than a quarter shot", 2, 0, 0.24, false, false, "yyn"},
      {"two a little faster, passing through", 2, 0, 0.26, false, false, "yyy"},
      {"two immaterial at rest", 2, 0, 0, true, false, "yyy"},
      {"two at rest, one leaving the world", 2, 0, 0, false, true, "yyy"},
      {"as many at rest as ordinary play puts there", match_spawn_most, 2, 0, false, false,
       "yyy"},
      {"one more", match_spawn_most + 1, 2, 0, false, false, "yyn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_bullets();
    vell_automaton m, free_run;
    m.phase = free_run.phase = MATCH_PLAY;
    m.period = free_run.period = 100000;
    srandom(5);
    std::string fired;
    long skips = 0;
    for (int shot = 0; shot < 3; shot++) {
      if (shot == c.before_shot) {
        immaterial_bullets = c.immaterial;
        for (int i = 0; i < c.squares; i++) {
          cpRect at = wallsize;
          at.x += (i - 0.5 * (c.squares - 1)) * 0.1 * side;
          block_info* b = make_block(&spaces[0], li, at, cpv(0, c.speed * speed), 0, 0xFFFFFFFF);
          if (i == 1 && c.doomed) world_queue_bullet(&spaces[0], b, b->connectors[0].shapes[0]);
        }
        immaterial_bullets = 0;
      }
      size_t before = bullets();
      m.tick();
      bool made = bullets() > before;
      fired += made ? 'y' : 'n';
      skips += !made;
    }
    EXPECT_EQ(fired, c.fires);
    EXPECT_EQ(match_skips.pile, skips);
    EXPECT_EQ(match_skips.cap + match_skips.contacts + match_skips.crowd, 0);
    long after = random();
    clear_bullets();
    srandom(5);
    for (int shot = 0; shot < 3; shot++) EXPECT_TRUE(step(free_run));
    EXPECT_EQ(random(), after);
    EXPECT_EQ(m.next_shot, free_run.next_shot);
    EXPECT_EQ(m.side, free_run.side);
  }
}

// No square is made while a cell it would enter holds world_max_cell_bullets bullets of
// any kind, as immaterial ones caught between two players would gather there for ever.
TEST_F(Match, NoShotOntoACrowdedCell) {
  bullet_period_start = bullet_period_end = 1.0 / 80;
  struct {
    const char* what;
    int bullets;
    double dx;  // where they stand, from the spawn, in world units
    bool immaterial, doomed, fires;
  } cases[] = {
      {"one fewer than the bound on the spawn", world_max_cell_bullets - 1, 0, true, false, true},
      {"as many as the bound on the spawn", world_max_cell_bullets, 0, true, false, false},
      {"as many, material ones", world_max_cell_bullets, 0, false, false, false},
      {"as many, leaving the world", world_max_cell_bullets, 0, true, true, true},
      {"as many, on a cell the square does not enter", world_max_cell_bullets, 0.4, true, false,
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clear_bullets();
    immaterial_bullets = c.immaterial;
    cpRect at = wallsize;
    at.x += c.dx;
    // At speed, so that no pile holds the shot back.
    for (int i = 0; i < c.bullets; i++) {
      block_info* b = make_block(&spaces[0], li, at, cpv(0, 100), 0, 0xFFFFFFFF);
      if (c.doomed) world_queue_bullet(&spaces[0], b, b->connectors[0].shapes[0]);
    }
    immaterial_bullets = 0;
    vell_automaton m;
    m.phase = MATCH_PLAY;
    m.period = 100000;
    size_t before = bullets();
    m.tick();
    EXPECT_EQ(bullets() > before, c.fires);
    EXPECT_EQ(match_skips.crowd, c.fires ? 0 : 1);
    EXPECT_EQ(match_skips.cap + match_skips.contacts + match_skips.pile, 0);
  }
}

// At the cap a due shot is skipped, and its schedule and random draws go on as if it had
// left, so the match plays the same once bullets are gone again.
TEST_F(Match, NoShotWhileTheWorldHoldsTheMostBullets) {
  bullet_period_start = bullet_period_end = 1.0 / 80;
  random_spray = 1;
  vell_automaton full, free;
  full.phase = free.phase = MATCH_PLAY;
  full.period = free.period = 100000;
  spaces[0].bullets = world_max_bullets;
  srandom(5);
  full.tick();
  EXPECT_EQ(bullets(), 0u);
  EXPECT_EQ(match_skips.cap, 1);
  long after_full = random();
  spaces[0].bullets = world_max_bullets - 1;
  srandom(5);
  free.tick();
  EXPECT_EQ(bullets(), 1u);
  EXPECT_EQ(random(), after_full);
  EXPECT_EQ(full.next_shot, free.next_shot);
  EXPECT_EQ(full.side, free.side);
}

// Nor while the last physics step solved more than world_max_contacts contacts: a grid of
// n x n squares at rest, away from the spawn, each overlapping the eight around it, holds
// 2n(n - 1) + 2(n - 1)^2 pairs in contact, 930 for 16 and 1056 for 17.
TEST_F(Match, NoShotWhileTheLastStepSolvedTheMostContacts) {
  bullet_period_start = bullet_period_end = 1.0 / 80;
  const double side = 2 * wallsize.hw, gap = 0.8 * side;
  for (int n : {16, 17}) {
    SCOPED_TRACE(std::to_string(n) + " x " + std::to_string(n));
    clear_bullets();
    for (int i = 0; i < n; i++)
      for (int j = 0; j < n; j++) {
        cpRect at = wallsize;
        at.x = 0.3 + wallsize.hw + i * gap;
        at.y = 0.05 + wallsize.hw + j * gap;
        make_block(&spaces[0], li, at, cpvzero, 0, 0xFFFFFFFF);
      }
    world_substep(&spaces[0]);
    const long contacts = 2L * n * (n - 1) + 2L * (n - 1) * (n - 1);
    ASSERT_EQ(spaces[0].contacts, contacts);
    const bool fires = contacts <= world_max_contacts;
    vell_automaton m;
    m.phase = MATCH_PLAY;
    m.period = 100000;
    size_t before = bullets();
    m.tick();
    EXPECT_EQ(bullets() > before, fires);
    EXPECT_EQ(match_skips.contacts, fires ? 0 : 1);
    EXPECT_EQ(match_skips.cap + match_skips.pile + match_skips.crowd, 0);
  }
}

TEST_F(Match, YAndNOnlyAnswerTheResult) {
  vell_automaton* m = new vell_automaton;
  SDL_Event y = key_down(SDLK_y), two = key_down(SDLK_2);
  m->input(y);
  m->input(two);
  EXPECT_EQ(m->phase, MATCH_READY);
  EXPECT_EQ(next_cli, nullptr);
  EXPECT_EQ(game_mode, 0);
  m->phase = MATCH_RESULT;
  m->period = -1;
  m->input(two);
  EXPECT_EQ(game_mode, 1);
  m->input(y);  // plays again: a fresh level and a new match screen
  EXPECT_EQ(m->phase, MATCH_FINISHED);
  EXPECT_NE(next_cli, nullptr);
  EXPECT_EQ(player_handler::all_players.size(), 2u);
  m->tick();
  EXPECT_EQ(m->phase, MATCH_FINISHED);
  delete m;
}

TEST_F(Match, GameStopEndsControllersAndSilencesEverything) {
  am_hit(100);
  ASSERT_EQ(player_handler::all_players.size(), 2u);
  game_stop();
  EXPECT_TRUE(player_handler::all_players.empty());
  int16_t buffer[256];
  audio_callback(nullptr, (uint8_t*)buffer, sizeof buffer);
  for (int16_t s : buffer) ASSERT_EQ(s, 0);  // the queued tone was dropped
  am_hit(100);  // and sounds after the stop play
  audio_callback(nullptr, (uint8_t*)buffer, sizeof buffer);
  EXPECT_EQ(buffer[0], -3276);
}

TEST_F(Match, ATitleScreenStartsOneMatchOnly) {
  attract_automaton title;
  SDL_Event space = key_down(SDLK_SPACE), a = key_down(SDLK_a);
  title.input(space);
  type_automaton* first = next_cli;
  ASSERT_NE(first, nullptr);
  spaceinfo* world = &spaces[0];
  title.input(a);
  EXPECT_EQ(next_cli, first);
  EXPECT_EQ(&spaces[0], world);
}

// The start builds the level and its controllers while the key is still being delivered,
// and they take it too: a player's movement key that starts the match steers from its
// first tick on.
TEST_F(Match, TheKeyThatStartsAMatchSteersOnTheFirstTick) {
  for (control_record& r : defaults) r = control_record();
  set_default_bindings();
  newtype(new attract_automaton);
  SDL_Event s = key_down(SDLK_s);  // player 1's Move down
  program_eventkey(s);
  program_update();
  ASSERT_NE(dynamic_cast<vell_automaton*>(cli), nullptr);
  ASSERT_EQ(player_handler::all_players.size(), 2u);
  player_handler* first = player_handler::all_players[0];
  player_handler* second = player_handler::all_players[1];
  EXPECT_TRUE(first->current[BIND_MOVE_DOWN]);
  EXPECT_NEAR(first->steered->target.x, 0, 1e-12);
  EXPECT_NEAR(first->steered->target.y, -1.5, 1e-12);
  EXPECT_LT(cp53BodyGetVel(first->steered->body_in(&spaces[0])).y, 0);
  EXPECT_EQ(second->steered->target.y, 0);
}

}  // namespace
