#include "game/level.h"

#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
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
#include "shell/say.h"
#include "shell/shell.h"
#include "shell/xmlfile.h"
#include "text/bombbox.h"

level_idiom* li = new level_idiom;

// How far the broad phase's visits and the pairs in contact are counted past their bounds,
// for the refusal's figure.
static const long level_counted_visits = 8 * level_max_box_visits;
static const int level_counted_contacts = 8 * level_max_contacts;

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
level_cost level_measured = {};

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

// An integer attribute as the C library's "%d" reads it (blanks, a sign, then digits,
// up to the first other character), but false when it holds no digit or its value does
// not fit an int, where "%d" itself has no defined result.
bool read_int(const TiXmlElement* e, const char* name, int* v) {
  const char* text = e->Attribute(name);
  if (!text) return false;
  char* end;
  errno = 0;
  long n = strtol(text, &end, 10);
  if (end == text || errno == ERANGE || n < INT_MIN || n > INT_MAX) return false;
  *v = (int)n;
  return true;
}

// A parameter's value as read, applied when the level is built.
struct param_value {
  const level_param* p;
  double v;
};

void read_params(const TiXmlElement* root, std::vector<param_value>* out) {
  for (const level_param& p : level_params) {
    if (p.integer) {
      int v;
      if (read_int(root, p.name, &v)) out->push_back({&p, (double)v});
      continue;
    }
    double v;
    if (root->QueryDoubleAttribute(p.name, &v) != TIXML_SUCCESS) continue;
    if (p.unit == PI_UNITS) v *= M_PI;
    if (carried(p, v)) out->push_back({&p, v});
  }
}

bool finite_positive(double v) {
  return std::isfinite(v) && v > 0;
}

enum rect_kind { KIND_PLAYER, KIND_SLIDER, KIND_SEP, KIND_SPAWN };

const char* const kind_names[] = {"player", "slider", "separator", "spawn rectangle"};

// Why the game builds no box of a rectangle read: it lacks one of its four values, it
// has no positive size, or its size rounds to nothing where the game keeps it.
enum rect_fate { BUILT, NO_VALUE, NO_SIZE, ROUNDS_TO_NOTHING };

// A rectangle of the drawing: its own units (y down) for the rules that speak in them,
// not a number where absent, and its world rectangle as the game keeps it.
struct drawn_rect {
  rect_kind kind;
  int player;  // of a player rectangle: 0, 1, or -1 for none
  double x, y, w, h;
  cpRect r;
  rect_fate fate;
  const char* absent;  // of NO_VALUE: the first value it lacks
};

// A level file as read, before any rule judges it.
struct level_drawing {
  double W = 0, H = 0;
  std::vector<drawn_rect> drawn;  // every rectangle read, in the file's order
  std::vector<drawn_rect> rects;  // those the game builds, and the spawn rectangles
  std::vector<param_value> params;
};

enum number_read { NUMBER_ABSENT, NOT_A_NUMBER, A_NUMBER };

// A number attribute as the C library reads it, infinities and overflows included; text
// it does not read as a number, and "nan", are none.
number_read read_number(const TiXmlElement* e, const char* name, double* v) {
  const int got = e->QueryDoubleAttribute(name, v);
  if (got == TIXML_NO_ATTRIBUTE) return NUMBER_ABSENT;
  return got == TIXML_SUCCESS && !std::isnan(*v) ? A_NUMBER : NOT_A_NUMBER;
}

// A rectangle named by its subject ("a slider") and its place, where it has one.
std::string rect_named(const drawn_rect& b, const char* subject) {
  std::string name = subject;
  if (!std::isnan(b.x) && !std::isnan(b.y)) name += say(" at x %g, y %g", b.x, b.y);
  return name;
}

// What a rectangle lacks, after its name: its first absent value, or a size it has no
// box of.
std::string rect_fault(const drawn_rect& b, const char* subject) {
  const std::string name = rect_named(b, subject);
  if (b.fate == NO_VALUE) return name + " has no " + b.absent;
  const std::string size = say(" is %g x %g", b.w, b.h);
  if (b.fate == NO_SIZE) return name + size + ", of no positive size";
  return name + size + ", so small that it rounds to nothing where the game keeps it";
}

// The rectangle e of the drawing into b, in its own units, with its fate. Why the level
// is refused for it, or empty: one of its four values is not a number.
std::string read_rect(const TiXmlElement* e, drawn_rect* b) {
  const char* const names[] = {"x", "y", "width", "height"};
  double* const values[] = {&b->x, &b->y, &b->w, &b->h};
  number_read got[4];
  for (int k = 0; k < 4; k++) {
    got[k] = read_number(e, names[k], values[k]);
    if (got[k] != A_NUMBER) *values[k] = NAN;
  }
  b->fate = BUILT;
  b->absent = nullptr;
  for (int k = 0; k < 4; k++) {
    if (got[k] == NOT_A_NUMBER) {
      std::string name = rect_named(*b, ("a " + std::string(kind_names[b->kind])).c_str());
      if (!std::isnan(b->w) && !std::isnan(b->h)) name += say(" of %g x %g", b->w, b->h);
      return say("the %s of %s is not a number", names[k], name.c_str());
    }
    if (got[k] == NUMBER_ABSENT && b->fate == BUILT) {
      b->fate = NO_VALUE;
      b->absent = names[k];
    }
  }
  if (b->fate == BUILT && !(b->w > 0 && b->h > 0)) b->fate = NO_SIZE;
  return "";
}

rect_kind kind_of(const TiXmlElement* e) {
  const char* kind = e->Attribute("kind");
  std::string k = kind ? kind : "";
  return k == "player"   ? KIND_PLAYER
         : k == "slider" ? KIND_SLIDER
         : k == "sep"    ? KIND_SEP
                         : KIND_SPAWN;
}

// An absent number is player 0; a written one is the player it names, if any.
int player_of(const TiXmlElement* e) {
  if (!e->Attribute("player")) return 0;
  int n;
  return read_int(e, "player", &n) && (n == 0 || n == 1) ? n : -1;
}

// A rectangle in world units that the physics can take: finite, and not shrunk to
// nothing by the rounding of its bounds.
bool placeable(const cpRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && finite_positive(r.hw) &&
         finite_positive(r.hh);
}

// The rectangles that count, those of the root's groups one level deep, into d: each
// with its world rectangle (y up, 2 / H to the unit) as the game keeps it, and, among
// those the game builds, the spawn rectangles as they are kept, for the rules to judge.
// Why the level is refused for a rectangle's values, or empty.
std::string read_rects(const TiXmlElement* root, level_drawing* d) {
  const double H = d->H, scale = 2 / H;
  for (const TiXmlElement* g = root->FirstChildElement("g"); g; g = g->NextSiblingElement("g"))
    for (const TiXmlElement* e = g->FirstChildElement("rect"); e;
         e = e->NextSiblingElement("rect")) {
      drawn_rect b;
      b.kind = kind_of(e);
      b.player = b.kind == KIND_PLAYER ? player_of(e) : -1;
      const std::string why = read_rect(e, &b);
      if (!why.empty()) return why;
      b.r = b.fate == NO_VALUE ? cpRect{0, 0, 0, 0}
                               : cpbounds(cpv(b.x, H - b.y), cpv(b.x + b.w, H - b.y - b.h))
                                     .scale(cpv(scale, scale));
      if (b.fate == BUILT && !placeable(b.r)) b.fate = ROUNDS_TO_NOTHING;
      d->drawn.push_back(b);
      if (b.fate == BUILT || b.kind == KIND_SPAWN) d->rects.push_back(b);
    }
  return "";
}

// Why the root's width or height (name) gives the drawing no size, or empty.
std::string read_size(const TiXmlElement* root, const char* name, double* v) {
  switch (read_number(root, name, v)) {
    case NUMBER_ABSENT: return say("its svg root has no %s", name);
    case NOT_A_NUMBER: return say("its svg root's %s is not a number", name);
    case A_NUMBER: break;
  }
  if (*v > DBL_MAX)
    return say("its svg root's %s is over %g, the largest number the game reads", name, DBL_MAX);
  if (!(*v > 0)) return say("its svg root's %s is %g, not positive", name, *v);
  return "";
}

// Reads the file at path into d. False, with the reason in *why (empty for a file that
// is absent), when it is no drawing the rules can judge.
bool read_drawing(const std::string& path, level_drawing* d, std::string* why) {
  TiXmlDocument doc;
  std::string stop;
  if (!xml_load_file(&doc, path.c_str(), why, &stop)) return false;
  // A comment or CDATA of that text before the root is a node of the same value.
  const TiXmlElement* root = doc.FirstChildElement("svg");
  if (!root) {
    // Where the parser stopped short, the root may lie in what it never read.
    *why = "it has no svg root element" + (stop.empty() ? "" : " before " + stop);
    return false;
  }
  *why = read_size(root, "width", &d->W);
  if (why->empty()) *why = read_size(root, "height", &d->H);
  if (why->empty()) *why = read_rects(root, d);
  if (!why->empty()) return false;
  read_params(root, &d->params);
  return true;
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

// The digits of v's whole part, or 1 where %g would write it with an exponent anyway.
int whole_digits(double v) {
  return fabs(v) >= 1 && fabs(v) < 1e16 ? (int)log10(fabs(v)) + 1 : 1;
}

// A figure beyond a bound, with as many digits as show that it is beyond, and at least
// its whole part's.
std::string figure(double v, double bound) {
  char text[32];
  for (int digits = std::max(3, whole_digits(v)); digits < 17; digits++) {
    snprintf(text, sizeof text, "%.*g", digits, v);
    double shown = strtod(text, nullptr);
    if (v > bound ? shown > bound : shown < bound) return text;
  }
  snprintf(text, sizeof text, "%.17g", v);
  return text;
}

// A figure beyond a bound and that bound, printed with one count of digits (at least
// each one's whole part) that shows the figure beyond both the bound and the bound as
// printed: "799.7 wide, over 799.6", where figure and %g alone give "800, over 800".
void figures(double v, double bound, std::string* shown, std::string* shown_bound) {
  char text[32], bound_text[32];
  for (int digits = 3; digits <= 17; digits++) {
    snprintf(text, sizeof text, "%.*g", std::max(digits, whole_digits(v)), v);
    snprintf(bound_text, sizeof bound_text, "%.*g", std::max(digits, whole_digits(bound)),
             bound);
    const double a = strtod(text, nullptr), b = strtod(bound_text, nullptr);
    if (v > bound ? a > bound && a > b : a < bound && a < b) break;
  }
  *shown = text;
  *shown_bound = bound_text;
}

// Sums such as x + w are rounded, so a box written flush with an edge may come out a few
// ulps beyond it: the edges give a little, in proportion to the drawing's size.
bool within(const drawn_rect& b, const level_drawing& d) {
  const double give_w = d.W * level_edge_give, give_h = d.H * level_edge_give;
  return b.x >= -give_w && b.y >= -give_h && b.x + b.w <= d.W + give_w && b.y + b.h <= d.H + give_h;
}

// With as many digits as show the edge passed: x + width over the drawing's width, say,
// as printed, though %g would round a box a hundredth beyond it to one inside.
std::string beyond_drawing(const drawn_rect& b, const level_drawing& d) {
  const double give_w = d.W * level_edge_give, give_h = d.H * level_edge_give;
  auto shown = [](int digits, double v) {
    char text[32];
    snprintf(text, sizeof text, "%.*g", digits, v);
    return strtod(text, nullptr);
  };
  int digits = 6;  // as %g
  for (; digits < 17; digits++) {
    const double x = shown(digits, b.x), y = shown(digits, b.y);
    const double w = shown(digits, b.w), h = shown(digits, b.h);
    if ((b.x < -give_w && x < 0) || (b.y < -give_h && y < 0) ||
        (b.x + b.w > d.W + give_w && x + w > shown(digits, d.W)) ||
        (b.y + b.h > d.H + give_h && y + h > shown(digits, d.H)))
      break;
  }
  return say("a %s at x %.*g, y %.*g of %.*g x %.*g passes the edge of the drawing's %.*g x %.*g",
             kind_names[b.kind], digits, b.x, digits, b.y, digits, b.w, digits, b.h, digits, d.W,
             digits, d.H);
}

// Why the spawn rectangle makes no squares the physics can carry, or empty.
std::string check_spawn(const drawn_rect& spawn, const level_drawing& d) {
  const double H = d.H;
  if (spawn.fate == NO_VALUE || spawn.fate == NO_SIZE)
    return rect_fault(spawn, "the spawn rectangle");
  if (!within(spawn, d)) return beyond_drawing(spawn, d);
  std::string w, bound;
  if (spawn.w > H + H * level_edge_give) {
    figures(spawn.w, H, &w, &bound);
    return "the spawn rectangle is " + w + " wide, over the drawing's height, " + bound;
  }
  if (spawn.w < H * level_min_spawn) {
    figures(spawn.w, H * level_min_spawn, &w, &bound);
    return "the spawn rectangle is " + w + " wide, under a millionth of the drawing's height, " +
           bound;
  }
  // As the game keeps it: a spawn whose size rounds to nothing makes no squares.
  if (!placeable(spawn.r))
    return say("the spawn rectangle at x %g is so narrow that its width rounds to nothing there",
               spawn.x);
  return "";
}

// Why the boxes would give the physics too much to build or to index, or empty. rects:
// the player, slider and separator rectangles read; moving and seps: the boxes the game
// builds of them; ratio: the drawing's width over its height. What they cost at a step
// is measured (measure_cost).
std::string check_cost(size_t rects, const std::vector<cpRect>& moving,
                       const std::vector<cpRect>& seps, double ratio) {
  if (rects > (size_t)level_max_boxes)
    return say("it holds %zu player, slider and separator rectangles, over %d", rects,
               level_max_boxes);
  if (moving.size() > (size_t)level_max_moving)
    return say("it holds %zu player and slider boxes, over %d", moving.size(), level_max_moving);
  const cpRect drawing = {ratio, 1, ratio, 1};
  const double cover = level_cover(moving, drawing);
  if (!(cover <= level_max_cover))
    return "the moving boxes cover the drawing " + figure(cover, level_max_cover) +
           " times over, over " + figure(level_max_cover, 0);
  const double depth = level_sep_depth(seps, drawing);
  if (!(depth <= level_max_sep_depth))
    return "the separators meet " + figure(depth, level_max_sep_depth) +
           " times the drawing's cells, over " + figure(level_max_sep_depth, 0);
  return "";
}

// Why the level rules refuse the drawing, or empty when they take it.
std::string check_drawing(const level_drawing& d) {
  if (d.W / d.H > level_max_ratio)
    return "the drawing is " + figure(d.W / d.H, level_max_ratio) +
           " times as wide as high, over " + figure(level_max_ratio, 0);
  if (d.H / d.W > level_max_ratio)
    return "the drawing is " + figure(d.H / d.W, level_max_ratio) +
           " times as high as wide, over " + figure(level_max_ratio, 0);
  const drawn_rect* player[2] = {nullptr, nullptr};  // one that builds a box, else the last
  const drawn_rect* spawn = nullptr;                 // the last one is the spawn
  std::vector<cpRect> moving, seps;
  size_t rects = 0;
  for (const drawn_rect& b : d.drawn) {
    if (b.kind == KIND_SPAWN) {
      spawn = &b;
      continue;
    }
    rects++;
    // However far it lies, and whether or not it rounds to anything there.
    if (b.fate != NO_VALUE && b.fate != NO_SIZE && !within(b, d)) return beyond_drawing(b, d);
    // A player number the match has no player for builds no box.
    if (b.kind == KIND_PLAYER && b.player < 0) continue;
    if (b.kind == KIND_PLAYER && (!player[b.player] || player[b.player]->fate != BUILT ||
                                  b.fate == BUILT))
      player[b.player] = &b;
    if (b.fate == BUILT) (b.kind == KIND_SEP ? seps : moving).push_back(b.r);
  }
  for (int n = 0; n < 2; n++) {
    if (!player[n]) return say("it has no rectangle of player %d", n);
    if (player[n]->fate != BUILT)
      return say("player %d has no box: ", n) + rect_fault(*player[n], "its rectangle");
  }
  // Without a spawn rectangle every bullet would be made from whatever one came before.
  if (!spawn) return "it has no spawn rectangle (a rectangle of no kind)";
  std::string why = check_spawn(*spawn, d);
  return why.empty() ? check_cost(rects, moving, seps, d.W / d.H) : why;
}

// Where the squares of the spawn rectangle r fly: the drawing, and with mortal bullets the
// gap before each side wall, which stands a square's side beyond it.
cpRect square_area(const level_idiom& level, bool immortal, const cpRect& r) {
  cpRect area = level.level_bounds;
  if (!immortal) area.hw += 2 * r.hw;
  return area;
}

void build_walls(spaceinfo& w, level_idiom& level, bool immortal, const cpRect& spawn) {
  const double t = level.wall_thickness;
  cpRect R = level.level_bounds.inset_fixed(-0.5 * t);
  // Mortal bullets must be wholly outside the drawing before they score.
  if (!immortal) R.hw += 2 * spawn.hw;
  for (int i = 0; i < 4; i++) {
    cpRect side = cpbounds(R.vert(i), R.vert((i + 1) & 3)).inset_fixed(-0.5 * t);
    cpVect corners[4];
    side.fill(corners);
    cpShape* shape = cp53PolyShapeNew(w.static_body, 4, corners, cpvzero);
    cp53ShapeSetElasticity(shape, level.wall_elasticity);
    cp53ShapeSetFriction(shape, level.wall_friction);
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
  if (!immortal) {
    const cpRect& d = level.level_bounds;
    const double gap = d.x - d.hw - (outer.x - outer.hw);
    for (int side = -1; side <= 1; side += 2)
      make_sep(&w, &level, cpRect{d.x + side * (d.hw + gap / 2), outer.y, gap / 2, outer.hh},
               0xFFFFFFFF);
  }
  // A bullet a bullet's side beyond the walls' outer faces has passed through a wall
  // (immaterial bullets do) and flies on for ever.
  w.bullet_bounds = R.inset_fixed(-0.5 * (t + 2 * spawn.hw));
  w.box_net = outer;
  w.box_bounds = level.level_bounds;
  w.max_bullets = world_bullet_cap(spawn, w.sep_meets);
}

// Asked before each box of the drawing enters the world; false stops the building there.
typedef std::function<bool(const drawn_rect&)> box_check;

// The drawing's boxes as entities of world s, in the drawing's order, built with the
// settings of level, and its spawn rectangle in *spawn. Then the most a square from it
// meets of the drawn separators, which are all the static index holds until the walls are
// built. False, with the building stopped, when check refuses a box.
bool build_boxes(const level_drawing& d, level_idiom* level, spaceinfo* s, bool immortal,
                 cpRect* spawn, const box_check& check = nullptr) {
  *spawn = {0, 0, 0, 0};
  for (const drawn_rect& b : d.rects) {
    if (b.kind != KIND_SPAWN && check && !check(b)) return false;
    switch (b.kind) {
      case KIND_PLAYER:
        if (b.player >= 0) s->players[b.player] = make_player(s, level, b.r, playerColor[0]);
        break;
      case KIND_SLIDER: make_slider(s, level, b.r, 0xFFAAAAAA); break;
      case KIND_SEP: make_sep(s, level, b.r, 0xFFFFFFFF); break;
      case KIND_SPAWN: *spawn = b.r; break;
    }
  }
  s->sep_meets = world_sep_meets(s, square_area(*level, immortal, *spawn), spawn->hw);
  return true;
}

// Whether the level's bullets are immortal: its own parameter, else the one before.
bool immortal_in(const level_drawing& d) {
  for (const param_value& p : d.params)
    if (p.p->integer == &immortal_bullets) return p.v != 0;
  return immortal_bullets != 0;
}

// The world the settle measures, built as the level would play with the game's own
// factories but in a list of worlds of its own: nothing of it reaches the world that then
// plays, nor the globals the game keeps.
class settle_world {
 public:
  explicit settle_world(level_idiom* level)
      : li_(li), dragging_(draggingMe), drawing_(player_info::current_drawing) {
    spaces.swap(kept_);
    score_[0] = scoreBlocks[0], score_[1] = scoreBlocks[1];
    li = level;  // the players' force reads it
    appendLevel(0);
  }
  ~settle_world() {
    free_worlds();
    spaces.swap(kept_);
    scoreBlocks[0] = score_[0], scoreBlocks[1] = score_[1];
    draggingMe = dragging_;
    player_info::current_drawing = drawing_;
    li = li_;
  }
  settle_world(const settle_world&) = delete;
  settle_world& operator=(const settle_world&) = delete;
  spaceinfo* world() { return &spaces[0]; }

 private:
  std::vector<spaceinfo> kept_;
  level_idiom* li_;
  cpShape* score_[2];
  cpShape* dragging_;
  player_info* drawing_;
};

// Whether a rectangle builds a moving box: a player the match has, or a slider.
bool moving_box(const drawn_rect& b) {
  return b.kind == KIND_SLIDER || (b.kind == KIND_PLAYER && b.player >= 0);
}

cpBB bb_of(const cpRect& r) {
  return cpBB{r.x - r.hw, r.y - r.hh, r.x + r.hw, r.y + r.hh};
}

// What each box costs the index as it enters, read before it does: the entries a
// separator's cells hold in the static index, which taking it walks; and for a moving
// box its cells and the entries of both indexes on them, which it meets at every step.
// Both sums stop the building once past their bounds: a moving box's figure counts those
// of the boxes before it only, so the sum never passes what a step then visits.
struct entry_costs {
  spaceinfo* w;
  level_cost* m;
  bool operator()(const drawn_rect& b) const {
    const cpBB bb = bb_of(b.r);
    if (b.kind == KIND_SEP) {
      m->sep_entries += world_bb_entries(w, bb, true, level_max_sep_entries - m->sep_entries);
      if (m->sep_entries > level_max_sep_entries) return false;
    } else if (moving_box(b)) {
      const long most = level_max_box_visits - m->visits;
      m->visits += world_bb_cells(w, bb) + world_bb_entries(w, bb, true, most);
      m->visits += world_bb_entries(w, bb, false, level_max_box_visits - m->visits);
      if (m->visits > level_max_box_visits) return false;
    }
    m->built++;
    return true;
  }
};

// The most the moving boxes could meet of the separators wherever players and squares
// take them: each box's cells and the static entries on them where the separators lie
// deepest in its reach (sliders pass separators, and pressed hard a player sinks into
// them), and the separators each player could press on at once, all at the same time.
// Read from the static index, which holds the drawn separators alone, before the walls.
void measure_reach(const level_drawing& d, spaceinfo* w, const cpRect& area, level_cost* m) {
  cpVect reach = cpvzero;
  for (const drawn_rect& b : d.rects)
    if (moving_box(b)) reach = cpv(std::max(reach.x, b.r.hw), std::max(reach.y, b.r.hh));
  const world_static_cells cells(w, area, reach);
  for (const drawn_rect& b : d.rects) {
    if (!moving_box(b)) continue;
    m->reach_visits += (long)world_cells(b.r.hw, b.r.hh) + cells.most_entries(b.r.hw, b.r.hh);
    if (b.kind == KIND_PLAYER) m->reach_seps += cells.most_shapes(b.r.hw, b.r.hh);
  }
}

struct contact_count {
  spaceinfo* w;
  int most;
  const cpShape* shape;  // whose contacts are being found
  int pairs;
};

// A pair of moving shapes is counted from the one at the lower address.
void count_contact(cpShape* other, void* data) {
  contact_count* c = (contact_count*)data;
  if (cp53BodyIsStatic(cp53ShapeGetBody(other)) || other > c->shape) c->pairs++;
}

void count_shape_contacts(void* shape, void* data) {
  contact_count* c = (contact_count*)data;
  if (c->pairs > c->most) return;
  c->shape = (cpShape*)shape;
  cp53SpaceShapeContacts(c->w->space, (cpShape*)shape, count_contact, c);
}

// The pairs in contact that the first step will solve, found through the library's own
// query from each moving shape before any body moves; counted only so far past most.
int count_contacts(spaceinfo* w, int most) {
  contact_count c = {w, most, nullptr, 0};
  cp53SpaceHashEachActive(w->space, count_shape_contacts, &c);
  return c.pairs;
}

// at_least: the figure is counted up to the box that passed the bound.
std::string visits_reason(long visits, const char* where, bool at_least = false) {
  return say("its players and sliders meet %s%ld shapes on the cells they cover %s, over %ld",
             visits > level_counted_visits ? "more than "
             : at_least                    ? "at least "
                                           : "",
             std::min(visits, level_counted_visits), where, level_max_box_visits);
}

std::string contacts_reason(int contacts) {
  return say("its boxes touch in %s%d pairs at a physics step, over %d",
             contacts > level_counted_contacts ? "more than " : "",
             std::min(contacts, level_counted_contacts), level_max_contacts);
}

// Where each moving box of the world stands and how fast it goes.
void moving_state(const spaceinfo* w, std::vector<cpVect>* state) {
  state->clear();
  for (const live_info* e : w->lives) {
    const cpBody* body = e->body_in(w);
    if (!body || cp53BodyIsStatic(body)) continue;
    state->push_back(cp53BodyGetPos(body));
    state->push_back(cp53BodyGetVel(body));
  }
}

bool same_state(const std::vector<cpVect>& a, const std::vector<cpVect>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (a[i].x != b[i].x || a[i].y != b[i].y) return false;
  return true;
}

// Why the physics measures the level too heavy to play, or empty. Every figure is read
// before the work it stands for: each box's cost to the index before it enters, what the
// moving boxes could meet of the separators wherever they go before the walls are built,
// the pairs the first step will solve before it runs. Then the world settles with nobody
// steering (see level_settle_steps); before each step the broad phase's visits for the
// moving boxes are read, after it the pairs the solver solved, and the first over its
// bound ends the settle.
std::string measure_cost(const level_drawing& d) {
  level_cost& m = level_measured;
  level_idiom level;
  fit_view(&level, d.W / d.H);
  const bool immortal = immortal_in(d);
  settle_world settle(&level);
  spaceinfo* w = settle.world();
  cpRect spawn;
  if (!build_boxes(d, &level, w, immortal, &spawn, entry_costs{w, &m})) {
    if (m.sep_entries > level_max_sep_entries)
      return say(
          "its separators lie so deep on their cells that the physics index walks more "
          "than %ld entries to take them",
          level_max_sep_entries);
    return visits_reason(m.visits, "as drawn", true);
  }
  if (world_bullet_cap(spawn, w->sep_meets) < 1)
    return say(
        "a square from the spawn rectangle meets separators %ld times at one place, "
        "over %.0f",
        w->sep_meets, world_max_sep_meets);
  measure_reach(d, w, square_area(level, immortal, spawn), &m);
  if (m.reach_visits > level_max_box_visits)
    return visits_reason(m.reach_visits, "where the separators lie deepest");
  if (m.reach_seps > level_max_contacts)
    return say("its players could press on %ld separators at once, over %d", m.reach_seps,
               level_max_contacts);
  w->setup_collisions();
  build_walls(*w, level, immortal, spawn);
  m.visits = 0;  // now for the boxes as they stand, each meeting all the others
  std::vector<cpVect> before, after;
  moving_state(w, &after);
  for (;;) {
    const long visits = world_box_visits(w, level_counted_visits);
    m.visits = std::max(m.visits, visits);
    if (m.visits > level_max_box_visits) return visits_reason(m.visits, "at a physics step");
    if (m.steps == 0) {
      m.contacts = m.first_contacts = count_contacts(w, level_counted_contacts);
      if (m.contacts > level_max_contacts) return contacts_reason(m.contacts);
    }
    if (m.steps == level_settle_steps || m.work >= level_settle_work) return "";
    before.swap(after);
    world_step(w);
    m.steps++;
    m.contacts = std::max(m.contacts, w->most_contacts);
    if (m.contacts > level_max_contacts) return contacts_reason(m.contacts);
    m.work += visits + level_pair_visits * w->contacts;
    moving_state(w, &after);
    if (same_state(before, after)) return "";  // still: every step from here is this one
  }
}

// Builds a drawing that the rules took into world s, and applies its parameters.
level_idiom* build_level(const level_drawing& d, const std::string& path, spaceinfo* s) {
  level_idiom* level = new level_idiom;
  fit_view(level, d.W / d.H);
  level->name = path;
  for (const param_value& p : d.params) {
    if (p.p->integer) *p.p->integer = (int)p.v;
    else *p.p->real = p.v;
  }
  build_boxes(d, level, s, immortal_bullets != 0, &wallsize);
  return level;
}
}  // namespace

level_idiom* load_svg(std::string path, spaceinfo* s, std::string* why) {
  // Units, a viewBox and transforms are not read: a drawing that relies on them puts
  // its boxes outside the arena, which leaves an empty field. The rules judge the whole
  // drawing before anything is applied, so a refused file changes nothing.
  level_drawing d;
  std::string reason;
  level_measured = {};
  bool read = read_drawing(path, &d, &reason);
  if (read) reason = check_drawing(d);
  if (read && reason.empty()) reason = measure_cost(d);
  if (why) *why = reason;
  if (!read || !reason.empty()) return nullptr;
  return build_level(d, path, s);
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

void map_init() {
  // Controllers left from the last level steer entities that are about to be freed.
  player_handler::end_all();
  free_worlds();
  appendLevel(0);

  char name[32];
  snprintf(name, sizeof name, "level%d.svg", game_mode);
  delete li;
  std::string why;
  li = load_svg(name, &spaces[0], &why);
  if (!li) {
    // The level's author sees the built-in arena play; this line tells them why. The
    // reason holds only the rules' words and figures, never the file's text.
    if (!why.empty())
      fprintf(stderr, "%s is refused: %s; the built-in arena plays instead\n", name, why.c_str());
    char path[resource_path_bytes];
    liveInternalPath(path, name, 0, 0);
    if (path[0]) li = load_svg(path, &spaces[0]);
  }
  if (!li) FileBombBox(name);  // neither copy is a level: nothing to play

  for (spaceinfo& w : spaces) w.setup_collisions();
  for (spaceinfo& w : spaces) build_walls(w, *li, immortal_bullets != 0, wallsize);

  for (int i = 0; i < 2; i++) {
    player_handler* h = new player_handler(spaces[0].players[i], 0, DEVICE_KEYBOARD, i);
    h->controls = defaults[i];
    h->camera = cpvadd(h->camera, cpv(li->level_bounds.x, li->level_bounds.y));
    h->zoom = li->zoom;
    h->push();
  }
  di->render_to_texture = false;  // play draws the arena directly
}
