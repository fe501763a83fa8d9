// The match: get ready, play with bullets fired from the spawn area, then the result.
#ifndef VELL_MATCH_H
#define VELL_MATCH_H

#include <stdint.h>
#include <string>
#include <vector>

#include "game/match_state.h"
#include "game/title.h"

const int ticks_per_second = 80;  // game steps in one second of play

enum { MATCH_READY = 0, MATCH_PLAY = 1, MATCH_RESULT = 2, MATCH_FINISHED = 4 };

// The due shots of the latest match that were skipped, by the rule that held each back:
// the world held its most bullets, its last step solved too many contacts, the square
// would land in a pile, or on a crowded cell. Reset when a match is made.
struct match_skip_counts {
  long cap, contacts, pile, crowd;
};
extern match_skip_counts match_skips;

// A due shot is skipped where its square would land in a pile on the spawn. Two squares
// at rest there are no pile: the new square pushes them apart and leaves. A pile is what
// stays: match_pile_squares or more squares at rest on the spawn that have lain on it at
// match_pile_shots due shots in a row, or more squares at rest on it than ordinary play
// ever puts there (match_spawn_most).
const int match_pile_squares = 2;
const int match_pile_shots = 3;
const int match_spawn_most = 6;

class block_info;
struct spaceinfo;

class vell_automaton : public modeset_automaton {
 public:
  int next_shot = 0;  // frame of play at which the next bullet leaves
  uint8_t side = 0;   // side of the next bullet: 1 mirrors it left to right

  vell_automaton();
  void tick() override;
  void input(SDL_Event& event) override;

 private:
  // A square on the spawn at the latest due shot, and at how many due shots in a row it
  // has lain there. Between two due shots only the shot itself makes a bullet, after
  // the squares are listed, so a square listed then and gone since cannot come back under
  // its old address.
  struct spawn_stay {
    const block_info* square;
    int shots;
  };
  std::vector<spawn_stay> spawn_stays;

  bool spawn_piled(spaceinfo* w, double speed);
  void shoot();
  void write_text();
};

// "M:SS" for a number of seconds: 40 reads 0:40, 65 reads 1:05.
std::string match_clock_text(int seconds);
// The result line of a finished match, and where it stands.
std::string match_result_text(const int scores[2], int* column);
// The frame of play at which the shot after the one fired on frame leaves.
int match_next_shot(int frame);

void game_stop();
void game_reset();
// The game never calls it.
void game_start();

#endif
