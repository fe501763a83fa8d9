// Shared by the world, level and controller tests: a window size without a window, the
// level parameters put back after each test, level files written on the fly, and the
// sounds the collision handlers queued.
#ifndef VELL_TEST_WORLD_SUPPORT_H
#define VELL_TEST_WORLD_SUPPORT_H

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>
#include <math.h>
#include <algorithm>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "audio/mixer.h"
#include "audio/voice.h"
#include "automata/automaton.h"
#include "game/level.h"
#include "game/match_state.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "common/level_params.h"

// Half periods of the hit sounds queued since the last call, in order; the queue is
// emptied.
inline std::vector<int> take_hits() {
  std::vector<int> out;
  pthread_mutex_lock(&audio_mutex);
  for (bgaudio* request : bgwait)
    if (sqtone* tone = dynamic_cast<sqtone*>(request->voice)) out.push_back(tone->half_period);
  pthread_mutex_unlock(&audio_mutex);
  audio_reset();
  return out;
}


// Runs each test in a fresh temporary working directory with a 1024 x 768 "window".
class game_test : public ::testing::Test {
 protected:
  std::string old_cwd, dir;
  level_params_copy params;

  void SetUp() override {
    surfacew = 1024;
    surfaceh = 768;
    aspect = 0.75;
    ticks = 0;
    game_halt = false;
    want_ending = false;
    score[0] = score[1] = 0;
    game_mode = 0;
    params.save();
    char cwd[4096];
    old_cwd = getcwd(cwd, sizeof cwd) ? cwd : ".";
    char tmpl[] = "/tmp/vell-game-XXXXXX";
    dir = mkdtemp(tmpl);
    ASSERT_EQ(chdir(dir.c_str()), 0);
    audio_reset();
  }

  void TearDown() override {
    player_handler::end_all();
    automata_deletion_pass();
    free_worlds();
    audio_reset();
    params.restore();
    ASSERT_EQ(chdir(old_cwd.c_str()), 0);
    std::string rm = "rm -rf '" + dir + "'";
    ASSERT_EQ(system(rm.c_str()), 0);
  }

  // Writes a level file into the working directory; body goes inside the root.
  static void write_file(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::trunc) << text;
  }
  static std::string svg(const std::string& root_attrs, const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<svg " + root_attrs + ">\n" + body + "</svg>\n";
  }
  static std::string rect(double x, double y, double w, double h, const std::string& attrs) {
    return "<rect x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" width=\"" +
           std::to_string(w) + "\" height=\"" + std::to_string(h) + "\" " + attrs + "/>\n";
  }
  // Both players and a spawn rectangle on an 800 x 600 drawing, in one group with the
  // extra rectangles.
  static std::string players(const std::string& extra = "") {
    return "<g>\n" + rect(50, 250, 20, 100, "kind=\"player\" player=\"0\"") +
           rect(730, 250, 20, 100, "kind=\"player\" player=\"1\"") +
           rect(390, 290, 20, 20, "kind=\"spawn\"") + extra + "</g>\n";
  }
  static std::string arena(const std::string& extra = "", const std::string& root = "") {
    return svg("width=\"800\" height=\"600\" " + root, players(extra));
  }
  // The text of the built-in level of a mode, its bullets made immortal when asked; empty
  // when it cannot be read or says nothing of its bullets' lives.
  static std::string built_in(int mode, bool immortal) {
    char name[16];
    snprintf(name, sizeof name, "level%d.svg", mode);
    char path[resource_path_bytes];
    internalPath(path, name, 0, 0);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::string level = text.str();
    const std::string mortal = "p_immortal_bullets=\"0\"";
    size_t at = level.find(mortal);
    if (at == std::string::npos) return "";
    if (immortal) level.replace(at, mortal.size(), "p_immortal_bullets=\"1\"");
    return level;
  }
};

// Shapes of a world by collision type.
inline std::vector<cpShape*> shapes_of(spaceinfo* s, int type) {
  struct query {
    int type;
    std::vector<cpShape*> found;
  } q = {type, {}};
  cp53SpaceEachShape(
      s->space,
      [](cpShape* shape, void* data) {
        query* into = (query*)data;
        if ((int)cp53ShapeGetCollisionType(shape) == into->type) into->found.push_back(shape);
      },
      &q);
  return q.found;
}

// What the physics index holds at one moment, counted as it counts: each moving shape
// enters every cell (world_cell) its bounding box meets, and meets every shape already
// there.
struct index_load {
  long box_cells = 0, bullet_cells = 0;  // entries of moving boxes and of bullets
  int most_boxes = 0, most_bullets = 0;  // on the most crowded cell, of each
  long box_pairs = 0;                    // pairs of boxes on one cell, over every cell
  long bullet_pairs = 0;                 // and of bullets
  long sep_visits = 0;  // separators on the cells of moving shapes, over every entry
};

inline index_load measure_index(spaceinfo* s) {
  struct count {
    std::map<std::pair<long, long>, std::pair<int, int>> cells;  // boxes, bullets
    std::map<std::pair<long, long>, int> seps;                   // separators on a cell
    bool moving;  // this pass counts the moving shapes, the last the separators
    index_load load;
  } c;
  auto each = [](cpShape* shape, void* data) {
    count* into = (count*)data;
    bool sep = cp53ShapeGetCollisionType(shape) == CT_SEPARATOR;
    if (into->moving == cp53BodyIsStatic(cp53ShapeGetBody(shape)) || (!into->moving && !sep))
      return;
    bool bullet = cp53ShapeGetCollisionType(shape) == CT_BULLET;
    cpBB bb = cp53ShapeGetBB(shape);
    long l = (long)floor(bb.l / world_cell), r = (long)floor(bb.r / world_cell);
    long b = (long)floor(bb.b / world_cell), t = (long)floor(bb.t / world_cell);
    if (into->moving)
      (bullet ? into->load.bullet_cells : into->load.box_cells) += (r - l + 1) * (t - b + 1);
    for (long i = l; i <= r; i++)
      for (long j = b; j <= t; j++) {
        if (!into->moving) {
          into->seps[{i, j}]++;
          continue;
        }
        std::pair<int, int>& n = into->cells[{i, j}];
        (bullet ? n.second : n.first)++;
        auto on = into->seps.find({i, j});
        if (on != into->seps.end()) into->load.sep_visits += on->second;
      }
  };
  c.moving = false;
  cp53SpaceEachShape(s->space, each, &c);
  c.moving = true;
  cp53SpaceEachShape(s->space, each, &c);
  for (const auto& cell : c.cells) {
    int boxes = cell.second.first, bullets = cell.second.second;
    c.load.most_boxes = std::max(c.load.most_boxes, boxes);
    c.load.most_bullets = std::max(c.load.most_bullets, bullets);
    c.load.box_pairs += (long)boxes * (boxes - 1) / 2;
    c.load.bullet_pairs += (long)bullets * (bullets - 1) / 2;
  }
  return c.load;
}

#endif
