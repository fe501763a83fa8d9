#include "game/level.h"

#include <math.h>
#include <stdio.h>
#include <tinyxml.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "display/display.h"
#include "game/controls.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "shell/xmlfile.h"
#include "text/bombbox.h"

level_idiom* li = new level_idiom;

double aim_period_factor[2] = {1.0, 1.0};
double aim_period_phase[2] = {0, 0};
double aim_period_swing = M_PI / 8;
double aim_period_offset = 13 * M_PI / 16;
double bullet_period_curve = 2.0;
double bullet_period_maxout = 30.0;
double bullet_period_end = 0.1;
double bullet_period_start = 2.0;
int immortal_bullets = 0;
int immaterial_bullets = 0;
double match_length = 40.0;
int random_spray = 1;

cpRect wallsize = {0, 0, 0, 0};

namespace {
enum param_unit { PLAIN, PI_UNITS, SECONDS };

struct level_param {
  const char* name;
  double* real;  // or null for an integer parameter
  int* integer;
  param_unit unit;
};

const level_param level_params[] = {
    {"p_aim_period_factor_left", &aim_period_factor[0], nullptr, PLAIN},
    {"p_aim_period_factor_right", &aim_period_factor[1], nullptr, PLAIN},
    {"p_aim_period_phase_left", &aim_period_phase[0], nullptr, PI_UNITS},
    {"p_aim_period_phase_right", &aim_period_phase[1], nullptr, PI_UNITS},
    {"p_aim_period_swing", &aim_period_swing, nullptr, PI_UNITS},
    {"p_aim_period_offset", &aim_period_offset, nullptr, PI_UNITS},
    {"p_bullet_period_curve", &bullet_period_curve, nullptr, PLAIN},
    {"p_bullet_period_maxout", &bullet_period_maxout, nullptr, SECONDS},
    {"p_bullet_period_end", &bullet_period_end, nullptr, SECONDS},
    {"p_bullet_period_start", &bullet_period_start, nullptr, SECONDS},
    {"p_immortal_bullets", nullptr, &immortal_bullets, PLAIN},
    {"p_immaterial_bullets", nullptr, &immaterial_bullets, PLAIN},
    {"p_match_length", &match_length, nullptr, SECONDS},
    {"p_random_spray", nullptr, &random_spray, PLAIN},
};

// What the match does with each value must stay finite and inside its ints: a value
// beyond these limits, or not a finite number, is ignored and the current one stays.
// Durations become tick counts and shot times (a day of ticks leaves room to spare); the
// curve is a power of a number in [0, 1], so it must be positive for the interval to
// stay between the end and the start period; the aim angle is
// sin(2 pi t factor + phase) * swing + offset, with t at most a quarter of the longest
// match in seconds, and each of its terms kept under a quarter of the largest double.
static bool carried(const level_param& p, double v) {
  if (!std::isfinite(v)) return false;
  if (p.unit == SECONDS) return v > 0 && v <= level_max_seconds;
  if (p.real == &bullet_period_curve) return v > 0;
  if (p.real == &aim_period_factor[0] || p.real == &aim_period_factor[1])
    return fabs(2 * M_PI * aim_max_time * v) <= aim_term_limit;
  return fabs(v) <= aim_term_limit;  // phases, swing and offset, in radians
}

void read_params(const TiXmlElement* root) {
  for (const level_param& p : level_params) {
    if (p.integer) {
      int v;
      if (root->QueryIntAttribute(p.name, &v) == TIXML_SUCCESS) *p.integer = v;
      continue;
    }
    double v;
    if (root->QueryDoubleAttribute(p.name, &v) != TIXML_SUCCESS) continue;
    if (p.unit == PI_UNITS) v *= M_PI;
    if (carried(p, v)) *p.real = v;
  }
}

bool finite_positive(double v) {
  return std::isfinite(v) && v > 0;
}

// A rectangle of the drawing, in its own units (y down). False when it lacks one of
// the four values or has an unusable size; such a rectangle is skipped.
bool read_rect(const TiXmlElement* e, double* x, double* y, double* w, double* h) {
  return e->QueryDoubleAttribute("x", x) == TIXML_SUCCESS &&
         e->QueryDoubleAttribute("y", y) == TIXML_SUCCESS &&
         e->QueryDoubleAttribute("width", w) == TIXML_SUCCESS &&
         e->QueryDoubleAttribute("height", h) == TIXML_SUCCESS && std::isfinite(*x) &&
         std::isfinite(*y) && finite_positive(*w) && finite_positive(*h);
}

std::string kind_of(const TiXmlElement* e) {
  const char* kind = e->Attribute("kind");
  return kind ? kind : "";
}

int player_of(const TiXmlElement* e) {
  int n = 0;
  e->QueryIntAttribute("player", &n);
  return n;
}

bool is_box(const std::string& kind) {
  return kind == "player" || kind == "slider" || kind == "sep";
}

// A rectangle in world units that the physics can take: finite, and not shrunk to
// nothing by the rounding of its bounds.
bool placeable(const cpRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && finite_positive(r.hw) &&
         finite_positive(r.hh);
}

// The rectangles that count, in world units (y up, 2 / H to the unit), as the game keeps
// them: those of the root's groups, one level deep. A box whose edges overflow on the
// way, or whose size rounds to nothing, is skipped too; a spawn rectangle is passed on
// as it is kept, for the rules to judge.
template <class F>
void each_rect(const TiXmlElement* root, double H, F f) {
  const double scale = 2 / H;
  for (const TiXmlElement* g = root->FirstChildElement("g"); g; g = g->NextSiblingElement("g"))
    for (const TiXmlElement* e = g->FirstChildElement("rect"); e;
         e = e->NextSiblingElement("rect")) {
      double x, y, w, h;
      if (!read_rect(e, &x, &y, &w, &h)) continue;
      cpRect r = cpbounds(cpv(x, H - y), cpv(x + w, H - y - h)).scale(cpv(scale, scale));
      if (placeable(r) || !is_box(kind_of(e))) f(e, r);
    }
}

// The arena, view and zoom of a level whose drawing is `ratio` times as wide as high.
// Both axes map 2 / H, so the boxes keep their places inside the walls on any window;
// a drawing wider than the window is zoomed out until it fits.
void fit_view(level_idiom* level, double ratio) {
  level->level_bounds = cpbounds(cpv(0, 0), cpv(2 * ratio, 2));
  level->view_rect = {0, 0, 1 / aspect, 1};
  level->follow_rect = level->view_rect.inset(0.4);
  level->follow_axes = 0;
  level->clamp_axes = 0;
  double fit = (1 / aspect) / ratio;
  level->zoom = fit < 1 - 1e-9 ? fit : 1.0;
}

// The moving boxes' areas summed, over the drawing's.
double level_cover(const std::vector<cpRect>& boxes, const cpRect& drawing) {
  double cover = 0;
  for (const cpRect& r : boxes) cover += r.hw * r.hh / (drawing.hw * drawing.hh);
  return cover;
}

bool solid(const cpRect& r) {
  return 2 * r.hw >= level_solid_side && 2 * r.hh >= level_solid_side;
}
}  // namespace

level_idiom* load_svg(std::string path, spaceinfo* s) {
  TiXmlDocument doc;
  if (!xml_load_file(&doc, path.c_str())) return nullptr;
  TiXmlNode* first = doc.FirstChild("svg");
  const TiXmlElement* root = first ? first->ToElement() : nullptr;
  if (!root) return nullptr;
  double W = 0, H = 0;
  root->QueryDoubleAttribute("width", &W);
  root->QueryDoubleAttribute("height", &H);
  if (!finite_positive(W) || !finite_positive(H)) return nullptr;

  // Checked before anything is applied, so a refused file changes nothing. Without a
  // spawn rectangle every bullet would be made from whatever one came before.
  // The physics pairs up boxes that overlap, each with each, so a pile of a few
  // thousand in one place would take minutes to build and seconds a step: the boxes are
  // counted too.
  // Units, a viewBox and transforms are not read: a drawing that relies on them puts
  // its boxes outside the arena, which leaves an empty field. The physics indexes
  // shapes in square cells (world_cell) and visits every cell a moving shape covers,
  // and every shape that shares it, at every step: boxes stay within the drawing, the
  // drawing at most level_max_ratio times as wide as high or as high as wide, a bullet
  // (a square as wide as the spawn rectangle) no taller than the arena, the moving boxes'
  // cells are bounded as if they were piled as tightly as they can be
  // (level_max_pile_cells), they have room to lie apart (level_max_cover), and the
  // separators, which stay where they are drawn, lie few deep over the drawing as a
  // whole (level_max_sep_depth).
  // Sums such as x + w are rounded, so a box written flush with an edge may come out a few
  // ulps beyond it: the edges give a little, in proportion to the drawing's size.
  const double give_w = W * level_edge_give, give_h = H * level_edge_give;
  bool has_player[2] = {false, false}, has_spawn = false, inside = true, spawn_fits = true;
  size_t boxes = 0;
  std::vector<cpRect> moving, seps;
  each_rect(root, H, [&](const TiXmlElement* e, cpRect r) {
    std::string kind = kind_of(e);
    int n = player_of(e);
    double x, y, w, h;
    read_rect(e, &x, &y, &w, &h);
    bool in_drawing = x >= -give_w && y >= -give_h && x + w <= W + give_w && y + h <= H + give_h;
    if (kind == "player" && (n == 0 || n == 1)) has_player[n] = true;
    if (is_box(kind)) {
      boxes++;
      (kind == "sep" ? seps : moving).push_back(r);
      inside = inside && in_drawing;
    } else {
      has_spawn = true;  // the last one is the spawn
      // As the game keeps it: a spawn whose size rounds to nothing makes no squares.
      spawn_fits = in_drawing && w <= H + give_h && w >= H * level_min_spawn && placeable(r);
    }
  });
  if (!has_player[0] || !has_player[1] || !has_spawn || !inside || !spawn_fits ||
      boxes > (size_t)level_max_boxes || W / H > level_max_ratio || H / W > level_max_ratio)
    return nullptr;
  const cpRect drawing = {W / H, 1, W / H, 1};
  if (!(level_pile_cells(moving, drawing) <= level_max_pile_cells) ||
      !(level_cover(moving, drawing) <= level_max_cover) ||
      !(level_sep_depth(seps, drawing) <= level_max_sep_depth))
    return nullptr;

  level_idiom* level = new level_idiom;
  fit_view(level, W / H);
  if (!placeable(level->level_bounds)) {  // proportions too extreme for the arena
    delete level;
    return nullptr;
  }
  level->name = path;
  read_params(root);
  each_rect(root, H, [&](const TiXmlElement* e, cpRect r) {
    std::string kind = kind_of(e);
    if (kind == "player") {
      int n = player_of(e);
      if (n == 0 || n == 1) s->players[n] = make_player(s, level, r, playerColor[0]);
    } else if (kind == "slider") {
      make_slider(s, level, r, 0xFFAAAAAA);
    } else if (kind == "sep") {
      make_sep(s, level, r, 0xFFFFFFFF);
    } else {
      wallsize = r;
    }
  });
  return level;
}

double level_solid_per_cell(std::vector<double> sides, double cover) {
  // Shrunk by half the overlap on each side, solid boxes lie apart, each at least
  // d = side - level_box_overlap across, and each meeting a cell grown by that half on
  // every side: within a square of c + overlap + 2 d around the cell each keeps a d x d
  // corner of its own, so at most (2 + (c + overlap) / d)^2 of those so wide fit, beside
  // however many narrower ones there are. Boxes jammed with no room to lie apart overlap
  // deeper, about as many more as they cover the drawing.
  std::sort(sides.begin(), sides.end());
  double most = (double)sides.size();
  for (size_t k = 0; k < sides.size(); k++) {
    const double d = sides[k] - level_box_overlap;
    most = std::min(most, k + floor(pow(2 + (world_cell + level_box_overlap) / d, 2)) +
                              ceil(cover));
  }
  return most;
}

double level_pile_cells(const std::vector<cpRect>& boxes, const cpRect& drawing) {
  std::vector<double> all, thin, sides;
  double solid_cells = 0;
  for (const cpRect& r : boxes) {
    double cells = world_cells(r.hw, r.hh);
    all.push_back(cells);
    if (!solid(r)) {
      thin.push_back(cells);
      continue;
    }
    solid_cells += cells;
    sides.push_back(2 * std::min(r.hw, r.hh));
  }
  const double per_cell = level_solid_per_cell(sides, level_cover(boxes, drawing));
  double apart = solid_cells * (1 + (per_cell - 1) / 2);  // each pair once
  std::sort(thin.begin(), thin.end(), std::greater<double>());
  for (size_t i = 0; i < thin.size(); i++) apart += thin[i] * (i + 1 + per_cell);
  // Where the solid boxes are few and small, all of them piled on one spot is the
  // tighter bound.
  std::sort(all.begin(), all.end(), std::greater<double>());
  double piled = 0;
  for (size_t i = 0; i < all.size(); i++) piled += all[i] * (i + 1);
  return std::min(apart, piled);
}

namespace {
// The cells of the index that r meets, where they lie on the cells that d meets.
double cells_within(const cpRect& r, const cpRect& d) {
  auto cell = [](double v) { return (long)floor(v / world_cell); };
  long l = std::max(cell(r.x - r.hw), cell(d.x - d.hw));
  long h = std::min(cell(r.x + r.hw), cell(d.x + d.hw));
  long b = std::max(cell(r.y - r.hh), cell(d.y - d.hh));
  long t = std::min(cell(r.y + r.hh), cell(d.y + d.hh));
  return h < l || t < b ? 0 : (double)(h - l + 1) * (double)(t - b + 1);
}
}  // namespace

double level_sep_depth(const std::vector<cpRect>& seps, const cpRect& drawing) {
  // Counted cell by cell as the index enters them, so that separators no more than 16 deep
  // on any cell always pass.
  double cells = 0;
  for (const cpRect& r : seps) cells += cells_within(r, drawing);
  return cells / cells_within(drawing, drawing);
}

static void build_walls(spaceinfo& w) {
  const double t = li->wall_thickness;
  cpRect R = li->level_bounds.inset_fixed(-0.5 * t);
  // Mortal bullets must be wholly outside the drawing before they score.
  if (!immortal_bullets) R.hw += 2 * wallsize.hw;
  for (int i = 0; i < 4; i++) {
    cpRect side = cpbounds(R.vert(i), R.vert((i + 1) & 3)).inset_fixed(-0.5 * t);
    cpVect corners[4];
    side.fill(corners);
    cpShape* shape = cp53PolyShapeNew(w.static_body, 4, corners, cpvzero);
    cp53ShapeSetElasticity(shape, li->wall_elasticity);
    cp53ShapeSetFriction(shape, li->wall_friction);
    cp53ShapeSetCollisionType(shape, CT_WALL);
    cp53ShapeSetLayers(shape, 1);
    cp53ShapeSetGroup(shape, 1);
    cp53SpaceAddStaticShape(w.space, shape);
    if (i == 0) scoreBlocks[0] = shape;
    if (i == 2) scoreBlocks[1] = shape;
  }
  const cpRect outer = R.inset_fixed(-0.5 * t);  // the walls' outer faces
  // Where the side walls stand beyond the drawing, a separator fills the gap, from the
  // drawing's edge to the wall's outer face: it stops players, which so stay in view,
  // and lets bullets through to score.
  if (!immortal_bullets) {
    const cpRect& d = li->level_bounds;
    const double gap = d.x - d.hw - (outer.x - outer.hw);
    for (int side = -1; side <= 1; side += 2)
      make_sep(&w, li, cpRect{d.x + side * (d.hw + gap / 2), outer.y, gap / 2, outer.hh},
               0xFFFFFFFF);
  }
  // A bullet a bullet's side beyond the walls' outer faces has passed through a wall
  // (immaterial bullets do) and flies on for ever.
  w.bullet_bounds = R.inset_fixed(-0.5 * (t + 2 * wallsize.hw));
  w.box_net = outer;
  w.box_bounds = li->level_bounds;
  w.max_bullets = world_bullet_cap(wallsize);
}

void map_init() {
  // Controllers left from the last level steer entities that are about to be freed.
  player_handler::end_all();
  free_worlds();
  appendLevel(0);

  char name[32];
  snprintf(name, sizeof name, "level%d.svg", game_mode);
  delete li;
  li = load_svg(name, &spaces[0]);
  if (!li) {
    char path[resource_path_bytes];
    liveInternalPath(path, name, 0, 0);
    if (path[0]) li = load_svg(path, &spaces[0]);
  }
  if (!li) FileBombBox(name);  // neither copy is a level: nothing to play

  for (spaceinfo& w : spaces) w.setup_collisions();
  for (spaceinfo& w : spaces) build_walls(w);

  for (int i = 0; i < 2; i++) {
    player_handler* h = new player_handler(spaces[0].players[i], 0, DEVICE_KEYBOARD, i);
    h->controls = defaults[i];
    h->camera = cpvadd(h->camera, cpv(li->level_bounds.x, li->level_bounds.y));
    h->zoom = li->zoom;
    h->push();
  }
  di->render_to_texture = false;  // play draws the arena directly
}
