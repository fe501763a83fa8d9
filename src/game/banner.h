// The one-line banner the frame display draws.
#ifndef VELL_BANNER_H
#define VELL_BANNER_H

#include <sstream>
#include <string>

extern std::string displaying;  // the banner's text
extern int displaying_life;     // frames it stays up; 0: until replaced

// Whatever is written into a bannerstream becomes the banner when it is destroyed.
class bannerstream : public std::ostringstream {
 public:
  int life;
  explicit bannerstream(int life_frames = 0) : life(life_frames) {}
  ~bannerstream() override;
};

#endif
