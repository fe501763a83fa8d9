// cpRect: an axis-aligned rectangle as centre and half-extents, y up.
#ifndef VELL_RECT_H
#define VELL_RECT_H

#include "physics/vect.h"

struct cpRect {
  double x, y;    // centre
  double hw, hh;  // half-width, half-height

  cpVect ul() const;
  cpVect dl() const;
  cpVect dr() const;
  // Corners in the order 0 lower-left, 1 upper-left, 2 upper-right, 3 lower-right.
  cpVect vert(int i) const;
  void fill(cpVect* out) const;
  cpRect translate(cpVect d) const;
  cpRect scale(cpVect s) const;     // about the origin, so the centre moves too
  cpRect inset(double f) const;     // half-extents times f
  cpRect inset_fixed(double d) const;  // each edge moves in by 2d, never below 0
};

// The rectangle with opposite corners a and b, its bounds rounded to single precision.
cpRect cpbounds(cpVect a, cpVect b);
cpBB cpBBadd(cpBB bb, cpVect v);

#endif
