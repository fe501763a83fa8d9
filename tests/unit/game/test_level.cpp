#include <math.h>
#include <algorithm>
#include <memory>
#include <string.h>
#include <tinyxml.h>

#include "shell/xml_bounds.h"
#include "unit/fuzz_regressions.h"
#include "world_support.h"

namespace {

class Level : public game_test {
 protected:
  spaceinfo* world() {
    if (spaces.empty()) appendLevel(0);
    return &spaces[0];
  }
  std::vector<std::unique_ptr<level_idiom>> loaded;
  level_idiom* load(const std::string& text) {
    write_file("test.svg", text);
    level_idiom* level = load_svg("test.svg", world());
    loaded.emplace_back(level);
    return level;
  }
  // The top and the bottom wall, which do not score.
  static std::vector<cpShape*> plain_walls() {
    std::vector<cpShape*> out;
    for (cpShape* wall : shapes_of(&spaces[0], CT_WALL))
      if (wall != scoreBlocks[0] && wall != scoreBlocks[1]) out.push_back(wall);
    std::sort(out.begin(), out.end(), [](cpShape* a, cpShape* b) {
      return cp53ShapeGetBB(a).b > cp53ShapeGetBB(b).b;
    });
    return out;
  }
  static void expect_bb(cpShape* shape, double l, double b, double r, double t) {
    cpBB bb = cp53ShapeGetBB(shape);
    EXPECT_NEAR(bb.l, l, 1e-6);
    EXPECT_NEAR(bb.b, b, 1e-6);
    EXPECT_NEAR(bb.r, r, 1e-6);
    EXPECT_NEAR(bb.t, t, 1e-6);
  }
};

TEST_F(Level, WorkedExampleOnA1024By768Window) {
  write_file("level0.svg",
             arena(rect(390, 290, 20, 20, ""), "p_immortal_bullets=\"1\" p_match_length=\"40\""));
  set_default_bindings();
  map_init();
  ASSERT_NE(li, nullptr);
  EXPECT_EQ(li->name, "level0.svg");
  EXPECT_EQ(li->level_bounds.x, 1.3333333730697632);
  EXPECT_EQ(li->level_bounds.y, 1);
  EXPECT_EQ(li->level_bounds.hw, 1.3333333730697632);
  EXPECT_EQ(li->level_bounds.hh, 1);
  EXPECT_DOUBLE_EQ(wallsize.x, 1.3333333333333335);
  EXPECT_DOUBLE_EQ(wallsize.y, 1.0);
  EXPECT_DOUBLE_EQ(wallsize.hw, 0.03333333333333333);
  EXPECT_DOUBLE_EQ(wallsize.hh, 0.03333333333333333);
  EXPECT_EQ(li->zoom, 1.0);
  EXPECT_EQ(li->follow_axes, 0);
  EXPECT_EQ(li->clamp_axes, 0);
  EXPECT_DOUBLE_EQ(li->view_rect.hw, 4.0 / 3);
  EXPECT_DOUBLE_EQ(li->follow_rect.hw, 0.4 * 4 / 3);

  // The walls' inner faces lie on the drawing's edges.
  std::vector<cpShape*> walls = shapes_of(&spaces[0], CT_WALL);
  ASSERT_EQ(walls.size(), 4u);
  std::vector<cpShape*> top_bottom = plain_walls();
  ASSERT_EQ(top_bottom.size(), 2u);
  expect_bb(scoreBlocks[0], -0.4, -0.4, 0, 2.4);
  expect_bb(top_bottom[0], -0.4, 2, 3.0666668, 2.4);
  expect_bb(scoreBlocks[1], 2.6666667, -0.4, 3.0666668, 2.4);
  expect_bb(top_bottom[1], -0.4, -0.4, 3.0666668, 0);
  for (cpShape* wall : walls) {
    EXPECT_EQ(cp53ShapeGetLayers(wall), 1u);
    EXPECT_EQ(cp53ShapeGetGroup(wall), 1u);
    EXPECT_EQ(cp53ShapeGetElasticity(wall), 1.0);
  }

  // One controller per player, looking at the middle of the drawing.
  ASSERT_EQ(player_handler::all_players.size(), 2u);
  for (int i = 0; i < 2; i++) {
    player_handler* h = player_handler::all_players[i];
    EXPECT_EQ(h->steered, spaces[0].players[i]);
    EXPECT_EQ(h->player, i);
    EXPECT_EQ(h->camera.x, li->level_bounds.x);
    EXPECT_EQ(h->camera.y, 1.0);
    EXPECT_EQ(h->zoom, 1.0);
    EXPECT_EQ(h->controls.bindings[BIND_MOVE_UP].key, defaults[i].bindings[BIND_MOVE_UP].key);
  }
  EXPECT_EQ(player_handler::all_players[1]->controls.bindings[BIND_MOVE_LEFT].key, SDLK_p);
}

TEST_F(Level, MortalBulletsMoveTheSideWallsOutByABullet) {
  write_file("level0.svg", arena(rect(385, 285, 30, 30, "")));  // half-width 0.05
  map_init();
  ASSERT_DOUBLE_EQ(wallsize.hw, 0.05);
  expect_bb(scoreBlocks[0], -0.5, -0.4, -0.1, 2.4);
  expect_bb(scoreBlocks[1], 8.0 / 3 + 0.1, -0.4, 8.0 / 3 + 0.5, 2.4);
  expect_bb(plain_walls()[0], -0.5, 2, 8.0 / 3 + 0.5, 2.4);
}

TEST_F(Level, AbsentParametersKeepTheirValueAndAnglesAreInPiUnits) {
  ASSERT_NE(load(arena("", "p_match_length=\"60\" p_aim_period_swing=\"0.25\"")), nullptr);
  EXPECT_EQ(match_length, 60);
  EXPECT_DOUBLE_EQ(aim_period_swing, M_PI / 4);
  EXPECT_EQ(bullet_period_start, params.start);
  EXPECT_EQ(aim_period_offset, params.offset);
  EXPECT_EQ(random_spray, params.spray);
  // A later level without them still plays 60 s, and the angle is not multiplied again.
  free_worlds();
  ASSERT_NE(load(arena()), nullptr);
  EXPECT_EQ(match_length, 60);
  EXPECT_DOUBLE_EQ(aim_period_swing, M_PI / 4);
}

TEST_F(Level, EveryParameterIsRead) {
  ASSERT_NE(load(arena("",
                       "p_aim_period_factor_left=\"1.5\" p_aim_period_factor_right=\"2.5\" "
                       "p_aim_period_phase_left=\"0.5\" p_aim_period_phase_right=\"1\" "
                       "p_aim_period_swing=\"0.0625\" p_aim_period_offset=\"0.75\" "
                       "p_bullet_period_curve=\"3\" p_bullet_period_maxout=\"20\" "
                       "p_bullet_period_end=\"0.2\" p_bullet_period_start=\"1.5\" "
                       "p_immortal_bullets=\"1\" p_immaterial_bullets=\"2\" "
                       "p_match_length=\"33\" p_random_spray=\"0\"")),
            nullptr);
  EXPECT_EQ(aim_period_factor[0], 1.5);
  EXPECT_EQ(aim_period_factor[1], 2.5);
  EXPECT_DOUBLE_EQ(aim_period_phase[0], M_PI / 2);
  EXPECT_DOUBLE_EQ(aim_period_phase[1], M_PI);
  EXPECT_DOUBLE_EQ(aim_period_swing, M_PI / 16);
  EXPECT_DOUBLE_EQ(aim_period_offset, 0.75 * M_PI);
  EXPECT_EQ(bullet_period_curve, 3);
  EXPECT_EQ(bullet_period_maxout, 20);
  EXPECT_EQ(bullet_period_end, 0.2);
  EXPECT_EQ(bullet_period_start, 1.5);
  EXPECT_EQ(immortal_bullets, 1);
  EXPECT_EQ(immaterial_bullets, 2);
  EXPECT_EQ(match_length, 33);
  EXPECT_EQ(random_spray, 0);
}

TEST_F(Level, UnusableParameterValuesAreIgnored) {
  const char* bad[] = {
      "p_match_length=\"inf\"",          "p_match_length=\"nan\"",
      "p_match_length=\"0\"",            "p_match_length=\"-3\"",
      "p_match_length=\"soon\"",         "p_bullet_period_start=\"0\"",
      "p_bullet_period_end=\"-0.1\"",    "p_bullet_period_maxout=\"0\"",
      "p_aim_period_swing=\"inf\"",      "p_aim_period_offset=\"-nan\"",
      "p_bullet_period_curve=\"1e999\"", "p_aim_period_factor_left=\"nan\"",
      "p_immortal_bullets=\"4294967296\"", "p_immaterial_bullets=\"-4294967295\"",
  };
  for (const char* attr : bad) {
    params.restore();
    // A good value beside the bad one still counts.
    ASSERT_NE(load(arena("", std::string(attr) + " p_random_spray=\"0\"")), nullptr) << attr;
    EXPECT_EQ(random_spray, 0) << attr;
    EXPECT_EQ(match_length, params.length) << attr;
    EXPECT_EQ(bullet_period_start, params.start) << attr;
    EXPECT_EQ(bullet_period_end, params.end) << attr;
    EXPECT_EQ(bullet_period_maxout, params.maxout) << attr;
    EXPECT_EQ(aim_period_swing, params.swing) << attr;
    EXPECT_EQ(aim_period_offset, params.offset) << attr;
    EXPECT_EQ(bullet_period_curve, params.curve) << attr;
    EXPECT_EQ(aim_period_factor[0], params.factor[0]) << attr;
    EXPECT_EQ(immortal_bullets, params.immortal) << attr;
    EXPECT_EQ(immaterial_bullets, params.immaterial) << attr;
    free_worlds();
  }
}

// Each limit of what the match can carry, from just inside (taken) to just outside
// (ignored, the value before stays).
TEST_F(Level, AsManyBoxesAsTheLimitAreTaken) {
  std::string boxes;
  for (int i = 0; i < level_max_boxes - 2; i++)  // 64 x 64 of them, 9 px apart
    boxes += rect(100 + 9 * (i % 64), 9 * (i / 64), 4, 4, "kind=\"sep\"");
  ASSERT_NE(load(arena(boxes)), nullptr);
  EXPECT_EQ(shapes_of(world(), CT_SEPARATOR).size(), (size_t)level_max_boxes - 2);
}

TEST_F(Level, ParameterLimitsJustInsideAndJustOutside) {
  const double angle = aim_term_limit / M_PI;  // in the file's pi units
  const double factor = aim_term_limit / (2 * M_PI * aim_max_time);
  const double in = 1 - 1e-9, out = 1 + 1e-9;
  const struct {
    const char* name;
    double* global;
    double scale;  // of the stored value to the file's
    double inside, outside;
  } cases[] = {
      {"p_match_length", &match_length, 1, level_max_seconds, level_max_seconds * out},
      {"p_match_length", &match_length, 1, 1e-300, 0},
      {"p_bullet_period_start", &bullet_period_start, 1, level_max_seconds, level_max_seconds * out},
      {"p_bullet_period_end", &bullet_period_end, 1, level_max_seconds, level_max_seconds * out},
      {"p_bullet_period_end", &bullet_period_end, 1, 1e-300, -1e-300},
      {"p_bullet_period_maxout", &bullet_period_maxout, 1, level_max_seconds, level_max_seconds * out},
      {"p_bullet_period_curve", &bullet_period_curve, 1, 1e-300, 0},
      {"p_bullet_period_curve", &bullet_period_curve, 1, 1e300, -1},
      {"p_aim_period_factor_left", &aim_period_factor[0], 1, factor * in, factor * out},
      {"p_aim_period_factor_right", &aim_period_factor[1], 1, -factor * in, -factor * out},
      {"p_aim_period_phase_left", &aim_period_phase[0], M_PI, angle * in, angle * out},
      {"p_aim_period_phase_right", &aim_period_phase[1], M_PI, -angle * in, -angle * out},
      {"p_aim_period_swing", &aim_period_swing, M_PI, angle * in, angle * out},
      {"p_aim_period_offset", &aim_period_offset, M_PI, -angle * in, 1e308},
  };
  for (auto& c : cases) {
    char inside[64], outside[64];
    snprintf(inside, sizeof inside, "%s=\"%.17g\"", c.name, c.inside);
    snprintf(outside, sizeof outside, "%s=\"%.17g\"", c.name, c.outside);
    params.restore();
    double before = *c.global;
    ASSERT_NE(load(arena("", outside)), nullptr) << outside;
    EXPECT_EQ(*c.global, before) << outside;
    free_worlds();
    ASSERT_NE(load(arena("", inside)), nullptr) << inside;
    EXPECT_EQ(*c.global, c.inside * c.scale) << inside;
    free_worlds();
  }
}

TEST_F(Level, OnlyRectanglesOfTopLevelGroupsCount) {
  std::string body = rect(0, 0, 800, 600, "") +  // directly under the root
                     "<g><g>" + rect(10, 10, 30, 30, "kind=\"slider\"") + "</g></g>\n" +
                     players(rect(100, 100, 30, 30, "") +                  // spawn
                             rect(200, 100, 60, 90, "kind=\"other\"") +   // later spawn: wins
                             // boxes of no size, but no spawn, which would be refused
                             "<rect kind=\"slider\" x=\"5\" y=\"5\" width=\"9\"/>\n" +
                             rect(300, 300, -4, 4, "kind=\"slider\"") +
                             rect(300, 300, 4, 0, "kind=\"sep\"") +
                             rect(400, 100, 30, 30, "kind=\"slider\"") +
                             rect(400, 400, 30, 30, "kind=\"sep\"") +
                             // a size that rounds to nothing in the game's single precision
                             "<rect kind=\"slider\" x=\"1e-30\" y=\"400\" "
                             "width=\"1e-40\" height=\"30\"/>\n" +
                             rect(500, 500, 30, 30, "kind=\"player\" player=\"5\"") +
                             rect(600, 500, 30, 30, "kind=\"player\"") +  // player 0 again
                             // and one that rounds to nothing, after it: no box
                             "<rect kind=\"player\" x=\"700\" y=\"500\" width=\"1e-9\" "
                             "height=\"1e-9\"/>\n");
  level_idiom* level = load(svg("width=\"800\" height=\"600\"", body));
  ASSERT_NE(level, nullptr);
  EXPECT_DOUBLE_EQ(wallsize.x, 230.0 / 300);
  EXPECT_DOUBLE_EQ(wallsize.y, 2 - 145.0 / 300);
  EXPECT_DOUBLE_EQ(wallsize.hw, 0.1);
  EXPECT_DOUBLE_EQ(wallsize.hh, 0.15);
  spaceinfo* s = world();
  EXPECT_EQ(shapes_of(s, CT_SLIDER).size(), 1u);
  EXPECT_EQ(shapes_of(s, CT_SEPARATOR).size(), 1u);
  EXPECT_EQ(shapes_of(s, CT_PLAYER).size(), 3u);  // both boxes of player 0 stay
  EXPECT_EQ(s->lives.size(), 4u);                 // three players and the slider
  // The later rectangle of player 0 is the one stored.
  cpVect p0 = cp53BodyGetPos(s->players[0]->body_in(s));
  EXPECT_DOUBLE_EQ(p0.x, 615.0 / 300);
  cpVect p1 = cp53BodyGetPos(s->players[1]->body_in(s));
  EXPECT_DOUBLE_EQ(p1.x, 740.0 / 300);
  EXPECT_DOUBLE_EQ(p1.y, 1);
}

// Rectangles that build no box weigh in no rule of cost: players numbered for no player
// of the match, as large as the drawing, beside a slider as large.
TEST_F(Level, RectanglesThatBuildNoBoxCountInNoCostRule) {
  const std::string unbuilt = rect(0, 0, 800, 600, "kind=\"player\" player=\"5\"") +
                              rect(0, 0, 800, 600, "kind=\"player\" player=\"7\"");
  ASSERT_NE(load(arena(unbuilt + rect(0, 0, 800, 600, "kind=\"slider\""))), nullptr);
  EXPECT_EQ(shapes_of(world(), CT_PLAYER).size(), 2u);
}

TEST_F(Level, EntitiesTakeTheKindsValues) {
  level_idiom* level =
      load(arena(rect(100, 100, 30, 60, "kind=\"slider\"") + rect(400, 400, 30, 30, "kind=\"sep\"")));
  ASSERT_NE(level, nullptr);
  spaceinfo* s = world();
  struct expected {
    int type;
    cp53Layers layers;
    double mass;
    bool is_static;
  } table[] = {{CT_PLAYER, 47, 5, false}, {CT_SLIDER, 15, 0.1, false},
               {CT_SEPARATOR, 32, INFINITY, true}};
  for (const expected& e : table) {
    std::vector<cpShape*> found = shapes_of(s, e.type);
    ASSERT_FALSE(found.empty()) << e.type;
    cpShape* shape = found[0];
    cpBody* body = cp53ShapeGetBody(shape);
    EXPECT_EQ(cp53ShapeGetLayers(shape), e.layers) << e.type;
    EXPECT_EQ(cp53ShapeGetGroup(shape), 0u) << e.type;
    EXPECT_EQ(cp53BodyIsStatic(body), e.is_static) << e.type;
    if (!e.is_static) {
      EXPECT_DOUBLE_EQ(cp53BodyGetMass(body), e.mass) << e.type;
    }
    live_info* entity = (live_info*)cp53BodyGetUserData(body);
    ASSERT_NE(entity, nullptr);
    EXPECT_EQ(entity->collision_type, e.type);
    EXPECT_EQ(entity->connectors[0].body, body);
    EXPECT_EQ(entity->connectors[0].shapes, std::vector<cpShape*>{shape});
  }
  cpBody* slider = cp53ShapeGetBody(shapes_of(s, CT_SLIDER)[0]);
  EXPECT_DOUBLE_EQ(cp53BodyGetPos(slider).x, 115.0 / 300);
  EXPECT_DOUBLE_EQ(cp53BodyGetPos(slider).y, 2 - 130.0 / 300);
  EXPECT_EQ(((live_info*)cp53BodyGetUserData(slider))->colour, 0xFFAAAAAAu);
  EXPECT_EQ(s->players[0]->colour, playerColor[0]);
}

// Each file is refused with the reason its author reads, and nothing of it is applied.
TEST_F(Level, UnloadableFilesChangeNothingAndSayWhy) {
  const std::string rect0 = rect(50, 250, 20, 100, "kind=\"player\" player=\"0\"");
  const std::string rect1 = rect(730, 250, 20, 100, "kind=\"player\" player=\"1\"");
  const std::string spawn = rect(390, 290, 20, 20, "");
  const std::string root = "width=\"800\" height=\"600\" p_match_length=\"99\"";
  const std::string head = "<?xml version=\"1.0\"?>\n<svg " + root + ">\n";
  const std::string zero(1, '\0');
  std::string deep, attributes;
  for (int i = 0; i < xml_max_depth; i++) deep += "<g>";  // inside the root: one too deep
  for (int i = 0; i < xml_max_attributes - 2; i++) attributes += " a" + std::to_string(i) + "=\"\"";
  auto copies = [](int n, const std::string& r) {
    std::string out;
    for (int i = 0; i < n; i++) out += r;
    return out;
  };
  struct {
    const char* what;
    std::string text;
    const char* why;
  } cases[] = {
      // The markup, each refused for one cause, named with where the reading stopped.
      {"not xml", "<<< not a level",
       "markup from line 1, column 1 is still open at the end of the file"},
      {"an element left open", head + "<g>\n",
       "an element from line 3, column 1 is still open at the end of the file"},
      {"an end tag of another element", svg(root, "<g>\n"),
       "its end tag at line 4, column 1 does not close the element open there, from line 3, "
       "column 1"},
      {"a comment the end cuts short", head + "<g>" + rect0 + "<!-- a note",
       "a comment from line 4, column 1 is still open at the end of the file"},
      {"too deep", svg(root, deep), "its markup nests 33 deep, over 32 (line 3, column 94)"},
      {"too many attributes", svg(root + attributes, ""),
       "its markup gives an element 257 attributes, over 256 (line 2, column 1965)"},
      {"UTF-16", std::string("\xFF\xFE<\0s\0v\0g\0/\0>\0", 14),
       "it is written in UTF-16, which the game does not read"},
      {"a byte-order mark inside", svg(root, "<g>\xEF\xBB\xBF</g>"),
       "it holds U+FEFF (a byte-order mark) past its start, which the parser reads as white space "
       "(line 3, column 4)"},
      {"a reference of no digits", svg(root, "<g>&#;</g>"),
       "it holds a numeric character reference that is not digits up to \";\" (line 3, column 4)"},
      {"a declaration's version without a value", "<?xml version ?>\n" + svg(root, players()),
       "its XML declaration is malformed (line 1, column 7)"},
      // Where the cause lies before the stop, the place is the cause's; a column counts
      // characters, a tab and a multi-byte one each one, a byte-order mark at the start none.
      {"an attribute with no \"=\" after tabs",
       svg(root, "<g>\t\t<rect x  y=\"1\"/></g>"), "it holds a malformed tag (line 3, column 12)"},
      {"an attribute with no \"=\" after a byte-order mark",
       "\xEF\xBB\xBF<svg width=\"800\" height>" + players() + "</svg>",
       "it holds a malformed tag (line 1, column 18)"},
      {"a quote left open after multi-byte text",
       svg(root, "<g><rect note=\"\xC3\xA9t\xC3\xA9\" x=\"1 y=\"2\"/></g>"),
       "it holds a malformed tag (line 3, column 23)"},
      {"a stray continuation byte", svg(root, "<g>\xA9</g>"),
       "it holds ill-formed UTF-8 at byte 0xA9 (line 3, column 4)"},
      {"UTF-16 without a byte-order mark, a newline first",
       std::string("\n\0<\0s\0v\0g\0/\0>\0", 14),
       "it is written in UTF-16, which the game does not read"},
      {"a zero byte", svg(root, "<g>" + zero + "</g>"),
       "it holds a zero byte at line 3, column 4, inside an element from line 3, column 1"},
      {"a tag cut by a zero byte", svg(root, "<g a=\"1\"" + zero + "/>"),
       "it holds a zero byte at line 3, column 9, inside a tag from line 3, column 1"},
      // What is not markup where the parser looks for it: never said to be empty.
      {"an empty file", "", "it is empty"},
      {"blanks", " \n\t\n", "it holds only white space, no markup"},
      {"binary starting with a zero", zero + "\x01\x02<svg/>",
       "it does not start with markup: its first byte after any white space is 0x00 (line 1, "
       "column 1)"},
      {"text before the root", "\n  level: " + svg(root, players()),
       "it does not start with markup: its first byte after any white space is 0x6C (line 2, "
       "column 3)"},
      {"a zero byte before the root", "<!-- a note -->" + zero + svg(root, players()),
       "it has no svg root element before the parser stops at a zero byte (line 1, column 16)"},
      // The parser reads a DOCTYPE up to its first ">": the rest of it is text outside the
      // root, where it stops.
      {"a DOCTYPE with declarations inside",
       "<!DOCTYPE svg [ <!ENTITY e \"x\"> ]>\n" + svg(root, players()),
       "it has no svg root element before the parser stops at text outside every element (line 1, "
       "column 33)"},
      {"an attribute given twice", svg(root + " width=\"9\"", ""),
       "it does not parse: Error parsing Element. (line 2, column 51)"},
      // The parser's own count is of tab stops of 4, and of bytes with no declaration.
      {"an attribute given twice after tabs", svg(root + "\t\twidth=\"9\"", ""),
       "it does not parse: Error parsing Element. (line 2, column 52)"},
      {"an attribute given twice after a byte-order mark",
       "\xEF\xBB\xBF<svg " + root + " width=\"9\">" + players() + "</svg>",
       "it does not parse: Error parsing Element. (line 1, column 51)"},
      {"an attribute given twice after multi-byte text, with no declaration",
       "<svg note=\"\xC3\xA9\xC3\xA9\xC3\xA9\" " + root + " width=\"9\">" + players() + "</svg>",
       "it does not parse: Error parsing Element. (line 1, column 62)"},
      {"no svg root", "<?xml version=\"1.0\"?><html width=\"8\" height=\"6\"/>",
       "it has no svg root element"},
      {"no width", svg("height=\"600\" p_match_length=\"99\"", players()),
       "its svg root has no width"},
      {"zero height", svg("width=\"800\" height=\"0\" p_match_length=\"99\"", players()),
       "its svg root's height is 0, not positive"},
      {"infinite width", svg("width=\"inf\" height=\"600\" p_match_length=\"99\"", players()),
       "its svg root's width is over 1.79769e+308, the largest number the game reads"},
      {"a width past a double", svg("width=\"1e400\" height=\"600\"", players()),
       "its svg root's width is over 1.79769e+308, the largest number the game reads"},
      {"text width", svg("width=\"wide\" height=\"600\" p_match_length=\"99\"", players()),
       "its svg root's width is not a number"},
      {"no player 1", svg(root, "<g>" + rect0 + "</g>"), "it has no rectangle of player 1"},
      {"player 1 without height",
       svg(root, "<g>" + rect0 + "<rect kind=\"player\" player=\"1\" x=\"1\" y=\"1\" "
                                 "width=\"5\"/></g>"),
       "player 1 has no box: its rectangle at x 1, y 1 has no height"},
      {"player 1 of no width",
       svg(root, "<g>" + rect0 + rect(700, 250, 0, 100, "kind=\"player\" player=\"1\"") + "</g>"),
       "player 1 has no box: its rectangle at x 700, y 250 is 0 x 100, of no positive size"},
      {"player 1 of negative width",
       svg(root, "<g>" + rect0 + rect(700, 250, -24, 100, "kind=\"player\" player=\"1\"") +
                     spawn + "</g>"),
       "player 1 has no box: its rectangle at x 700, y 250 is -24 x 100, of no positive size"},
      // Too small for the physics: the box rounds to nothing where the game keeps it.
      {"player 0 of a billionth of a pixel",
       svg(root, "<g><rect kind=\"player\" x=\"50\" y=\"250\" width=\"1e-9\" height=\"1e-9\"/>" +
                     rect1 + spawn + "</g>"),
       "player 0 has no box: its rectangle at x 50, y 250 is 1e-09 x 1e-09, so small that it "
       "rounds to nothing where the game keeps it"},
      {"player 1 of 1e-300 wide",
       svg(root, "<g>" + rect0 + "<rect kind=\"player\" player=\"1\" x=\"730\" y=\"250\" "
                                 "width=\"1e-300\" height=\"100\"/>" + spawn + "</g>"),
       "player 1 has no box: its rectangle at x 730, y 250 is 1e-300 x 100, so small that it "
       "rounds to nothing where the game keeps it"},
      // A value that is not a number is named, whatever rectangle holds it.
      {"a player whose x is nan",
       svg(root, "<g><rect kind=\"player\" x=\"nan\" y=\"250\" width=\"20\" height=\"100\"/>" +
                     rect1 + spawn + "</g>"),
       "the x of a player of 20 x 100 is not a number"},
      {"a slider whose height is text",
       svg(root, players("<rect kind=\"slider\" x=\"300\" y=\"100\" width=\"20\" height=\"tall\"/>")),
       "the height of a slider at x 300, y 100 is not a number"},
      {"player 1 nested",
       svg(root, "<g>" + rect0 + "<g>" + rect1 + "</g></g>"), "it has no rectangle of player 1"},
      {"player 1 beyond single precision",
       svg(root, "<g>" + rect0 + rect(1e39, 250, 20, 100, "kind=\"player\" player=\"1\"") +
                     "</g>"),
       "a player at x 1e+39, y 250 of 20 x 100 passes the edge of the drawing's 800 x 600"},
      {"player 0 at x 1e38, where its width rounds to nothing",
       svg(root, "<g>" + rect(1e38, 250, 20, 100, "kind=\"player\" player=\"0\"") + rect1 +
                     spawn + "</g>"),
       "a player at x 1e+38, y 250 of 20 x 100 passes the edge of the drawing's 800 x 600"},
      // Numbers past an int, which the C library's conversion wraps to 0 and 1, and text.
      {"player 0 numbered 2^32",
       svg(root, "<g>" + rect(50, 250, 20, 100, "kind=\"player\" player=\"4294967296\"") + rect1 +
                     spawn + "</g>"),
       "it has no rectangle of player 0"},
      {"player 1 numbered 2^32 + 1",
       svg(root, "<g>" + rect0 + rect(730, 250, 20, 100, "kind=\"player\" player=\"4294967297\"") +
                     spawn + "</g>"),
       "it has no rectangle of player 1"},
      {"player 0 numbered in words",
       svg(root, "<g>" + rect(50, 250, 20, 100, "kind=\"player\" player=\"zero\"") + rect1 +
                     spawn + "</g>"),
       "it has no rectangle of player 0"},
      {"no spawn rectangle",
       svg(root, "<g>" + rect0 + rect1 + rect(300, 100, 20, 20, "kind=\"slider\"") + "</g>"),
       "it has no spawn rectangle (a rectangle of no kind)"},
      {"a spawn of no size", svg(root, "<g>" + rect0 + rect1 + rect(390, 290, 0, 0, "") + "</g>"),
       "the spawn rectangle at x 390, y 290 is 0 x 0, of no positive size"},
      {"a last spawn of no height after a good one",
       svg(root, players(rect(390, 290, 20, -1, "kind=\"spawn\""))),
       "the spawn rectangle at x 390, y 290 is 20 x -1, of no positive size"},
      {"a last spawn of no height",
       svg(root, players("<rect x=\"390\" y=\"290\" width=\"20\"/>")),
       "the spawn rectangle at x 390, y 290 has no height"},
      {"a spawn beyond single precision",
       svg(root, "<g>" + rect0 + rect1 + rect(390, 290, 1e39, 20, "") + "</g>"),
       "a spawn rectangle at x 390, y 290 of 1e+39 x 20 passes the edge of the drawing's 800 x "
       "600"},
      {"more boxes than the physics can build at once",
       svg(root, players(copies(level_max_boxes - 1, rect(300, 100, 20, 20, "kind=\"slider\"")))),
       "it holds 4097 player, slider and separator rectangles, over 4096"},
      {"more rectangles than the bound, of no size",
       svg(root, players(copies(level_max_boxes - 1, rect(300, 100, 0, 20, "kind=\"slider\"")))),
       "it holds 4097 player, slider and separator rectangles, over 4096"},
      {"player 1 beyond the drawing's right edge",
       svg(root, "<g>" + rect0 + rect(790, 250, 20, 100, "kind=\"player\" player=\"1\"") + spawn +
                     "</g>"),
       "a player at x 790, y 250 of 20 x 100 passes the edge of the drawing's 800 x 600"},
      {"a spawn above the drawing",
       svg(root, "<g>" + rect0 + rect1 + rect(390, -10, 20, 20, "") + "</g>"),
       "a spawn rectangle at x 390, y -10 of 20 x 20 passes the edge of the drawing's 800 x 600"},
      // An editor's millimetres over a viewBox, and a scaled group: the boxes are drawn
      // inside, but in units the reader does not apply.
      {"a drawing in millimetres with a viewBox",
       svg("width=\"338.6mm\" height=\"211.7mm\" viewBox=\"0 0 1280 800\" "
           "p_match_length=\"99\"",
           "<g>" + rect(100, 340, 30, 120, "kind=\"player\" player=\"0\"") +
               rect(1150, 340, 30, 120, "kind=\"player\" player=\"1\"") +
               rect(630, 390, 20, 20, "") + "</g>"),
       "a player at x 100, y 340 of 30 x 120 passes the edge of the drawing's 338.6 x 211.7"},
      {"a group scaled by a transform",
       svg(root, "<g transform=\"scale(0.5)\">" +
                     rect(100, 500, 40, 200, "kind=\"player\" player=\"0\"") +
                     rect(1460, 500, 40, 200, "kind=\"player\" player=\"1\"") +
                     rect(780, 580, 40, 40, "") + "</g>"),
       "a player at x 100, y 500 of 40 x 200 passes the edge of the drawing's 800 x 600"},
      {"a slider far beyond the drawing",
       svg(root, players(rect(0, 100, 1e30, 20, "kind=\"slider\""))),
       "a slider at x 0, y 100 of 1e+30 x 20 passes the edge of the drawing's 800 x 600"},
      // Beyond the drawing, though the game's single precision rounds it to nothing.
      {"a slider at x 1e38", svg(root, players(rect(1e38, 100, 20, 20, "kind=\"slider\""))),
       "a slider at x 1e+38, y 100 of 20 x 20 passes the edge of the drawing's 800 x 600"},
      {"a slider at x 1e39", svg(root, players(rect(1e39, 100, 20, 20, "kind=\"slider\""))),
       "a slider at x 1e+39, y 100 of 20 x 20 passes the edge of the drawing's 800 x 600"},
      {"a slider 1e39 wide", svg(root, players(rect(0, 100, 1e39, 20, "kind=\"slider\""))),
       "a slider at x 0, y 100 of 1e+39 x 20 passes the edge of the drawing's 800 x 600"},
      {"a drawing over 16 times as wide as high",
       svg("width=\"9601\" height=\"600\" p_match_length=\"99\"", players()),
       "the drawing is 16.002 times as wide as high, over 16"},
      {"bullets taller than the arena",
       svg(root, "<g>" + rect0 + rect1 + rect(90, 0, 601, 20, "") + "</g>"),
       "the spawn rectangle is 601 wide, over the drawing's height, 600"},
      // Figures that round alike to three digits, or add up inside the edge to six.
      {"bullets a tenth taller than the arena",
       svg("width=\"800\" height=\"799.6\"",
           "<g>" + rect0 + rect1 + rect(0, 0, 799.7, 20, "") + "</g>"),
       "the spawn rectangle is 799.7 wide, over the drawing's height, 799.6"},
      {"a slider a hundredth beyond the right edge",
       svg("width=\"12800\" height=\"800\"",
           "<g>" + rect0 + rect1 + rect(390, 290, 20, 20, "") +
               rect(12790.25, 100, 9.76, 20, "kind=\"slider\"") + "</g>"),
       "a slider at x 12790.25, y 100 of 9.76 x 20 passes the edge of the drawing's 12800 x 800"},
      {"a drawing too wide for the arena", svg("width=\"1e300\" height=\"1e-300\"", players()),
       "the drawing is inf times as wide as high, over 16"},
      {"a drawing too narrow for the arena", svg("width=\"1e-300\" height=\"600\"", players()),
       "the drawing is 6e+302 times as high as wide, over 16"},
      // The cost of the boxes, measured by the physics, over its bounds: boxes piled on one
      // spot meet each other on every cell they share, and small ones drawn on one another
      // stay in contact, pair by pair.
      {"moving boxes piled on one spot",
       svg(root, players(copies(90, rect(300, 100, 90, 90, "kind=\"slider\"")))),
       "its players and sliders meet 130522 shapes on the cells they cover at a physics step, "
       "over 120000"},
      {"small moving boxes piled by the hundred",
       svg(root, players(copies(100, rect(300, 100, 10, 10, "kind=\"slider\"")))),
       "its boxes touch in 4950 pairs at a physics step, over 1024"},
      {"moving boxes covering the drawing more than twice",
       svg(root, players(copies(2, rect(0, 0, 800, 600, "kind=\"slider\"")))),
       "the moving boxes cover the drawing 2.01 times over, over 2"},
      {"17 separators as large as the drawing",
       svg(root, players(copies(17, rect(0, 0, 800, 600, "kind=\"sep\"")))),
       "the separators meet 17 times the drawing's cells, over 16"},
  };
  spaceinfo* s = world();
  std::string why = "unset";
  EXPECT_EQ(load_svg("no-such-level.svg", s, &why), nullptr);
  EXPECT_EQ(why, "") << "an absent file is no refusal";
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    write_file("test.svg", c.text);
    EXPECT_EQ(load_svg("test.svg", s, &why), nullptr);
    EXPECT_EQ(why, c.why);
    EXPECT_EQ(match_length, params.length);
    EXPECT_EQ(shapes_of(s, CT_PLAYER).size(), 0u);
    EXPECT_TRUE(s->lives.empty());
  }
}

// The root is the first element named svg: a comment or CDATA of that text before it is
// a node of the same value, and no root.
TEST_F(Level, TheRootIsTheFirstSvgElementBehindNodesOfThatText) {
  for (const char* before : {"<!--svg-->", "<![CDATA[svg]]>", "<!--svg-->\n<![CDATA[svg]]>\n"}) {
    SCOPED_TRACE(before);
    std::string text = arena("", "p_match_length=\"61\"");
    text.insert(text.find("<svg"), before);
    free_worlds();
    ASSERT_NE(load(text), nullptr);
    EXPECT_EQ(match_length, 61);
  }
}

// The geometry limits themselves are allowed: a drawing 16 times as wide as high, a
// spawn as wide as the drawing is high, boxes on the drawing's edges.
TEST_F(Level, DrawingsAtTheGeometryLimitsLoad) {
  const std::string edge_boxes = rect(0, 0, 800, 20, "kind=\"sep\"") +
                                 rect(780, 580, 20, 20, "kind=\"slider\"");
  const std::string cases[] = {
      svg("width=\"9600\" height=\"600\"", players(edge_boxes)),
      svg("width=\"800\" height=\"600\"",
          "<g>" + rect(50, 250, 20, 100, "kind=\"player\" player=\"0\"") +
              rect(730, 250, 20, 100, "kind=\"player\" player=\"1\"") +
              rect(100, 0, 600, 20, "") + edge_boxes + "</g>"),
  };
  for (const std::string& text : cases) {
    free_worlds();
    EXPECT_NE(load(text), nullptr) << text;
  }
}

// A box written flush with an edge of a drawing of fractional size lies within it,
// though its far edge, x + width, rounds a few ulps beyond; moved out by a thousandth of
// the drawing it does not. The numbers are as editors write them: US Letter in
// millimetres, and a drawing whose right edge x + width overshoots in binary.
TEST_F(Level, BoxesFlushWithTheEdgeOfAFractionalDrawingAreInside) {
  struct {
    const char* what;
    double W, H;
    const char* kind;  // of the box under test; the others stay well inside
    double x, y, w, h;
  } cases[] = {
      {"player flush right", 564.564, 317.317, "player", 498.391, 100, 66.173, 80},
      {"slider flush right", 279.4, 215.9, "slider", 278.189, 80, 1.211, 20},
      {"separator flush at the bottom", 279.4, 215.9, "sep", 100, 151.604, 20, 64.296},
      {"separator filling the drawing", 279.4, 215.9, "sep", 0, 0, 279.4, 215.9},
      {"spawn flush right", 564.564, 317.317, "", 498.391, 100, 66.173, 66.173},
  };
  auto text = [](const char* fmt, double v) {
    char buf[64];
    snprintf(buf, sizeof buf, fmt, v);
    return std::string(buf);
  };
  for (const auto& c : cases) {
    for (double out : {0.0, 0.001}) {
      SCOPED_TRACE(std::string(c.what) + (out > 0 ? ", moved out" : ""));
      double x = c.x, y = c.y;
      (c.x + c.w >= c.W ? x : y) += out * (c.x + c.w >= c.W ? c.W : c.H);
      std::string tested = "<rect kind=\"" + std::string(c.kind) + "\" x=\"" +
                           text("%.10g", x) + "\" y=\"" + text("%.10g", y) + "\" width=\"" +
                           text("%.10g", c.w) + "\" height=\"" + text("%.10g", c.h) + "\"/>\n";
      double W = c.W, H = c.H;
      std::string body =
          rect(W * 0.1, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"0\"") +
          rect(W * 0.85, H * 0.4, W * 0.02, H * 0.2, "kind=\"player\" player=\"1\"");
      if (*c.kind) body = rect(W * 0.45, H * 0.45, W * 0.02, W * 0.02, "") + body;
      free_worlds();
      level_idiom* level = load(svg("width=\"" + text("%g", W) + "\" height=\"" + text("%g", H) +
                                        "\"",
                                    "<g>" + body + tested + "</g>"));
      EXPECT_EQ(level != nullptr, out == 0);
    }
  }
}

// Inputs that once crashed the reader under the fuzzer: each is read without a fault,
// and a level it gives has both players.
TEST_F(Level, FuzzRegressionsReadCleanly) {
  std::vector<std::string> inputs = fuzz_regressions("load_svg");
  ASSERT_FALSE(inputs.empty());
  for (const std::string& path : inputs) {
    SCOPED_TRACE(path);
    free_worlds();
    level_idiom* level = load_svg(path, world());
    loaded.emplace_back(level);
    if (!level) continue;
    EXPECT_NE(world()->players[0], nullptr);
    EXPECT_NE(world()->players[1], nullptr);
  }
}

TEST_F(Level, WorkingDirectoryLevelTakesPrecedence) {
  game_mode = 1;
  map_init();
  ASSERT_NE(li, nullptr);
  EXPECT_NE(strstr(li->name.c_str(), "/data/level1.svg"), nullptr) << li->name;

  write_file("level1.svg", arena("", "p_match_length=\"77\""));
  map_init();
  EXPECT_EQ(li->name, "level1.svg");
  EXPECT_EQ(match_length, 77);

  // A local file that cannot be loaded falls back on the built-in one.
  write_file("level1.svg", svg("width=\"800\" height=\"600\"", "<g></g>"));
  map_init();
  EXPECT_NE(strstr(li->name.c_str(), "/data/level1.svg"), nullptr) << li->name;
  EXPECT_NE(spaces[0].players[0], nullptr);
  EXPECT_NE(spaces[0].players[1], nullptr);
}

// Every square meets each separator on each cell it covers: the deeper the separators lie
// where a square can fly, the fewer squares the match may hold. On a drawing 600 high
// squares of 20 px cover up to 4 cells and squares of 100 px 25; a separator as large as
// the drawing lies on every cell, one of 30 x 30 px on one to four.
TEST_F(Level, SeparatorsDrawnDeepTakeFromTheBulletCap) {
  struct {
    int seps, side, spawn;  // separators of side x side px, or as large as the drawing (0)
    long meets;
    int cap;
  } cases[] = {{0, 0, 20, 0, world_max_bullets},  {7, 0, 20, 28, world_max_bullets},
               {8, 0, 20, 32, 1400},              {16, 0, 20, 64, 700},
               {0, 0, 100, 0, 240},               {16, 0, 100, 400, 112},
               // Stacked on one small spot: the average depth is under 2, but a square
               // that flies over the spot meets them all on each cell it shares with them.
               {200, 30, 20, 800, 56},            {200, 30, 100, 800, 56}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.seps) + " separators of " + std::to_string(c.side) +
                 ", squares of " + std::to_string(c.spawn));
    std::string boxes = rect(400 - c.spawn / 2, 300 - c.spawn / 2, c.spawn, c.spawn, "");
    for (int i = 0; i < c.seps; i++)
      boxes += c.side ? rect(600, 450, c.side, c.side, "kind=\"sep\"")
                      : rect(0, 0, 800, 600, "kind=\"sep\"");
    write_file("level0.svg", arena(boxes));
    game_mode = 0;
    map_init();
    ASSERT_EQ(li->name, "level0.svg");
    EXPECT_EQ(spaces[0].sep_meets, c.meets);
    EXPECT_EQ(spaces[0].max_bullets, c.cap);
  }
}

TEST_F(Level, OtherProportionsKeepTheArenaInViewAndTheBoxesInside) {
  struct {
    int w, h;
    double zoom;
  } cases[] = {{1600, 600, 0.5}, {600, 600, 1.0}, {800, 600, 1.0}};
  for (auto& c : cases) {
    std::string body = "<g>" +
                       rect(0, 250, 20, 100, "kind=\"player\" player=\"0\"") +
                       rect(c.w - 20, 250, 20, 100, "kind=\"player\" player=\"1\"") +
                       rect(c.w / 2, 290, 20, 20, "") + "</g>";
    write_file("level0.svg", svg("width=\"" + std::to_string(c.w) + "\" height=\"" +
                                     std::to_string(c.h) + "\"",
                                 body));
    map_init();
    const cpRect B = li->level_bounds;
    EXPECT_DOUBLE_EQ(li->zoom, c.zoom) << c.w;
    // The view, half-width (1/aspect)/zoom about the camera, covers the drawing.
    player_handler* h = player_handler::all_players[0];
    EXPECT_EQ(h->camera.x, B.x);
    EXPECT_EQ(h->camera.y, B.y);
    EXPECT_GE((1 / aspect) / h->zoom, B.hw - 1e-6) << c.w;
    // Both boxes touch the side walls' inner faces and nothing goes beyond them.
    spaceinfo* s = &spaces[0];
    cpBB left = cp53ShapeGetBB(s->players[0]->connectors[0].shapes[0]);
    cpBB right = cp53ShapeGetBB(s->players[1]->connectors[0].shapes[0]);
    EXPECT_NEAR(left.l, B.x - B.hw, 1e-6) << c.w;
    EXPECT_NEAR(right.r, B.x + B.hw, 1e-6) << c.w;
    EXPECT_NEAR(left.t - left.b, 2.0 / 6, 1e-9) << c.w;
    EXPECT_NEAR(left.r - left.l, 2.0 * 20 / c.h, 1e-9) << c.w;
  }
}

TEST_F(Level, BuiltInLevelsAreCompleteAndDiffer) {
  const char* names[] = {"p_aim_period_factor_left", "p_aim_period_factor_right",
                         "p_aim_period_phase_left",  "p_aim_period_phase_right",
                         "p_aim_period_swing",       "p_aim_period_offset",
                         "p_bullet_period_curve",    "p_bullet_period_maxout",
                         "p_bullet_period_end",      "p_bullet_period_start",
                         "p_immortal_bullets",       "p_immaterial_bullets",
                         "p_match_length",           "p_random_spray"};
  double lengths[3];
  size_t sliders[3], seps[3] = {0, 0, 0};
  for (int mode = 0; mode < 3; mode++) {
    game_mode = mode;
    map_init();
    ASSERT_NE(li, nullptr);
    ASSERT_NE(strstr(li->name.c_str(), "/data/level"), nullptr) << li->name;
    TiXmlDocument doc(li->name.c_str());
    ASSERT_TRUE(doc.LoadFile());
    const TiXmlElement* root = doc.FirstChildElement("svg");
    ASSERT_NE(root, nullptr);
    for (const char* name : names) EXPECT_NE(root->Attribute(name), nullptr) << mode << name;

    spaceinfo* s = &spaces[0];
    ASSERT_NE(s->players[0], nullptr);
    ASSERT_NE(s->players[1], nullptr);
    cpVect p0 = cp53BodyGetPos(s->players[0]->body_in(s));
    cpVect p1 = cp53BodyGetPos(s->players[1]->body_in(s));
    const cpRect B = li->level_bounds;
    EXPECT_LT(p0.x, B.x - B.hw / 2) << "player 0 defends the left wall";
    EXPECT_GT(p1.x, B.x + B.hw / 2);
    EXPECT_GT(wallsize.hw, 0);
    EXPECT_LT(fabs(wallsize.x - B.x), B.hw / 2) << "bullets leave from the middle";
    lengths[mode] = match_length;
    EXPECT_EQ(s->max_bullets, world_bullet_cap(wallsize, 0)) << "their separators lie shallow";
    sliders[mode] = shapes_of(s, CT_SLIDER).size();
    for (cpShape* sep : shapes_of(s, CT_SEPARATOR))  // those drawn, not the edges'
      seps[mode] += cp53ShapeGetBB(sep).r > B.x - B.hw && cp53ShapeGetBB(sep).l < B.x + B.hw;
  }
  EXPECT_EQ(sliders[0] + seps[0], 0u);
  EXPECT_GT(sliders[1], 0u);
  EXPECT_GT(seps[2], 0u);
  EXPECT_NE(lengths[0], lengths[1]);
  EXPECT_NE(lengths[1], lengths[2]);
}

TEST_F(Level, WithoutAnyLoadableLevelFileTheGameEndsNamingIt) {
  game_mode = 7;  // no such file anywhere
  EXPECT_EXIT(map_init(), testing::ExitedWithCode(1), "level7.svg");
}

}  // namespace
