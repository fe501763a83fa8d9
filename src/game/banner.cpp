/*
 * Destroying a bannerstream replaces the banner's text and lifetime together.
 */
#include "game/banner.h"

std::string displaying;
int displaying_life = 0;

bannerstream::~bannerstream() {
  displaying = str();
  displaying_life = life;
}
