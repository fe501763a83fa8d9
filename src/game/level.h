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
// as wide as high, or as high as wide, its drawing may be. The cost rules below bound a
// step's work; the count bounds only the building of the shapes, the pairs the physics
// makes as it adds them, and their memory.
const int level_max_boxes = 512;
const double level_max_ratio = 16;
// The most cells (world_cell) the moving boxes (players and sliders) may cover, piled on
// one another as tightly as they can be: level_pile_cells, which counts a cell once for
// each box on it, and once more for each pair of boxes that share it, as the physics
// index does at every step. Players can herd boxes together, so the pile is reckoned
// wherever the boxes are drawn.
const double level_max_pile_cells = 90000;
// Two moving boxes pressed together overlap by up to the physics' collision slop before
// it pushes them apart, and a little more where a player presses on: twice the slop.
// Boxes at least a cell wider and higher than that (solid boxes) so cannot lie on one
// another, and only a few of them can meet any one cell; thinner ones can pile wholly.
const double level_box_overlap = 2 * world_slop;
const double level_solid_cells = level_box_overlap / world_cell + 1;
// The most pairs of moving boxes that may touch at once, counted as the pile is with each
// box as one cell: the physics solves every touching pair at every step, some hundred
// times the work of a cell in its index, so small boxes piled by the hundred are too many
// though their cells are few.
const double level_max_box_pairs = 2500;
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

// The cells the moving boxes r (world units) cover, counted as the physics index meets
// them when they are piled as tightly as they can be. Thin boxes can lie wholly on one
// another: sorted from the largest, the first one's cells count once, the second's twice,
// and so on, since a box on a pile of k others meets each of them in each cell it shares
// with them; each also meets the few solid boxes that can reach its cells. Solid boxes lie
// side by side, so each of their cells meets only those few (level_solid_per_cell).
// Where that comes to more than all the boxes piled on one spot, sorted as thin ones
// are, the pile is that. drawing: the drawing's area in world units.
double level_pile_cells(const std::vector<cpRect>& boxes, const cpRect& drawing);
// The pairs of the moving boxes r that can touch at once, piled as for level_pile_cells.
double level_box_pairs(const std::vector<cpRect>& boxes, const cpRect& drawing);
// The most solid boxes whose shapes can meet one cell, for boxes whose narrower sides are
// `sides` (world units), when they are jammed into a drawing that all the moving boxes
// cover `cover` times over; 0 without any.
double level_solid_per_cell(std::vector<double> sides, double cover);
// The cells of the physics index that the separators meet, each counted once for each
// separator on it, over the cells of the drawing: how deep they lie on an average cell.
double level_sep_depth(const std::vector<cpRect>& seps, const cpRect& drawing);

extern cpRect wallsize;  // the bullet spawn rectangle, world units

// Reads the level at path into world s and returns its new settings, or null when the
// file cannot be read or is no usable level: no "svg" root of positive size, or one more
// than level_max_ratio times as wide as high or as high as wide, or not both players and
// a spawn rectangle of finite, positive size, a box or the spawn rectangle beyond the
// drawing, a spawn rectangle wider than the drawing is high, narrower than
// level_min_spawn of it or whose width rounds to nothing where the game keeps it (the
// last spawn rectangle is the one that counts), more than level_max_boxes boxes, moving
// boxes whose level_pile_cells pass level_max_pile_cells, whose level_box_pairs pass
// level_max_box_pairs or that cover the drawing more than level_max_cover times over, or separators whose level_sep_depth passes
// level_max_sep_depth (then nothing of it has been applied, and *why, when given, says
// why in a phrase for the level's author; it is empty for a file that is absent). A
// player rectangle's number is 0 when absent, else the player it names as an integer,
// if any. A parameter beyond what the match can carry is ignored: an integer one that is
// not an int, a duration that is not positive or longer than level_max_seconds, a curve
// not above 0, an aim factor, phase, swing or offset whose term of the aim angle could
// pass aim_term_limit.
level_idiom* load_svg(std::string path, spaceinfo* s, std::string* why = nullptr);

// Builds the level of game_mode afresh: the world, li, walls and the two controllers.
// A level file in the working directory takes precedence over the built-in one.
void map_init();

#endif
