// The bullet tones as the audio device receives them, captured by SDL's disk driver.
#include "e2e/harness/play_support.h"

#include <set>

using namespace e2e;

namespace {

// Half periods of the voices that start in the stream. Voices start on the first sample
// of a 256-sample buffer with a drop of one amplitude (3276 of 32767), and the first
// half wave ends where the stream jumps up by about twice that.
std::set<int> started_half_periods(const std::vector<int16_t>& s) {
  std::set<int> found;
  for (size_t i = 256; i < s.size(); i += 256) {
    int drop = s[i] - s[i - 1];
    if (drop > -3274 || drop < -3278) continue;
    for (size_t j = i + 1; j < s.size() && j < i + 1000; j++)
      if (s[j] - s[j - 1] > 5000) {
        found.insert((int)(j - i));
        break;
      }
  }
  return found;
}

TEST(Sound, BulletsSoundOnPlayersWallsAndScoringWalls) {
  // Bullets fly up and to either side: off the top wall, then into player 1's tall box
  // on the left or past player 2's small one into the right wall.
  std::string level = level_svg(
      "p_match_length=\"12\" p_bullet_period_start=\"0.4\" p_bullet_period_end=\"0.4\"",
      "<rect kind=\"player\" player=\"0\" x=\"100\" y=\"20\" width=\"30\" height=\"760\"/>\n"
      "<rect kind=\"player\" player=\"1\" x=\"1150\" y=\"700\" width=\"30\" height=\"60\"/>\n"
      "<rect kind=\"spawn\" x=\"630\" y=\"390\" width=\"20\" height=\"20\"/>\n");
  play p;
  p.game.write_file("level0.svg", level);
  p.start();
  ASSERT_TRUE(p.start_match());
  // The three come within the 12 s match, which a loaded machine may draw over several
  // times as long.
  std::set<int> found;
  wait_until([&] {
    found = started_half_periods(p.game.audio());
    return found.count(100) && found.count(200) && found.count(400);
  }, 3 * kTimeout);
  EXPECT_TRUE(found.count(100)) << "no tone of a bullet on a player";
  EXPECT_TRUE(found.count(200)) << "no tone of a bullet on the top or bottom wall";
  EXPECT_TRUE(found.count(400)) << "no tone of a bullet on a scoring wall";
}

}  // namespace
