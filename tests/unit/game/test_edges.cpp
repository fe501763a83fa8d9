// What holds the boxes in the drawing: the walls at the top and bottom, the walls or the
// edge separators at the sides, all solved by the physics as contacts; and, for a box
// flung through a wall within one step, the net beyond the walls' outer faces.
#include <math.h>

#include <random>
#include <tuple>

#include "game/match.h"
#include "world_support.h"
#include "common/sdl_events.h"

namespace {

// What a player's keys do over a match: before each game step, the presses and releases
// of its movement bindings, in order.
struct key_press {
  int binding;
  bool down;
};
typedef std::vector<std::vector<key_press>> key_script;

// The most game steps a built-in match takes, with its second to get ready.
const int kMatchSteps = 81 + ticks_per_second * 60;

// Keys held up (+1) or down (-1), or let go (0), for so many game steps each, over and over.
struct hold {
  int direction, steps;
};
key_script held(std::initializer_list<hold> holds) {
  key_script out(kMatchSteps);
  int length = 0;
  for (const hold& h : holds) length += h.steps;
  int was = 0;
  for (int t = 0; t < kMatchSteps; t++) {
    int step = t % length, want = 0;
    for (const hold& h : holds) {
      if (step < h.steps) {
        want = h.direction;
        break;
      }
      step -= h.steps;
    }
    if (want == was) continue;
    // Move left steers up, Move down steers down.
    if (was) out[t].push_back({was > 0 ? BIND_MOVE_LEFT : BIND_MOVE_DOWN, false});
    if (want) out[t].push_back({want > 0 ? BIND_MOVE_LEFT : BIND_MOVE_DOWN, true});
    was = want;
  }
  return out;
}

// A tap shorter than a frame every `every` steps: pressed and let go between two of them.
key_script tapping(int binding, int every) {
  key_script out(kMatchSteps);
  for (int t = 0; t < kMatchSteps; t += every) out[t] = {{binding, true}, {binding, false}};
  return out;
}

// Steering as a player might: any of the four movement keys (two steer up, two down)
// pressed or let go after a random wait, runs of taps shorter than a frame at random
// paces, quick flurries, and rests with every key let go of up to 15 s; all from a seed.
key_script random_keys(unsigned seed) {
  std::mt19937 random_bits(seed);
  auto below = [&](unsigned n) { return (int)(random_bits() % n); };
  const int keys[4] = {BIND_MOVE_LEFT, BIND_MOVE_RIGHT, BIND_MOVE_UP, BIND_MOVE_DOWN};
  bool down[4] = {false, false, false, false};
  key_script out(kMatchSteps);
  for (int t = 0; t < kMatchSteps;) {
    const int kind = below(8), k = below(4);
    if (kind < 3) {  // one key pressed or let go, then a wait
      out[t].push_back({keys[k], down[k] = !down[k]});
      t += 1 + below(kind == 0 ? 8 : 400);
    } else if (kind < 5) {  // a run of taps
      const int every = 1 + below(8), end = std::min(kMatchSteps, t + 1 + below(800));
      if (down[k]) out[t].push_back({keys[k], down[k] = false});
      for (; t < end; t += every) {
        out[t].push_back({keys[k], true});
        out[t].push_back({keys[k], false});
      }
    } else if (kind < 7) {  // a flurry: each step a key pressed or let go
      for (int end = std::min(kMatchSteps, t + 1 + below(40)); t < end; t++) {
        const int j = below(4);
        out[t].push_back({keys[j], down[j] = !down[j]});
      }
    } else {  // a rest
      for (int j = 0; j < 4; j++)
        if (down[j]) out[t].push_back({keys[j], down[j] = false});
      t += 1 + below(ticks_per_second * 15);
    }
  }
  return out;
}

// The built-in levels, as shipped and immortal.
struct built_in_form {
  int mode;
  bool immortal;
};

void PrintTo(const built_in_form& form, std::ostream* out) {
  *out << "level" << form.mode << (form.immortal ? " immortal" : " as shipped");
}

std::string form_name(const built_in_form& form) {
  return "level" + std::to_string(form.mode) + (form.immortal ? "_immortal" : "_as_shipped");
}

const built_in_form kBuiltInForms[] = {{0, false}, {0, true}, {1, false},
                                       {1, true},  {2, false}, {2, true}};

class Edges : public game_test {
 protected:
  // A built-in level in one of its forms, written as the level file of mode 1.
  static void write_built_in(const built_in_form& form) {
    std::string level = built_in(form.mode, form.immortal);
    ASSERT_FALSE(level.empty()) << form.mode;
    write_file("level0.svg", level);
  }
  static cpBB box_of(player_info* p) { return cp53ShapeGetBB(p->connectors[0].shapes[0]); }

  // The world as the physics alone would hold it: no net, and the edge separators left in
  // place, so that every shape keeps its identity in the index, but meeting nothing.
  static void without_edge_rules(spaceinfo* s) {
    s->box_net = {0, 0, INFINITY, INFINITY};
    for (cpShape* shape : shapes_of(s, CT_SEPARATOR)) {
      cpBB bb = cp53ShapeGetBB(shape);
      const cpRect& d = li->level_bounds;
      if (bb.r <= d.x - d.hw || bb.l >= d.x + d.hw) cp53ShapeSetLayers(shape, 0);
    }
  }

  // Every moving body's position after each game step of a whole match, both players
  // steered by their controllers as a keyboard script says; the first step after which
  // either player's box passes a side edge of the drawing (or the match's length); and
  // what the match's rules did: the due shots, those made, those each rule skipped, and
  // the bodies the net and the far bound caught.
  struct match_path {
    std::vector<std::vector<double>> frames;
    size_t passes_side;
    long due, made;
    match_skip_counts skips;
    long net_catches, bound_catches, jam_removals;
  };
  static match_path play(int seed, bool edge_rules, const key_script* const scripts[2]) {
    // The level's controllers take the players' default keys.
    for (control_record& r : defaults) r = control_record();
    set_default_bindings();
    map_init();
    spaceinfo* s = &spaces[0];
    if (!edge_rules) without_edge_rules(s);
    const cpRect d = li->level_bounds;
    srandom(seed);
    game_halt = false;
    vell_automaton m;
    match_path out;
    out.passes_side = (size_t)-1;
    out.due = out.made = 0;
    for (int t = 0; m.phase < MATCH_RESULT; t++) {
      for (int i = 0; i < 2; i++) {
        player_handler* h = player_handler::all_players[i];
        if (t >= (int)scripts[i]->size()) continue;
        for (const key_press& k : (*scripts[i])[t]) {
          SDL_Event e = (k.down ? key_down : key_up)(h->controls.bindings[k.binding].key, 0);
          h->input(e);
        }
      }
      for (player_handler* h : player_handler::all_players) h->tick();
      int live = s->bullets, next = m.next_shot;
      m.tick();
      out.due += m.phase == MATCH_PLAY && m.next_shot != next;
      out.made += s->bullets - live;
      world_step(s);
      audio_reset();
      std::vector<double> at;
      for (live_info* e : s->lives) {
        cpVect p = cp53BodyGetPos(e->connectors[0].body);
        at.push_back(p.x), at.push_back(p.y);
      }
      for (cpShape* shape : shapes_of(s, CT_BULLET)) {
        cpVect p = cp53BodyGetPos(cp53ShapeGetBody(shape));
        at.push_back(p.x), at.push_back(p.y);
      }
      out.frames.push_back(at);
      for (player_info* p : s->players) {
        cpBB bb = box_of(p);
        if (out.passes_side == (size_t)-1 && (bb.l < d.x - d.hw || bb.r > d.x + d.hw))
          out.passes_side = out.frames.size() - 1;
      }
    }
    out.skips = match_skips;
    out.net_catches = s->net_catches;
    out.bound_catches = s->bound_catches;
    out.jam_removals = s->jam_removals;
    return out;
  }

  // A whole match played with our rules and with the walls alone, from the same seed and
  // scripts: every body follows the same path to the last bit, at least until a player's
  // box would pass a side edge of the drawing; every due shot leaves, no rule skips one,
  // and nothing is caught by the net or the far bound.
  static void expect_the_walls_path(const std::string& name, int seed,
                                    const key_script* const scripts[2]) {
    SCOPED_TRACE(name);
    match_path ours = play(seed, true, scripts), walls = play(seed, false, scripts);
    ASSERT_EQ(ours.frames.size(), walls.frames.size());
    size_t part = 0;
    while (part < ours.frames.size() && ours.frames[part] == walls.frames[part]) part++;
    if (part < ours.frames.size())
      printf("%s: the paths part after step %zu; a player passes a side edge after %zu\n",
             name.c_str(), part, walls.passes_side);
    EXPECT_GE(part, std::min(walls.passes_side, ours.frames.size()));
    EXPECT_GT(ours.due, 50);
    EXPECT_EQ(ours.made, ours.due);
    EXPECT_EQ(ours.skips.cap, 0);
    EXPECT_EQ(ours.skips.contacts, 0);
    EXPECT_EQ(ours.skips.pile, 0);
    EXPECT_EQ(ours.skips.crowd, 0);
    EXPECT_EQ(ours.net_catches, 0);
    EXPECT_EQ(ours.bound_catches, 0);
    EXPECT_EQ(ours.jam_removals, 0);
  }
};

class BuiltInMatches : public Edges, public ::testing::WithParamInterface<built_in_form> {};

// Whole matches of each built-in level: 20 seeds with both players steered by scripts
// (player 1 takes the script of the seed's place in the cycle, player 2 the one as many
// places on again), and 5 with nobody at the keys.
TEST_P(BuiltInMatches, FollowThePathsOfTheWallsAloneAndFireEveryDueShot) {
  const built_in_form form = GetParam();
  write_built_in(form);
  // Up and down, with rests against the edges and in the field, keys held or let go.
  const key_script scripts[] = {
      held({{+1, 190}, {-1, 170}}),
      held({{+1, 120}, {0, 80}, {-1, 250}, {0, 40}}),
      held({{-1, 300}, {+1, 300}}),
      held({{+1, 30}, {-1, 25}}),
      held({{0, 160}, {+1, 140}, {0, 30}, {-1, 140}}),
      held({{-1, 60}, {0, 40}, {+1, 200}, {-1, 100}}),
  };
  const key_script idle = held({{0, 1}});
  const int n = sizeof scripts / sizeof scripts[0];
  const std::string level =
      "level" + std::to_string(form.mode) + (form.immortal ? " immortal" : "") + ", seed ";
  for (int seed = 1; seed <= 20; seed++) {
    const key_script* both[2] = {&scripts[seed % n], &scripts[(seed % n + seed) % n]};
    expect_the_walls_path(level + std::to_string(seed) + ", scripts " +
                              std::to_string(seed % n) + " and " +
                              std::to_string((seed % n + seed) % n),
                          seed, both);
  }
  for (int seed = 1; seed <= 5; seed++) {
    const key_script* both[2] = {&idle, &idle};
    expect_the_walls_path(level + std::to_string(seed) + ", nobody steering", seed, both);
  }
}

// The same over 20 seeds with player 1 tapping up shorter than a frame every 4 steps and
// player 2 resting 10 s, then steering up: squares come to rest touching on the spawn
// now and then, and the shots made on them must still leave.
TEST_P(BuiltInMatches, FollowThePathsOfTheWallsAloneWhileOnePlayerTapsAndTheOtherRests) {
  const built_in_form form = GetParam();
  write_built_in(form);
  const key_script taps = tapping(BIND_MOVE_LEFT, 4);
  const key_script rest_then_up = held({{0, 10 * ticks_per_second}, {+1, kMatchSteps}});
  for (int seed = 1; seed <= 20; seed++) {
    const key_script* both[2] = {&taps, &rest_then_up};
    expect_the_walls_path("level" + std::to_string(form.mode) +
                              (form.immortal ? " immortal" : "") + ", seed " +
                              std::to_string(seed) + ", tapping and resting",
                          seed, both);
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BuiltInMatches, ::testing::ValuesIn(kBuiltInForms),
                         [](const ::testing::TestParamInfo<built_in_form>& param) {
                           return form_name(param.param);
                         });

// The same with both players steered by random keys, a script of their own from each
// seed: 100 seeds of each level and form, in shards that run side by side. Under a
// sanitizer, which looks at memory and threads rather than paths, the first shard.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
const int kRandomSeeds = 10;
#else
const int kRandomSeeds = 100;
#endif
const int kSeedsAShard = 10;

class RandomSteering : public Edges,
                       public ::testing::WithParamInterface<std::tuple<built_in_form, int>> {};

TEST_P(RandomSteering, FollowsThePathsOfTheWallsAloneAndFiresEveryDueShot) {
  const built_in_form form = std::get<0>(GetParam());
  const int shard = std::get<1>(GetParam());
  write_built_in(form);
  for (int seed = shard * kSeedsAShard + 1; seed <= (shard + 1) * kSeedsAShard; seed++) {
    const key_script keys[2] = {random_keys(2 * seed), random_keys(2 * seed + 1)};
    const key_script* both[2] = {&keys[0], &keys[1]};
    expect_the_walls_path("level" + std::to_string(form.mode) +
                              (form.immortal ? " immortal" : "") + ", random keys of seed " +
                              std::to_string(seed),
                          seed, both);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Levels, RandomSteering,
    ::testing::Combine(::testing::ValuesIn(kBuiltInForms),
                       ::testing::Range(0, kRandomSeeds / kSeedsAShard)),
    [](const ::testing::TestParamInfo<std::tuple<built_in_form, int>>& param) {
      const int shard = std::get<1>(param.param);
      return form_name(std::get<0>(param.param)) + "_seeds_" +
             std::to_string(shard * kSeedsAShard + 1) + "_to_" +
             std::to_string((shard + 1) * kSeedsAShard);
    });

// Steered against the top or the bottom for a while, then away: the box leaves at once.
TEST_F(Edges, ABoxRestingAtAnEdgeLeavesItAsSoonAsItIsSteeredAway) {
  const std::string level = built_in(0, false);
  ASSERT_FALSE(level.empty());
  write_file("level0.svg", level);
  for (int edge : {+1, -1}) {
    for (int rest = 1; rest <= 120; rest++) {
      SCOPED_TRACE((edge > 0 ? "top, rested " : "bottom, rested ") + std::to_string(rest));
      map_init();
      spaceinfo* s = &spaces[0];
      player_info* p = s->players[0];
      const cpRect d = li->level_bounds;
      auto gap = [&] {
        cpBB bb = box_of(p);
        return edge > 0 ? d.y + d.hh - bb.t : bb.b - (d.y - d.hh);
      };
      p->target = cpv(0, 1.5 * edge);
      int steps = 0;
      while (gap() > 1e-3 && steps++ < 400) world_step(s);
      ASSERT_LT(steps, 400) << "never reached the edge";
      for (int i = 0; i < rest; i++) world_step(s);
      p->target = cpv(0, -1.5 * edge);
      double last = gap();
      for (int frame = 1; frame <= 40; frame++) {
        world_step(s);
        double now = gap();
        if (frame >= 2) {
          EXPECT_GT(now, last) << "frame " << frame;
        }
        last = now;
      }
      EXPECT_GT(last, 0.5) << "it went on its way";
      EXPECT_EQ(s->net_catches, 0);
    }
  }
}

// Where the side walls stand a bullet's side beyond the drawing, a player knocked
// sideways stops at the drawing's edge, on the edge separator, and turns back as off a
// wall; a slider and a bullet pass on to the wall. Where the walls stand on the edges
// there are no edge separators.
TEST_F(Edges, PlayersStopAtTheSideEdgesWhereTheWallsStandBeyond) {
  for (bool immortal : {false, true}) {
    SCOPED_TRACE(immortal ? "immortal" : "mortal");
    write_file("level0.svg",
               arena(rect(30, 50, 30, 30, "kind=\"slider\""),
                     std::string("p_bullet_period_start=\"100\" p_immortal_bullets=\"") +
                         (immortal ? "1\"" : "0\"")));
    map_init();
    spaceinfo* s = &spaces[0];
    const cpRect d = li->level_bounds;
    const double wall = cp53ShapeGetBB(scoreBlocks[0]).r;  // its inner face
    EXPECT_NEAR(wall, immortal ? d.x - d.hw : d.x - d.hw - 2 * wallsize.hw, 1e-6);
    size_t edge_seps = 0;
    for (cpShape* sep : shapes_of(s, CT_SEPARATOR)) {
      cpBB bb = cp53ShapeGetBB(sep);
      edge_seps += bb.r <= d.x - d.hw + 1e-9 || bb.l >= d.x + d.hw - 1e-9;
    }
    EXPECT_EQ(edge_seps, immortal ? 0u : 2u);

    player_info* p = s->players[0];
    live_info* slider = s->lives.back();
    const double speed = 10;  // the player brakes: enough to reach the edge
    cp53BodySetVel(p->connectors[0].body, cpv(-speed, 0));
    cp53BodySetVel(slider->connectors[0].body, cpv(-speed, 0));
    double player_left = INFINITY, slider_left = INFINITY;
    for (int i = 0; i < 40; i++) {
      world_step(s);
      player_left = std::min(player_left, cp53ShapeGetBB(p->connectors[0].shapes[0]).l);
      slider_left = std::min(slider_left, cp53ShapeGetBB(slider->connectors[0].shapes[0]).l);
    }
    const double step = speed * physics_dt;  // how far a contact may let it in
    EXPECT_GE(player_left, d.x - d.hw - step);
    EXPECT_LT(player_left, d.x - d.hw + step) << "it reached the edge";
    EXPECT_GT(cp53BodyGetVel(p->connectors[0].body).x, 0) << "and turned back";
    EXPECT_GE(slider_left, wall - step);
    EXPECT_LT(slider_left, wall + step) << "the slider reached the wall";
    EXPECT_EQ(s->net_catches, 0);
  }
}

}  // namespace
