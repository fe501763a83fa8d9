// Level files (SVG drawings), the level settings and parameters, and the level builder.
#ifndef VELL_LEVEL_H
#define VELL_LEVEL_H

#include <float.h>

#include <string>
#include <vector>

#include "game/world.h"
#include "render/rect.h"

// Settings of one level; a file names none of them, the loader sets a few.
struct level_idiom {
  std::string name;
  double zoom = 0.5;
  double wall_thickness = 0.2;
  double force_gain = 0.2;
  int follow_axes = 3;  // bits: 1 x, 2 y
  int clamp_axes = 3;
  int edge_axes = 0;
  double drift = 0.0;
  double wall_elasticity = 1.0;
  double body_elasticity = 1.0;
  double wall_friction = 0.0;
  double body_friction = 0.0;
  cpRect view_rect = {0, 0, 0, 0};
  cpRect follow_rect = {0, 0, 0, 0};
  cpRect level_bounds = {0, 0, 0, 0};  // the drawing's area in world units
};

extern level_idiom* li;  // the current level's settings

// Level parameters: a level file's root attributes "p_..." overwrite them, and what a
// file does not give carries over from the level before. Angles in radians (pi units in
// the file), durations in seconds.
extern double aim_period_factor[2];
extern double aim_period_phase[2];
extern double aim_period_swing;
extern double aim_period_offset;
extern double bullet_period_curve;
extern double bullet_period_maxout;
extern double bullet_period_end;
extern double bullet_period_start;
extern int immortal_bullets;
extern int immaterial_bullets;
extern double match_length;
extern int random_spray;

// Limits of the level parameters (see load_svg): the longest duration in seconds, the
// longest aim clock t (a quarter of it), and the bound on each term of the aim angle.
const double level_max_seconds = 86400;
const double aim_max_time = level_max_seconds / 4;
const double aim_term_limit = DBL_MAX / 4;
// The most player, slider and separator rectangles a level may hold, and how many times
// as wide as high, or as high as wide, its drawing may be. The count, of every one read
// (those that build no box among them), bounds the memory of reading a level, far above
// what a level needs; what its boxes cost to build and at a step is read from the physics
// before that work is done (see load_svg).
const int level_max_boxes = 4096;
const double level_max_ratio = 16;
// The most moving boxes (players and sliders) a level may build. Each costs every frame
// whatever it does: its integration and its cells in the broad phase at three physics
// steps, and its quad drawn; herded into a pile, or with squares jammed among them, their
// pairs too. Measured in play, herded by the players with squares among them, against
// the first arena with as many squares: 250 sliders took its frame 1.05 to 1.29 times,
// past the goal of 1.25 on a busy machine; 158 took it 1.12 to 1.25. Every drawing of a
// hundred and fifty boxes or so plays.
const int level_max_moving = 160;
// A level's boxes are built as drawn, with the walls and no squares, in a world of their
// own and left to settle for up to this many game steps (three physics steps each) with
// nobody steering; the physics' own figures at each of those steps are the level's cost.
// The settle ends sooner once a step moves nothing, for every step after it would be the
// same, or once its steps have done the work of level_settle_work.
const int level_settle_steps = 20;
// The most the broad phase may visit for the players and sliders at a physics step (see
// world_box_visits): each moving box covers cells of the index, and meets every shape in
// the bin of each cell, separators among them, at every step. Measured, a visit costs a
// game step about 0.03 us, so the bound keeps the boxes' own broad phase near 3 ms of it.
// It holds for the boxes as drawn, counted before each one enters the index, and wherever
// they may go, over the separators.
const long level_max_box_visits = 120000;
// The most entries the static index may walk to take the separators, one after another:
// each entering shape walks the bin of every cell it covers, so separators stacked on the
// same cells cost the square of their number. Read before each one enters. Measured, an
// entry walked costs about 3.4 ns, and the settle reads each one before the index takes
// it: 4 million keep the separators' part of the level rules under 30 ms.
const long level_max_sep_entries = 4000000;
// The most pairs of shapes in contact the solver may solve at a physics step of a level
// without squares, and the most separators its players may press on at once wherever
// they go: what the solver works through many times a step.
const int level_max_contacts = world_max_contacts;
// What a settle's steps may do, in broad-phase visits: a pair in contact costs a game step
// about as much as level_pair_visits visits (measured: 2.4 to 3.6 us against 0.03 us), and a step
// at both bounds costs about 7 ms. The settle stops after as much as 6 such steps, so that
// with the separators' index at its bound the level rules take under 100 ms.
const long level_pair_visits = 120;
const long level_settle_work = 6 * (level_max_box_visits + level_pair_visits * level_max_contacts);
// How many times over the moving boxes may cover the drawing, their areas summed: boxes
// with no room to lie apart stay jammed on one another for good, each pair a contact the
// physics solves again at every step, with the bullets squeezed in among them.
const double level_max_cover = 2;
// How deep the separators may lie over the drawing, on average over its cells: they never
// move, but every moving shape, bullets included, is tested against each separator on
// each cell it visits, at every step, and moving shapes go all over the drawing. So a
// shape drawn as a stack of overlapping separators costs little where it covers a small
// part of the drawing, while 17 separators as large as the drawing are too many.
const double level_max_sep_depth = 16;
// The narrowest spawn rectangle, as a fraction of the drawing's height, so that a bullet
// stays a square the physics can measure wherever it is. How many bullets crowd on a
// cell is bounded when they are made (world_spawn_crowded), whatever their size.
const double level_min_spawn = 1e-6;
// How far, as a fraction of the drawing's width or height, a rectangle may pass an edge
// and still lie within it: the rounding of a sum such as x + width.
const double level_edge_give = 1e-9;

// The cells of the physics index that the separators meet, each counted once for each
// separator on it, over the cells of the drawing: how deep they lie on an average cell.
double level_sep_depth(const std::vector<cpRect>& seps, const cpRect& drawing);

extern cpRect wallsize;  // the bullet spawn rectangle, world units

// What the physics measured of the last level the rules weighed, each figure counted only
// so far past its bound: the entries the static index walked to take the separators, the
// broad phase's visits for its moving boxes as drawn (at entry, then at each settle step),
// the most they could meet of the separators' entries wherever they go and the most
// separators its players could press on at once, the pairs in contact found before the
// first step and the most any step solved, the shapes built and the game steps run before
// a figure passed its bound or the settle ended.
struct level_cost {
  long sep_entries;
  long visits;
  long reach_visits;
  long reach_seps;
  int first_contacts;
  int contacts;
  int built;
  int steps;
  long work;
};
extern level_cost level_measured;

// Reads the level at path into world s and returns its new settings, or null when the
// file cannot be read or is no usable level: no "svg" root of finite, positive width and
// height, or one more than level_max_ratio times as wide as high or as high as wide, a
// rectangle value that is not a number, a box or the spawn rectangle beyond the drawing
// however far, not both players and a spawn rectangle of positive size, a spawn
// rectangle wider than the drawing is high, narrower than level_min_spawn of it or whose
// width rounds to nothing where the game keeps it (the last spawn rectangle is the one
// that counts), more than level_max_boxes player, slider and separator rectangles, more
// than level_max_moving moving boxes, moving boxes that cover the drawing more than
// level_max_cover times over, separators whose level_sep_depth passes
// level_max_sep_depth, separators that take the index more than level_max_sep_entries
// entries to build, a square from the spawn that would meet separators more than
// world_max_sep_meets times at one place (no shot could fire), or boxes that the physics
// measures over level_max_box_visits or level_max_contacts as drawn, wherever they may go
// among the separators, or while they settle (level_measured holds the figures; then
// nothing of it has been applied, and *why, when given, says why in a
// phrase for the level's author; it is empty for a file that is absent). A player
// rectangle's number is 0 when absent, else the player it names as an integer, if any. A
// rectangle that lacks a value, has no positive size or rounds to nothing where the game
// keeps it builds no box, nor does one of a player number the match has no player for:
// it weighs in no rule but the count of rectangles, and a player left with no box is
// refused naming its rectangle. A parameter beyond what the match can carry is ignored:
// an integer one that is not an int, a duration that is not positive or longer than
// level_max_seconds, a curve not above 0, an aim factor, phase, swing or offset whose
// term of the aim angle could pass aim_term_limit.
level_idiom* load_svg(std::string path, spaceinfo* s, std::string* why = nullptr);

// Builds the level of game_mode afresh: the world, li, walls and the two controllers.
// A level file in the working directory takes precedence over the built-in one.
void map_init();

#endif
