// The arena the game-step and frame benchmarks share: the built-in level with four
// sliders, made from a copy of its file whose bullets never leave, filled with bullets
// in flight; and the same world rebuilt in a bare Chipmunk space.
#ifndef VELL_BENCH_ARENA_H
#define VELL_BENCH_ARENA_H

#include <chipmunk/chipmunk.h>

#include <string>
#include <vector>

namespace bench {

// Builds the level with map_init in spaces[0] and adds `bullets` bullets of the game's
// size and speed, each in its own free cell of a grid over the arena (none overlaps
// anything), in random directions; the same for the same count. The grid has about
// 1600 cells, so 1500 bullets fill the arena. Returns "" or what went wrong.
std::string arena_build(int bullets);

// The bare copy of spaces[0]: the same shapes on bodies of the same kind, mass, moment,
// position and velocity, integrated as the game integrates them, the same gravity, and
// for the pairs the game handles a pre-solve handler that only lets the contact act.
struct bare_world {
  cpSpace* space = nullptr;
  std::vector<cpBody*> bodies;
  std::vector<cpShape*> shapes;

  bare_world();
  ~bare_world();
  bare_world(const bare_world&) = delete;
  bare_world& operator=(const bare_world&) = delete;
};

// Re-indexes a space with the library's default, the bounding-box tree, as a new space
// of its own would have it.
void use_tree_index(cpSpace* space);

// Ends what arena_build made: the controllers at the next deletion pass, the world now.
void arena_free();

// Live bullets in spaces[0] still inside the walls.
int arena_bullets_inside();

}  // namespace bench

#endif
