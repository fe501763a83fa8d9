#include "game/match.h"

#include <math.h>
#include <stdlib.h>

#include "audio/mixer.h"
#include "game/level.h"
#include "game/player_handler.h"
#include "game/program.h"
#include "game/world.h"
#include "shell/platform.h"

match_skip_counts match_skips;

vell_automaton::vell_automaton() {
  match_skips = match_skip_counts();
  score[0] = score[1] = 0;
  period = ticks_per_second;
  phase = MATCH_READY;
}

std::string match_clock_text(int seconds) {
  std::string s = std::to_string(seconds / 60) + ":";
  if (seconds % 60 <= 9) s += "0";
  return s + std::to_string(seconds % 60);
}

std::string match_result_text(const int scores[2], int* column) {
  if (scores[0] == scores[1]) {
    *column = 6;
    return "EVERYONE WINS! SUPER TEAMWORK";
  }
  *column = 15;
  return std::string("PLAYER ") + (scores[0] > scores[1] ? "1" : "2") + " WIN";
}

int match_next_shot(int frame) {
  double r = frame / (ticks_per_second * bullet_period_maxout);
  double m = r < 1 ? r : 1;
  double interval = bullet_period_start - (bullet_period_start - bullet_period_end) *
                                              (1 - pow(1 - m, bullet_period_curve));
  return (int)(frame + ticks_per_second * interval);
}

bool vell_automaton::spawn_piled(spaceinfo* w, double speed) {
  // Both kept: a shot may come every game step.
  static std::vector<spawn_bullet> on;
  static std::vector<spawn_stay> stays;
  world_spawn_bullets(w, wallsize, speed, &on);
  stays.clear();
  int resting = 0, stayed = 0;
  for (const spawn_bullet& b : on) {
    int shots = 1;
    for (const spawn_stay& was : spawn_stays)
      if (was.square == b.bullet) shots = was.shots + 1;
    stays.push_back({b.bullet, shots});
    if (!b.resting) continue;
    resting++;
    if (shots >= match_pile_shots) stayed++;
  }
  spawn_stays.swap(stays);
  return stayed >= match_pile_squares || resting > match_spawn_most;
}

void vell_automaton::shoot() {
  double t = random_spray ? random() / random_top : (frame / (double)ticks_per_second) * 0.25;
  double a = sin(2 * M_PI * t * aim_period_factor[side] + aim_period_phase[side]) *
                 aim_period_swing + aim_period_offset;
  double s = wallsize.hw / (double)0.0125f;
  cpVect velocity = cpvmult(cpvforangle(a), s);
  if (side == 1) velocity.x = -velocity.x;
  side = (uint8_t)(random() & 1);
  // A stream of squares made inside a pile packs it tighter with every shot, and one made
  // on a crowded cell crowds it further, at a cost per step that grows with it: such a
  // shot is skipped. The squares on the spawn are counted at every due shot, whichever
  // rule holds it back, so that their stay counts due shots in a row.
  if (!spaces.empty()) {
    spaceinfo* w = &spaces[0];
    const bool piled = spawn_piled(w, s);
    if (w->bullets >= w->max_bullets)
      match_skips.cap++;
    else if (w->square_contacts > world_max_contacts)
      match_skips.contacts++;
    else if (piled)
      match_skips.pile++;
    else if (world_spawn_crowded(w, wallsize))
      match_skips.crowd++;
    else
      make_block(w, li, wallsize, velocity, 0, 0xFFFFFFFF);
  }
  next_shot = match_next_shot(frame);
}

void vell_automaton::write_text() {
  clear();
  set(15, 1, std::to_string(score[0]), false);
  set(25, 1, std::to_string(score[1]), false);
  int seconds = 0;
  if (phase == MATCH_READY) seconds = (int)match_length;
  else if (phase == MATCH_PLAY) seconds = (period - frame) / ticks_per_second;
  set(19, 22, match_clock_text(seconds), false);
  if (phase != MATCH_RESULT) return;
  int column;
  std::string result = match_result_text(score, &column);
  set(column, 19, result, true);
  set(12, 20, std::string("PLAY AGAIN?  (Y/N)"), true);
  drawmode(13, 22, true);
}

void vell_automaton::tick() {
  if (phase == MATCH_FINISHED) return;
  automaton::tick();
  if (frame == 0) {
    if (phase == MATCH_PLAY) period = (int)(ticks_per_second * match_length);
    if (phase == MATCH_RESULT) {
      period = -1;
      game_halt = true;
    }
  }
  // A pause holds the world, so bullets made meanwhile would pile up on the spawn.
  if (phase == MATCH_PLAY && !game_halt && next_shot <= frame && period - frame > 9) shoot();
  write_text();
}

void vell_automaton::input(SDL_Event& event) {
  if (phase != MATCH_RESULT || event.type != SDL_KEYDOWN) return;
  mode_keys(event);
  if (event.key.keysym.sym == SDLK_y) {
    game_halt = false;
    game_reset();
    phase = MATCH_FINISHED;
  } else if (event.key.keysym.sym == SDLK_n) {
    BackOut();
  }
}

void toggle_halt() {
  // The result was drawn from a frozen world: letting it move again would change it.
  vell_automaton* match = dynamic_cast<vell_automaton*>(cli);
  if (match && match->phase >= MATCH_RESULT) return;
  game_halt = !game_halt;
}

void game_stop() {
  player_handler::end_all();
  audio_kill_all();
}

void game_reset() {
  game_stop();
  map_init();
  queue_screen(new vell_automaton);
}

void game_start() {
  game_halt = false;
  map_init();
}
