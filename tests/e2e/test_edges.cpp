// A box held against an edge of the drawing leaves it as soon as it is steered away.
#include "e2e/harness/play_support.h"

#include <unistd.h>

#include <sstream>

using namespace e2e;

namespace {

// The plain arena of mode 1 with one square only, fired at the first frame straight up
// the middle, where it bounces between ceiling and floor: only the keys move player 1.
std::string still_level() {
  return short_level(300,
                     "p_bullet_period_start=\"1000\" p_bullet_period_end=\"1000\" "
                     "p_random_spray=\"0\" p_aim_period_swing=\"0\" p_aim_period_offset=\"0.5\"");
}

struct rows {
  int count = 0, top = -1, bottom = -1;  // cyan pixels, first and last row holding one
};

// Player 1's box, in the left quarter of the screen: away from the score's text.
rows box(const image& shot) {
  rows r;
  for (int y = 0; y < shot.height; y++) {
    int n = 0;
    for (int x = 0; x < shot.width / 4; x++) n += shot.at(x, y) == kCyan;
    if (!n) continue;
    r.count += n;
    if (r.top < 0) r.top = y;
    r.bottom = y;
  }
  return r;
}

std::string describe(const rows& r) {
  std::ostringstream s;
  s << "the box's rows " << r.top << " to " << r.bottom << " (" << r.count << " pixels)";
  return s.str();
}

struct edge {
  const char* name;
  const char* key;  // player 1's key that steers the box towards it
  const char* key_name;
  bool top;
};
const edge kTop = {"top", "q", "Q", true};
const edge kBottom = {"bottom", "a", "A", false};

bool touches(const rows& r, const edge& e, int height) {
  const int near = 3;  // pixels
  return r.count > 1000 && (e.top ? r.top < near : r.bottom >= height - near);
}

// Polls the screen until the box touches e (true) or the match clock has moved five
// times (false): at least four seconds of play, three times what a crossing of the
// arena takes at the box's speed, however slowly the machine draws them.
bool reaches(play& p, const edge& e, rows* last) {
  int clock = -1, changes = 0;
  bool touched = false;
  bool progressed = wait_until([&] {
    image shot = p.x.screenshot();
    *last = box(shot);
    if (touches(*last, e, shot.height)) return touched = true;
    int now = match_clock(read_text_screen(shot, VELL_DATA "/english.png"));
    if (now >= 0 && clock >= 0 && now != clock) changes++;
    if (now >= 0) clock = now;
    return changes >= 5;
  }, 4 * kTimeout);
  if (!progressed) ADD_FAILURE() << "the match clock hardly moved; " << describe(*last);
  return touched;
}

// Each try holds the box against the top for a while, steers it down to the bottom,
// holds it there as long and steers it back up. Whether a turn at an edge catches the
// box there may hang on where in a frame the other key comes, so the rests differ.
TEST(EdgesInPlay, ABoxHeldAtAnEdgeLeavesItWhenSteeredAway) {
  play p;
  p.game.write_file("level0.svg", still_level());
  p.start();
  ASSERT_TRUE(p.start_match());
  rows r;
  ASSERT_TRUE(p.x.key_down(kTop.key));
  ASSERT_TRUE(reaches(p, kTop, &r)) << "holding Q from the start: " << describe(r);

  const int rests[] = {50, 300, 700, 1200};  // ms held against the edge
  const edge* at = &kTop;
  for (int rest : rests)
    for (const edge* to : {&kBottom, &kTop}) {
      usleep((useconds_t)rest * 1000);
      // Rolled from one key to the other, as a player does: the new one goes down first.
      ASSERT_TRUE(p.x.key_down(to->key));
      ASSERT_TRUE(p.x.key_up(at->key));
      EXPECT_TRUE(reaches(p, *to, &r))
          << "held " << rest << " ms against the " << at->name << ", then " << to->key_name
          << " held: " << describe(r) << " after four seconds of play";
      at = to;
    }
  p.x.key_up(at->key);
  EXPECT_TRUE(p.game.running()) << p.game.err();
}

}  // namespace
