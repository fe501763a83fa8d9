// Levels drawn to be heavy, as a level author could draw them: each is refused, or plays
// its match with the physics index's work bounded in its own terms (the cells each
// moving shape covers and the shapes that share a cell) and the solver's too (the pairs
// in contact with a bullet), and no edge of the drawing ever speeds a box up.
#include <ctype.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>

#include <algorithm>
#include <climits>
#include <random>
#include <string>

#include "game/match.h"
#include "world_support.h"

namespace {

std::string box(double x, double y, double w, double h, const char* attrs) {
  char buf[240];
  snprintf(buf, sizeof buf, "<rect x=\"%.17g\" y=\"%.17g\" width=\"%.17g\" height=\"%.17g\" %s/>\n",
           x, y, w, h, attrs);
  return buf;
}

// Both players, narrow and near their walls, on a drawing of W x H.
std::string two_players(double W, double H) {
  return box(W * 0.05, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"0\"") +
         box(W * 0.93, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"1\"");
}

// n copies of a box, each dy lower than the one before.
std::string boxes(int n, double x, double y, double w, double h, double dy, const char* attrs) {
  std::string out;
  for (int i = 0; i < n; i++) out += box(x, y + i * dy, w, h, attrs);
  return out;
}

const char* const kSlider = "kind=\"slider\"";
const char* const kSep = "kind=\"sep\"";
const char* const kPlayer0 = "kind=\"player\" player=\"0\"";
const char* const kPlayer1 = "kind=\"player\" player=\"1\"";

// In each lane of a drawing of W x H, a staircase of 20 separators standing on the floor,
// each a step higher and narrower than the one below.
std::string stairs(double W, double H) {
  std::string out;
  for (int lane = 0; lane < 2; lane++)
    for (int i = 0; i < 20; i++) {
      double w = W * 0.3 - i * W * 0.012, h = (i + 1) * H * 0.02;
      out += box(lane ? W * 0.55 + i * W * 0.012 : W * 0.15, H - h, w, h, kSep);
    }
  return out;
}

// A round bump of radius r standing on the floor at (x, floor), drawn as 18 centred
// rectangles.
std::string bump(double x, double floor, double r) {
  std::string out;
  for (int i = 0; i < 18; i++) {
    double a = (i + 0.5) * M_PI / 36, hw = r * cos(a), h = r * sin(a);
    out += box(x - hw, floor - h, 2 * hw, h, kSep);
  }
  return out;
}

// n sliders (or boxes of another kind) of w x h in rows of a grid `columns` wide from
// (x, y), dx and dy apart.
std::string grid(int n, int columns, double x, double y, double w, double h, double dx,
                 double dy, const char* attrs = kSlider) {
  std::string out;
  for (int k = 0; k < n; k++)
    out += box(x + k % columns * dx, y + k / columns * dy, w, h, attrs);
  return out;
}
// A maze of 66 separator walls 10 px thick between the lanes of a drawing 1280 x 800: six
// rows of eleven, alternately across and along.
std::string maze() {
  std::string out;
  for (int k = 0; k < 66; k++) {
    double x = 140 + k % 11 * 90, y = 40 + k / 11 * 125;
    out += k % 2 ? box(x, y, 10, 100, kSep) : box(x, y, 80, 10, kSep);
  }
  return out;
}

// A pyramid of crates of side a, `rows` on its base, standing on the floor of a drawing
// H high from x.
std::string pyramid(int rows, double x, double H, double a) {
  std::string out;
  for (int r = 0; r < rows; r++)
    for (int i = 0; i < rows - r; i++)
      out += box(x + r * a / 2 + i * a, H - (r + 1) * a, a, a, kSlider);
  return out;
}

// n sliders of 20 to 60 px in rows of nine, 100 px apart, on a drawing 1280 x 800.
std::string small_sliders(int n) {
  std::string out;
  for (int k = 0; k < n; k++) {
    double side = 20 + k % 5 * 10;
    out += box(180 + k % 9 * 100, 60 + k / 9 * 100, side, side, kSlider);
  }
  return out;
}

// n separators of 20 x 20 px, one to each cell of a drawing 800 high, in rows of
// `columns` from x.
std::string sep_grid(int n, int columns, double x) {
  std::string out;
  for (int k = 0; k < n; k++) out += box(x + k % columns * 40, 10 + k / columns * 40, 20, 20, kSep);
  return out;
}

// Every parameter a case relies on, since a level keeps what the one before it set.
const std::string kEveryStep =
    "p_bullet_period_start=\"0.0125\" p_bullet_period_end=\"0.0125\" p_match_length=\"40\" ";
const std::string kFast = kEveryStep + "p_immaterial_bullets=\"0\" ";
const std::string kUp = "p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\" p_random_spray=\"0\" ";
const std::string kSpray =
    "p_aim_period_swing=\"0.125\" p_aim_period_offset=\"0.8125\" p_random_spray=\"1\" ";
const std::string kMortal = "p_immortal_bullets=\"0\" ", kImmortal = "p_immortal_bullets=\"1\" ";
// Shots straight across, and bullets that pass through each other.
const std::string kLevel =
    "p_aim_period_swing=\"0\" p_aim_period_offset=\"0\" p_random_spray=\"0\" ";
const std::string kImmaterial = kEveryStep + "p_immaterial_bullets=\"1\" ";
// Two players as tall as the drawing, 30 pixels apart, with a separator beyond each so
// that nothing pushes them apart, and a small spawn between them: every square bounces
// between the two for ever, all of them on the same one or two cells.
const std::string kHeldSquares =
    box(615, 0, 10, 800, kPlayer0) + box(655, 0, 10, 800, kPlayer1) +
    box(595, 0, 20, 800, kSep) + box(665, 0, 20, 800, kSep) + box(637.5, 397.5, 5, 5, "");

// No square is made on a cell that holds world_max_cell_bullets; those made on one may
// spread over the cell beside it, and back.
const int kSquaresOnACell = 2 * world_max_cell_bullets;
// The squares' meetings with separators are bounded by the bullet cap, the boxes' by what
// the level measured as drawn.
const long kSepVisits = (long)world_max_sep_meets + level_max_box_visits;
const long kBulletPairs = (long)(world_max_bullet_cells * (world_max_cell_bullets - 1) / 2);

class HeavyLevels : public game_test {
 protected:
  void load(double W, double H, const std::string& root, const std::string& body) {
    char size[80];
    snprintf(size, sizeof size, "width=\"%.17g\" height=\"%.17g\" ", W, H);
    write_file("level0.svg", svg(size + root, "<g>\n" + body + "</g>\n"));
    map_init();
  }
  bool refused() const { return li->name != "level0.svg"; }
};

// On the rules before these, each of these levels played far below the frame rate, or was
// refused though it is cheap: the physics index took tens of thousands of entries at every
// step, or hundreds of squares on one cell.
struct heavy_case {
  const char* name;
  double W, H;
  std::string root, body;
  bool refused;
  // Squares come to rest on the spawn, and the pile rule alone holds the shots back that
  // would pack them tighter: no shot is skipped for contacts or a crowded cell, and no
  // square is flung beyond the walls.
  bool piles_on_the_spawn = false;
  // Seconds of play: squares jammed among rails pack tighter for minutes, and the world
  // breaks the jam (jam_removals) to keep its pairs in contact bounded.
  int seconds = 15;  // of play
  bool jams = false;
};

std::vector<heavy_case> heavy_cases() {
  const double W = 12800, H = 800;
  const std::string spawn20 = box(6390, 100, 20, 20, "");
  std::string thin_spread;
  for (int i = 0; i < 62; i++) thin_spread += box(0, 6 + i * 12.7, W, 0.001, kSlider);
  return {
      {"62 thin sliders stacked on one line", W, H, kFast + kSpray + kMortal,
       two_players(W, H) + boxes(62, 0, 400, W, 0.001, 0, kSlider) + spawn20, true},
      {"62 sliders stacked over the drawing's width", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + boxes(62, 0, 0, W, 25.7, 0, kSlider) + box(6390, 3, 20, 20, ""), true},
      {"players as large as the drawing pinning 62 thin sliders", W, H, kFast + kSpray + kImmortal,
       box(0, 0, W, H, kPlayer0) + box(0, 0, W, H, kPlayer1) + thin_spread + spawn20, true},
      {"62 sliders over the whole drawing", 1600, 100, kFast + kSpray + kMortal,
       two_players(1600, 100) + boxes(62, 0, 0, 1600, 100, 0, kSlider) + box(790, 40, 20, 20, ""),
       true},
      {"squares of 2^-9", W, H, kFast + kSpray + kMortal,
       two_players(W, H) + box(6400, 400, 0.001953125, 0.001953125, ""), false},
      {"a drawing a million times as high as wide", 1, 1e6, kFast + kSpray + kMortal,
       two_players(1, 1e6) + box(0.5, 5e5, 0.001953125, 0.001953125, ""), true},
      {"boxes covering the drawing twice", 1600, 100, kFast + kSpray + kMortal,
       box(0, 0, 800, 50, kPlayer0) + box(800, 50, 800, 50, kPlayer1) +
           box(0, 0, 1600, 100, kSlider) + box(790, 40, 20, 20, ""),
       false},
      {"players as large as the drawing", 1600, 100, kFast + kSpray + kImmortal,
       box(0, 0, 1600, 100, kPlayer0) + box(0, 0, 1600, 100, kPlayer1) + box(790, 40, 20, 20, ""),
       false},
      {"squares as large as the arena, immortal", 1600, 100, kFast + kSpray + kImmortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), false},
      {"squares as large as the arena, straight up", 1600, 100, kFast + kUp + kMortal,
       two_players(1600, 100) + box(750, 0, 100, 100, ""), false},
      {"a column through the spawn", 1280, 800, kFast + kUp + kImmortal,
       two_players(1280, 800) + box(630, 390, 20, 20, ""), false, true},
      // Their own pairs in contact would hold every shot back.
      {"62 sliders stacked on one spot", 1280, 800, kFast + kSpray + kMortal,
       two_players(1280, 800) + boxes(62, 300, 300, 40, 40, 0, kSlider) + box(630, 390, 20, 20, ""),
       true},
      // The heaviest of each kind that the physics measures within its bounds: boxes drawn on
      // one another hold 990 pairs in contact, players among deep separators 992, large
      // sliders meet separators on thousands of cells; separators stacked where the squares
      // fly take from the bullet cap.
      {"45 solid sliders on one spot", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(45, 600, 300, 120, 120, 0, kSlider) +
           box(630, 100, 20, 20, ""),
       false},
      {"60 more player boxes among 16 separators as large as the drawing", W, H,
       kFast + kSpray + kImmortal,
       two_players(W, H) + grid(60, 30, 600, 50, 30, 30, 380, 400, kPlayer0) +
           boxes(16, 0, 0, W, H, 0, kSep) + spawn20,
       false},
      {"two sliders nearly as large as the drawing over 4 separators", W, H,
       kFast + kSpray + kImmortal,
       two_players(W, H) + box(0, 12, W * 0.97, H * 0.97, kSlider) +
           box(W * 0.03, 12, W * 0.97, H * 0.97, kSlider) + boxes(4, 0, 0, W, H, 0, kSep) +
           spawn20,
       false},
      {"200 separators stacked on the band the squares fly along", W, H,
       kLevel + kImmaterial + kImmortal,
       box(100, 0, 30, 800, kPlayer0) + box(W - 130, 0, 30, 800, kPlayer1) +
           boxes(200, 5600, 370, 1600, 60, 0, kSep) + box(6397.5, 397.5, 5, 5, ""),
       false},
      {"62 sliders jammed in a narrow drawing", 50, 800, kFast + kSpray + kImmortal,
       box(5, 300, 10, 40, kPlayer0) + box(35, 300, 10, 40, kPlayer1) +
           boxes(62, 0, 200, 50, 399, 0, kSlider) + box(22.5, 397.5, 5, 5, ""),
       true},
      {"4 sliders jammed in a narrow drawing", 50, 800, kFast + kSpray + kImmortal,
       box(5, 300, 10, 40, kPlayer0) + box(35, 300, 10, 40, kPlayer1) +
           boxes(4, 0, 200, 50, 390, 0, kSlider) + box(22.5, 397.5, 5, 5, ""),
       false},
      {"62 separators stacked over the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(62, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       true},
      {"16 separators stacked over the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(16, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"52 thin separators drawn apart", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(52, 200, 7, 880, 2, 15.2, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"48 thin rails across the drawing", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(48, 0, 8, 1280, 4, 16.5, kSlider) + box(630, 390, 20, 20, ""),
       false},
      {"40 thin sliders on one line", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(40, 0, 400, 1280, 0.001, 0, kSlider) +
           box(630, 100, 20, 20, ""),
       false},
      {"immaterial squares held between two players", 1280, 800, kLevel + kImmaterial + kImmortal,
       kHeldSquares, false},
      {"immaterial mortal squares held between two players", 1280, 800,
       kLevel + kImmaterial + kMortal, kHeldSquares, false},
      {"immaterial squares held by a drawing's edges", 50, 800, kLevel + kImmaterial + kImmortal,
       box(0, 0, 10, 800, kPlayer0) + box(40, 0, 10, 800, kPlayer1) + box(22.5, 397.5, 5, 5, ""),
       false},
      {"a spawn of 4 pixels on a drawing 800 high", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + box(638, 398, 4, 4, ""), false},
      {"a spawn of 6 pixels on a drawing 1080 high", 1920, 1080, kFast + kSpray + kImmortal,
       two_players(1920, 1080) + box(957, 537, 6, 6, ""), false},
      {"the smallest squares the rules allow", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + box(640, 400, 800 * level_min_spawn, 800 * level_min_spawn, ""),
       false},
      {"the smallest squares, immortal, on the widest drawing", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + box(6397.5, 397.5, 5, 5, ""), false},
      {"the smallest squares swept from the spawn by a player", W, H, kFast + kSpray + kImmortal,
       box(W / 2 - 50, 300, 100, 100, kPlayer0) + box(W - 130, 390, 30, 20, kPlayer1) +
           box(W / 2 - 400 * level_min_spawn, 400, 800 * level_min_spawn, 800 * level_min_spawn,
               ""),
       false},
      {"a staircase of 20 floor bars in each lane", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + stairs(1280, 800) + box(630, 390, 20, 20, ""), false},
      {"a bump of 18 rectangles in each lane", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + bump(320, 800, 150) + bump(960, 800, 150) +
           box(630, 390, 20, 20, ""),
       false},
      {"32 separators on a small spot", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(32, 600, 360, 60, 60, 1, kSep) + box(630, 100, 20, 20, ""),
       false},
      {"thin separators stacked in 3 bands", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(20, 0, 150, 1280, 2, 1, kSep) +
           boxes(20, 0, 400, 1280, 2, 1, kSep) + boxes(20, 0, 650, 1280, 2, 1, kSep) +
           box(630, 300, 20, 20, ""),
       false},
      {"62 separators in a column through the spawn, squares fired up it", 1280, 800,
       kFast + kUp + kImmortal,
       two_players(1280, 800) + boxes(62, 630, 0, 20, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"62 separators in a column through the spawn, squares of 4 pixels fired up it", 1280,
       800, kFast + kUp + kImmortal,
       two_players(1280, 800) + boxes(62, 630, 0, 20, 800, 0, kSep) + box(638, 398, 4, 4, ""),
       false},
      {"60 crates on a floor twice as wide", 2560, 800, kFast + kSpray + kImmortal,
       two_players(2560, 800) + grid(60, 11, 185, 0, 200, 200, 200, 120) +
           box(1270, 10, 20, 20, ""),
       false},
      {"62 crates jammed on the widest drawing", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + grid(62, 21, 300, 0, 560, 560, 580, 120) + box(6390, 700, 20, 20, ""),
       false},
      {"62 crates side by side", 2560, 800, kFast + kSpray + kImmortal,
       two_players(2560, 800) + grid(62, 16, 256, 144, 128, 128, 128, 128) +
           box(1270, 10, 20, 20, ""),
       false},
      // Levels of a few hundred boxes, each rule passed.
      {"510 separators, one to a cell", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + sep_grid(510, 26, 130) + box(630, 390, 20, 20, ""), false},
      {"a pyramid of 66 crates of 60 px", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + pyramid(11, 310, 800, 60) + box(630, 100, 20, 20, ""), false},
      {"150 crates three cells wide over the widest drawing", W, H, kFast + kSpray + kImmortal,
       two_players(W, H) + grid(150, 50, 1300, 20, 120, 120, 200, 200) + box(6390, 2, 20, 20, ""),
       false},
      {"62 rails on a square drawing, squares jammed between them", 800, 800,
       kFast + kSpray + kImmortal,
       box(60, 340, 30, 120, kPlayer0) + box(710, 340, 30, 120, kPlayer1) +
           boxes(62, 0, 6, 800, 4, 12.7, kSlider) + box(390, 390, 20, 20, ""),
       false, false, 40, true},
      {"40 rails and a spawn of 30 pixels", 1280, 800, kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(40, 0, 8, 1280, 4, 19.8, kSlider) +
           box(625, 385, 30, 30, ""),
       false, false, 40, true},
      {"22 separators as large as the drawing among 40 rails", 1280, 800,
       kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(22, 0, 0, 1280, 800, 0, kSep) +
           boxes(40, 0, 8, 1280, 4, 19.8, kSlider) + box(630, 390, 20, 20, ""),
       true},
      // Among separators so deep the match holds 700 squares, too few to jam in 40 s.
      {"16 separators as large as the drawing among 46 rails", 1280, 800,
       kFast + kSpray + kImmortal,
       two_players(1280, 800) + boxes(16, 0, 0, 1280, 800, 0, kSep) +
           boxes(46, 0, 8, 1280, 4, 17.2, kSlider) + box(630, 390, 20, 20, ""),
       false, false, 40},
  };
}

class EachHeavyLevel : public HeavyLevels, public ::testing::WithParamInterface<int> {};

// Both players steer up and down as their controllers would, out of step with each other,
// herding what lies in their way and resting against the edges.
void steer(spaceinfo* s, int t) {
  const int period[2] = {230, 170};
  for (int i = 0; i < 2; i++)
    s->players[i]->target = cpv(0, (t + 60 * i) % period[i] < period[i] / 2 ? 1.5 : -1.5);
}

TEST_P(EachHeavyLevel, IsRefusedOrKeepsThePhysicsIndexBounded) {
  const heavy_case c = heavy_cases()[GetParam()];
  SCOPED_TRACE(c.name);
  load(c.W, c.H, c.root, c.body);
  EXPECT_EQ(refused(), c.refused);
  if (refused()) return;
  spaceinfo* s = &spaces[0];
  srandom(1);
  game_halt = false;
  vell_automaton m;
  index_load most;
  int steps = 0, window_shots = 0, quiet_windows = 0;
  long most_visits = 0;
  for (int t = 0; t < 81 + c.seconds * 80; t++) {
    steer(s, t);
    const int before = s->bullets;
    m.tick();
    window_shots += s->bullets > before;
    // From the match's first second on, every 10 s of it fires, but where the arena
    // already holds as many squares as it may.
    if (t > 80 && (t - 80) % 800 == 0) {
      quiet_windows += window_shots == 0 && s->bullets < s->max_bullets;
      window_shots = 0;
    }
    world_step(s);
    steps++;
    audio_reset();  // the hits queued, which no callback takes here
    if (t % 20) continue;
    index_load now = measure_index(s);
    most.bullet_cells = std::max(most.bullet_cells, now.bullet_cells);
    most.most_bullets = std::max(most.most_bullets, now.most_bullets);
    most.sep_visits = std::max(most.sep_visits, now.sep_visits);
    most.bullet_pairs = std::max(most.bullet_pairs, now.bullet_pairs);
    most_visits = std::max(most_visits, world_box_visits(s, LONG_MAX));
    ASSERT_LE(s->bullets, s->max_bullets);
    // A step solves the pairs the jam bound left to it, at most world_max_jam_pairs with a
    // bullet in them, and the few its own motion makes.
    ASSERT_LE(s->most_square_contacts, 2 * world_max_jam_pairs) << "step " << t;
  }
  printf("%s: boxes' visits %ld, bullets' cells %ld + pairs %ld, on a cell %d, separators met "
         "%ld, pairs in contact a step solved %d, squares removed from a jam %ld\n",
         c.name, most_visits, most.bullet_cells, most.bullet_pairs, most.most_bullets,
         most.sep_visits, s->most_contacts, s->jam_removals);
  EXPECT_EQ(steps, 81 + c.seconds * 80);
  EXPECT_EQ(quiet_windows, 0) << "10 s of the match without a shot";
  if (c.jams) {
    EXPECT_GT(s->jam_removals, 0);
  }
  EXPECT_LE(most.bullet_cells, world_max_bullet_cells);
  // A player's box that passes over the spawn sweeps the squares together, past the crowd
  // bound of the shots; their pairs stay as few as if every square's cell were crowded
  // to it.
  bool swept = false;
  for (player_info* p : s->players) {
    cpBB bb = cp53ShapeGetBB(p->connectors[0].shapes[0]);
    swept = swept || (bb.l < wallsize.x + wallsize.hw && bb.r > wallsize.x - wallsize.hw);
  }
  if (!swept) {
    EXPECT_LE(most.most_bullets, kSquaresOnACell) << "squares on the most crowded cell";
  }
  EXPECT_LE(most.bullet_pairs, kBulletPairs) << "pairs of squares on a cell";
  EXPECT_LE(most.sep_visits, kSepVisits) << "separators met by moving shapes";
  if (c.piles_on_the_spawn) {
    EXPECT_GT(match_skips.pile, 0);
    EXPECT_EQ(match_skips.contacts + match_skips.crowd, 0);
    EXPECT_EQ(s->bound_catches, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, EachHeavyLevel, ::testing::Range(0, (int)heavy_cases().size()),
                         [](const ::testing::TestParamInfo<int>& param) {
                           std::string name;
                           for (char ch : std::string(heavy_cases()[param.param].name))
                             name += isalnum((unsigned char)ch) ? ch : '_';
                           return name;
                         });

// Levels at the rules' bounds load; just past them they are refused.
TEST_F(HeavyLevels, TheIndexRulesStandAtTheirBounds) {
  struct {
    const char* name;
    double W, H;
    std::string body;
    bool loads;
  } cases[] = {
      {"a spawn a millionth of the drawing's height wide", 1280, 800,
       two_players(1280, 800) + box(630, 390, 0.0008, 0.0008, ""), true},
      {"a spawn a little narrower", 1280, 800,
       two_players(1280, 800) + box(630, 390, 0.00079, 0.00079, ""), false},
      {"a drawing 16 times as high as wide", 100, 1600,
       two_players(100, 1600) + box(45, 790, 20, 20, ""), true},
      {"a drawing a little higher", 100, 1601, two_players(100, 1601) + box(45, 790, 20, 20, ""),
       false},
      {"moving boxes covering the drawing a little less than twice", 1280, 800,
       two_players(1280, 800) + box(0, 0, 1280, 800, kSlider) + box(0, 0, 1280, 780, kSlider) +
           box(630, 390, 20, 20, ""),
       true},
      {"a little more", 1280, 800,
       two_players(1280, 800) + boxes(2, 0, 0, 1280, 800, 0, kSlider) + box(630, 390, 20, 20, ""),
       false},
      // No cell lies under more than 16: the thirds meet no cell in common.
      {"separators 16 deep, each layer in three pieces", 1280, 800,
       two_players(1280, 800) + boxes(16, 0, 0, 410, 800, 0, kSep) +
           boxes(16, 450, 0, 400, 800, 0, kSep) + boxes(16, 890, 0, 390, 800, 0, kSep) +
           box(630, 390, 20, 20, ""),
       true},
      {"separators as large as the drawing, 16 deep", 1280, 800,
       two_players(1280, 800) + boxes(16, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       true},
      {"17 deep", 1280, 800,
       two_players(1280, 800) + boxes(17, 0, 0, 1280, 800, 0, kSep) + box(630, 390, 20, 20, ""),
       false},
      {"62 separators on a small spot", 1280, 800,
       two_players(1280, 800) + boxes(62, 600, 360, 60, 60, 0, kSep) + box(630, 100, 20, 20, ""),
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.W, c.H, kFast + kSpray + kMortal, c.body);
    EXPECT_EQ(!refused(), c.loads);
  }
  // A spawn a millionth of the drawing's height wide, far from the origin, can round to
  // nothing where the game keeps it: the level is refused rather than played with the
  // spawn rectangle before it.
  load(16400, 1025, kFast + kSpray + kMortal,
       two_players(16400, 1025) + box(8190, 500, 20, 20, "") +
           box(16389.9995, 500, 1025 * level_min_spawn, 1025 * level_min_spawn, ""));
  EXPECT_TRUE(refused());
  load(16400, 1025, kFast + kSpray + kMortal,
       two_players(16400, 1025) + box(8190, 500, 20, 20, "") +
           box(10, 500, 1025 * level_min_spawn, 1025 * level_min_spawn, ""));
  EXPECT_FALSE(refused()) << "near the origin it keeps its size";
  EXPECT_GT(wallsize.hw, 0);
  EXPECT_LT(wallsize.hw, 1e-5);
}

// A level's boxes cost what the physics measures of them as drawn, whatever their count:
// boxes drawn on one another hold their pairs in contact, and large ones meet every shape
// on each of their cells, while as many drawn apart touch in a few pairs each. Each heavy
// drawing is refused with its figure; each cheap one plays as drawn.
TEST_F(HeavyLevels, TheirCostIsWhatThePhysicsMeasures) {
  const double W = 12800, H = 800;
  const std::string narrow = box(100, 340, 30, 120, kPlayer0) + box(1150, 340, 30, 120, kPlayer1);
  const std::string flat = box(100, 390, 30, 20, kPlayer0) + box(W - 130, 390, 30, 20, kPlayer1);
  const std::string spawn = box(630, 5, 20, 20, "");
  std::string extra_players, maze600, border, apart, comb, scattered, text, bricks, planks;
  for (int k = 0; k < 355; k++)
    extra_players += box(600 + k % 71 * 170, 50 + k / 71 * 150, 30, 30, kPlayer0);
  for (int k = 0; k < 600; k++) {
    double x = 140 + k % 30 * 33, y = 20 + k / 30 * 38;
    maze600 += k % 2 ? box(x, y, 4, 30, kSep) : box(x, y, 30, 4, kSep);
  }
  for (int k = 0; k < 513; k++)  // round the drawing's edge, tiles of 8 px
    border += k < 320 ? box(k / 2 * 8, k % 2 * 792, 8, 8, kSep)
                      : box((k - 320) % 2 * 1272, 8 + (k - 320) / 2 * 8, 8, 8, kSep);
  for (int k = 0; k < 100; k++) {
    double side = 20 + k % 7 * 10;
    apart += box(180 + k % 10 * 95, 40 + k / 10 * 75, side, side, kSlider);
    comb += box(200 + k * 9, 100, 4, 600, kSlider);
    planks += box(150 + k % 5 * 200, 20 + k / 5 * 38, 200, 20, kSlider);
  }
  srandom(3);
  for (int k = 0; k < 80; k++)
    scattered += box(200 + random() % 850, 20 + random() % 740, 12, 12, kSlider);
  for (int k = 0; k < 153; k++) text += box(200 + k % 51 * 16, 300 + k / 51 * 16, 16, 16, kSlider);
  for (int k = 0; k < 144; k++)
    bricks += box(200 + k % 12 * 50 + (k / 12 % 2) * 25, 200 + k / 12 * 40, 50, 40, kSlider);
  struct {
    const char* name;
    double W, H;
    std::string body;
    const char* why;  // empty: it plays
  } cases[] = {
      {"141 sliders of 120 px on one spot", 1280, 800,
       narrow + boxes(141, 600, 300, 120, 120, 0, kSlider) + spawn,
       "its players and sliders meet at least 120064 shapes on the cells they cover as drawn, "
       "over 120000"},
      {"100 sliders of 190 px on one spot of the widest drawing", W, H,
       flat + boxes(100, 6000, 300, 190, 190, 0, kSlider) + box(6390, 100, 20, 20, ""),
       "its players and sliders meet at least 120070 shapes on the cells they cover as drawn, "
       "over 120000"},
      {"355 more player boxes among 16 separators as large as the drawing", W, H,
       flat + extra_players + boxes(16, 0, 0, W, H, 0, kSep) + box(6390, 700, 20, 20, ""),
       "it holds 357 player and slider boxes, over 160"},
      {"150 more player boxes among 16 separators as large as the drawing", W, H,
       flat + grid(150, 50, 600, 50, 30, 30, 230, 190, kPlayer0) + boxes(16, 0, 0, W, H, 0, kSep) +
           box(6390, 700, 20, 20, ""),
       "its players could press on 2432 separators at once, over 1024"},
      {"two sliders nearly as large as the drawing over 16 separators", W, H,
       flat + box(0, 12, W * 0.97, H * 0.97, kSlider) +
           box(W * 0.03, 12, W * 0.97, H * 0.97, kSlider) + boxes(16, 0, 0, W, H, 0, kSep) +
           box(6390, 390, 20, 20, ""),
       "its players and sliders meet 222904 shapes on the cells they cover where the separators "
       "lie deepest, over 120000"},
      {"46 small sliders on one spot", 1280, 800,
       narrow + boxes(46, 600, 300, 10, 10, 0, kSlider) + spawn,
       "its boxes touch in 1035 pairs at a physics step, over 1024"},
      {"45 small sliders on one spot", 1280, 800,
       narrow + boxes(45, 600, 300, 10, 10, 0, kSlider) + spawn, ""},
      // Squares as high as the drawing, over separators of their size stacked: at 200 a
      // square there meets more than the bullet cap allows one, so no shot could fire.
      {"squares over 200 separators of their size", W, H,
       flat + boxes(200, 6000, 0, 800, 800, 0, kSep) + box(6000, 0, 800, 800, ""),
       "its separators lie so deep on their cells that the physics index walks more than "
       "4000000 entries to take them"},
      {"squares over 120 separators of their size", W, H,
       flat + boxes(120, 6000, 0, 800, 800, 0, kSep) + box(6000, 0, 800, 800, ""),
       "a square from the spawn rectangle meets separators 53880 times at one place, over "
       "44800"},
      {"squares over 90 separators of their size", W, H,
       flat + boxes(90, 6000, 0, 800, 800, 0, kSep) + box(6000, 0, 800, 800, ""), ""},
      {"a maze of 66 separator walls", 1280, 800,
       two_players(1280, 800) + maze() + box(630, 390, 20, 20, ""), ""},
      {"63 small sliders of 20 to 60 px", 1280, 800,
       two_players(1280, 800) + small_sliders(63) + box(630, 20, 20, 20, ""), ""},
      {"a maze of 600 separator walls", 1280, 800, narrow + maze600 + spawn, ""},
      {"a border of 513 tiles", 1280, 800,
       box(100, 340, 30, 120, kPlayer0) + box(1150, 340, 30, 120, kPlayer1) + border +
           box(630, 390, 20, 20, ""),
       ""},
      {"100 sliders of 20 to 80 px drawn apart", 1280, 800, narrow + apart + spawn, ""},
      {"a comb of 100 sliders", 1280, 800, narrow + comb + spawn, ""},
      {"80 small sliders scattered", 1280, 800, narrow + scattered + spawn, ""},
      {"a text of 153 slider squares", 1280, 800, narrow + text + spawn, ""},
      {"a pyramid of 120 crates", 1280, 800, narrow + pyramid(15, 300, 800, 40) + spawn, ""},
      {"100 planks of 200 x 20", 1280, 800, narrow + planks + box(1210, 780, 10, 10, ""), ""},
      {"a brick wall of 144 bricks of 50 x 40", 1280, 800, narrow + bricks + spawn, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char size[80];
    snprintf(size, sizeof size, "width=\"%.17g\" height=\"%.17g\" ", c.W, c.H);
    write_file("level0.svg", svg(size + kFast + kSpray + kImmortal, "<g>\n" + c.body + "</g>\n"));
    if (spaces.empty()) appendLevel(0);
    std::string why;
    level_idiom* level = load_svg("level0.svg", &spaces[0], &why);
    delete level;
    free_worlds();
    EXPECT_EQ(why, c.why);
    // A heavy drawing measures over its bound before the first step.
    if (!why.empty()) {
      EXPECT_EQ(level_measured.steps, 0);
    }
  }
}

// A level's own boxes pressed together or into separators hold more pairs in contact than
// would stop the shots: a pile of sliders drawn on one spot, and a player pushing into a
// stack of separators. Every due shot still fires, and no square leaves but by a wall.
TEST_F(HeavyLevels, ItsOwnBoxesNeverHoldAShotBackOrTakeASquare) {
  load(1280, 800, kFast + kSpray + kMortal,
       two_players(1280, 800) + boxes(45, 600, 600, 10, 10, 0, kSlider) +
           boxes(500, 1185, 250, 40, 30, 0, kSep) + box(630, 390, 20, 20, ""));
  ASSERT_FALSE(refused());
  spaceinfo* s = &spaces[0];
  srandom(1);
  game_halt = false;
  vell_automaton m;
  int most_box_pairs = 0, shots = 0;
  long scored = 0;
  for (int t = 0; t < 81 + 20 * 80; t++) {
    steer(s, t);
    const int before = s->bullets;
    m.tick();
    shots += s->bullets > before;
    const int live = s->bullets, score_before = score[0] + score[1];
    world_step(s);
    scored += score[0] + score[1] - score_before;
    audio_reset();
    most_box_pairs = std::max(most_box_pairs, s->contacts - s->square_contacts);
    ASSERT_EQ(live - s->bullets, score[0] + score[1] - score_before) << "step " << t;
  }
  EXPECT_GT(most_box_pairs, world_max_contacts);
  EXPECT_EQ(match_skips.contacts, 0);
  EXPECT_EQ(s->jam_removals, 0);
  EXPECT_EQ(s->bound_catches, 0);
  EXPECT_GT(scored, 0);
  printf("box pairs %d, shots %d, skipped for the cap %ld, pile %ld, crowd %ld\n", most_box_pairs,
         shots, match_skips.cap, match_skips.pile, match_skips.crowd);
}

// Drawings that froze the game while it loaded them: each is refused by a figure read
// before the work it stands for, so what the load builds and queries stays bounded however
// many boxes it draws. Counted in the library's own work, never in time.
TEST_F(HeavyLevels, ALoadStopsBeforeTheWorkItWouldCost) {
  const double W = 12800, H = 800;
  const std::string flat = box(100, 390, 30, 20, kPlayer0) + box(W - 130, 390, 30, 20, kPlayer1);
  const std::string narrow = box(100, 340, 30, 120, kPlayer0) + box(1150, 340, 30, 120, kPlayer1);
  struct {
    const char* name;
    double W;
    std::string body;
    const char* why;
    int most_built;  // shapes the settle built before it refused
  } cases[] = {
      {"4094 thin sliders stacked on one line", W,
       flat + boxes(4094, 0, 400, W, 0.01, 0, kSlider) + box(6390, 100, 20, 20, ""),
       "it holds 4096 player and slider boxes, over 160", 0},
      {"150 thin sliders stacked on one line", W,
       flat + boxes(150, 0, 400, W, 0.01, 0, kSlider) + box(6390, 100, 20, 20, ""),
       "its players and sliders meet at least 120014 shapes on the cells they cover as drawn, "
       "over 120000",
       20},
      {"25 player boxes on one spot over 4065 stacked separators", W,
       flat + boxes(4065, 3000, 300, 30, 30, 0, kSep) + boxes(25, 2950, 250, 20, 20, 0, kPlayer0) +
           box(6390, 100, 20, 20, ""),
       "its separators lie so deep on their cells that the physics index walks more than "
       "4000000 entries to take them",
       2002},
      {"1000 separators stacked beside the players", W,
       flat + boxes(1000, 3000, 300, 30, 30, 0, kSep) + box(6390, 100, 20, 20, ""),
       "its players could press on 2000 separators at once, over 1024", 1002},
      {"510 separators stacked on the band the squares fly along", W,
       box(100, 0, 30, 800, kPlayer0) + box(W - 130, 0, 30, 800, kPlayer1) +
           boxes(510, 5600, 370, 1600, 60, 0, kSep) + box(6397.5, 397.5, 5, 5, ""),
       "its separators lie so deep on their cells that the physics index walks more than "
       "4000000 entries to take them",
       320},
      {"4094 sliders of 12 px with 1 px gaps in one block", 1280,
       narrow + grid(4094, 90, 100, 100, 12, 12, 13, 13) + box(630, 390, 20, 20, ""),
       "it holds 4096 player and slider boxes, over 160", 0},
      {"500 sliders of 30 x 0.3 in the left player's lane", 1280,
       box(100, 400, 30, 120, kPlayer0) + box(1150, 340, 30, 120, kPlayer1) +
           boxes(500, 100, 50, 30, 0.3, 0.6, kSlider) + box(630, 390, 20, 20, ""),
       "it holds 502 player and slider boxes, over 160", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    char size[80];
    snprintf(size, sizeof size, "width=\"%.17g\" height=\"%.17g\" ", c.W, H);
    write_file("level0.svg", svg(size + kFast + kSpray + kImmortal, "<g>\n" + c.body + "</g>\n"));
    if (spaces.empty()) appendLevel(0);
    std::string why;
    delete load_svg("level0.svg", &spaces[0], &why);
    free_worlds();
    EXPECT_EQ(why, c.why);
    EXPECT_LE(level_measured.built, c.most_built);
    EXPECT_LE(level_measured.sep_entries, level_max_sep_entries + 4 * 4065);
    EXPECT_EQ(level_measured.first_contacts, 0) << "no pairs queried";
    EXPECT_EQ(level_measured.steps, 0);
  }
}

// The settle measures a world of its own, built as the one that then plays: on drawings
// the test did not choose, boxes of every kind and size strewn at random, some on one
// another, the played world's first steps give the physics' figures the settle read, to
// the last pair, and a heavy drawing's settle stops at its first figure over a bound.
TEST_F(HeavyLevels, TheSettleReadsTheFiguresOfTheWorldThatPlays) {
  std::mt19937 random_bits(7);
  auto uniform = [&](double lo, double hi) {
    return std::uniform_real_distribution<double>(lo, hi)(random_bits);
  };
  const char* const kinds[] = {kSlider, kSlider, kSep, kPlayer0};
  int played = 0, refused_heavy = 0;
  for (int n = 0; n < 40; n++) {
    SCOPED_TRACE("drawing " + std::to_string(n));
    const double W = 800 * std::pow(2, uniform(0, 4)), H = 800;
    std::string body = two_players(W, H) + box(W / 2, 390, 20, 20, "");
    const int count = (int)uniform(0, 200);
    const double x = uniform(0, W - 400), y = uniform(0, 400);  // a spot some pile on
    for (int k = 0; k < count; k++) {
      const double w = uniform(1, k % 5 ? 120 : W / 2), h = uniform(1, k % 7 ? 120 : 400);
      const bool piled = k % 3 == 0;
      body += box(piled ? std::min(x, W - w) : uniform(0, W - w),
                  piled ? std::min(y, H - h) : uniform(0, H - h), w, h, kinds[k % 4]);
    }
    char size[80];
    snprintf(size, sizeof size, "width=\"%.17g\" height=\"%.17g\" ", W, H);
    const std::string text =
        svg(size + kFast + kSpray + (n % 2 ? kImmortal : kMortal), "<g>\n" + body + "</g>\n");
    write_file("level0.svg", text);
    if (spaces.empty()) appendLevel(0);
    std::string why;
    delete load_svg("level0.svg", &spaces[0], &why);
    const level_cost settled = level_measured;
    free_worlds();
    if (!why.empty()) {
      EXPECT_TRUE(settled.visits > level_max_box_visits || settled.contacts > level_max_contacts ||
                  settled.reach_visits > level_max_box_visits ||
                  settled.reach_seps > level_max_contacts)
          << why;
      refused_heavy++;
      continue;
    }
    map_init();
    ASSERT_FALSE(refused());
    played++;
    spaceinfo* s = &spaces[0];
    level_cost again = {};
    // As many steps as the settle ran; one that ended still ran the rest in vain.
    const bool still = settled.steps < level_settle_steps && settled.work < level_settle_work;
    for (; again.steps < (still ? level_settle_steps : settled.steps); again.steps++) {
      again.visits = std::max(again.visits, world_box_visits(s, LONG_MAX));
      if (again.steps > 0) {
        world_step(s);
      } else {  // the first physics step on its own
        for (live_info* e : s->lives) e->be_alive_pre(s);
        world_substep(s);
        again.first_contacts = s->contacts;
        for (int i = 0; i < 2; i++) world_substep(s);
        for (live_info* e : s->lives) e->be_alive_post(s);
      }
      again.contacts = s->most_contacts;
    }
    again.visits = std::max(again.visits, world_box_visits(s, LONG_MAX));
    EXPECT_EQ(again.visits, settled.visits);
    EXPECT_EQ(again.first_contacts, settled.first_contacts) << "found before the first step";
    EXPECT_EQ(again.contacts, settled.contacts);
  }
  EXPECT_GT(played, 10);
  EXPECT_GT(refused_heavy, 0);
}

double speed_of(cpBody* body) {
  return cpvlength(cp53BodyGetVel(body));
}

// Whatever flings a box, an edge turns it back no faster than it came, and it stays
// within the drawing; a bullet flung out of the arena is removed.
TEST_F(HeavyLevels, AnEdgeNeverSpeedsABoxUp) {
  load(1280, 800, kMortal + "p_immaterial_bullets=\"0\" p_bullet_period_start=\"100\"",
       two_players(1280, 800) + box(600, 100, 50, 50, kSlider) + box(630, 390, 20, 20, ""));
  spaceinfo* s = &spaces[0];
  const cpRect drawing = li->level_bounds;
  cpShape* slider = shapes_of(s, CT_SLIDER)[0];
  cpShape* player = s->players[0]->connectors[0].shapes[0];
  for (double speed : {1e3, 1e9, 1e15}) {
    for (cpShape* shape : {slider, player}) {
      SCOPED_TRACE(std::to_string(speed) + (shape == player ? " player" : " slider"));
      cpBody* body = cp53ShapeGetBody(shape);
      cp53BodySetVel(body, cpvmult(cpvnormalize(cpv(2, 1)), speed));
      block_info* b = make_block(s, li, wallsize, cpv(-speed, 0.5 * speed), 0, 0xFFFFFFFF);
      cpShape* bullet = b->connectors[0].shapes[0];
      double fastest = 0;
      for (int i = 0; i < 200; i++) {
        world_step(s);
        audio_reset();
        fastest = std::max(fastest, speed_of(body));
        cpBB bb = cp53ShapeGetBB(shape);
        ASSERT_TRUE(bb.l >= drawing.x - drawing.hw - 1e-9 && bb.r <= drawing.x + drawing.hw + 1e-9 &&
                    bb.b >= drawing.y - drawing.hh - 1e-9 && bb.t <= drawing.y + drawing.hh + 1e-9)
            << "step " << i;
      }
      EXPECT_LE(fastest, speed);
      std::vector<cpShape*> left = shapes_of(s, CT_BULLET);
      EXPECT_TRUE(std::find(left.begin(), left.end(), bullet) == left.end()) << "still there";
      EXPECT_EQ(s->bullets, 0);
      cp53BodySetVel(body, cpvzero);
    }
  }
}

// A box as tall (or as wide) as the drawing has no room: every step meets an edge. With
// its key held for two minutes of play it never moves faster than the player steers.
TEST_F(HeavyLevels, ABoxWithNoRoomStaysAsSlowAsItsTarget) {
  const double steer = 1.5;  // world units a second, as the controller steers
  struct {
    const char* name;
    std::string player0;
  } cases[] = {
      {"as tall as the drawing", box(100, 0, 30, 800, kPlayer0)},
      {"as wide as the drawing", box(0, 400, 1280, 30, kPlayer0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    load(1280, 800, kMortal + "p_bullet_period_start=\"100\"",
         c.player0 + box(1150, 340, 30, 120, kPlayer1) + box(630, 390, 20, 20, ""));
    ASSERT_FALSE(refused());
    spaceinfo* s = &spaces[0];
    cpBody* body = s->players[0]->connectors[0].body;
    double fastest = 0;
    for (int i = 0; i < 120 * ticks_per_second; i++) {
      s->players[0]->target = cpv(0, steer);  // as its controller sets it while a key is held
      world_step(s);
      audio_reset();
      fastest = std::max(fastest, speed_of(body));
    }
    EXPECT_LE(fastest, steer);
  }
}

}  // namespace
