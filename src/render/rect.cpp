/*
 * Derives corners and changed copies of centre-based rectangles; every cpRect method leaves its
 * own rectangle untouched.
 */
#include "render/rect.h"

cpVect cpRect::ul() const { return cpv(x - hw, y + hh); }
cpVect cpRect::dl() const { return cpv(x - hw, y - hh); }
cpVect cpRect::dr() const { return cpv(x + hw, y - hh); }

// Only the low two bits of i count, so 4 gives corner 0 again and -1 gives corner 3.
cpVect cpRect::vert(int i) const {
  switch (i & 3) {
    case 0: return dl();
    case 1: return ul();
    case 2: return cpv(x + hw, y + hh);
    default: return dr();
  }
}

void cpRect::fill(cpVect* out) const {
  for (int i = 0; i < 4; i++) out[i] = vert(i);
}

cpRect cpRect::translate(cpVect d) const { return {x + d.x, y + d.y, hw, hh}; }
cpRect cpRect::scale(cpVect s) const { return {x * s.x, y * s.y, hw * s.x, hh * s.y}; }
cpRect cpRect::inset(double f) const { return {x, y, hw * f, hh * f}; }

// A half-extent of 10 with d = 3 becomes 4; one of 5 would become -1 and is held at 0.
static double shrink(double half, double d) {
  double v = half - 2 * d;
  return v > 0 ? v : 0;  // also catches not-a-number
}

cpRect cpRect::inset_fixed(double d) const { return {x, y, shrink(hw, d), shrink(hh, d)}; }

// The corners may come in either order: (4, 1) and (0, 3) give centre (2, 2), hw 2 and hh 1.
cpRect cpbounds(cpVect a, cpVect b) {
  double lx = (double)(float)(b.x < a.x ? b.x : a.x);
  double hx = (double)(float)(b.x < a.x ? a.x : b.x);
  double ly = (double)(float)(b.y < a.y ? b.y : a.y);
  double hy = (double)(float)(b.y < a.y ? a.y : b.y);
  return {lx / 2 + hx / 2, ly / 2 + hy / 2, hx / 2 - lx / 2, hy / 2 - ly / 2};
}

cpBB cpBBadd(cpBB bb, cpVect v) { return cpBBNew(bb.l + v.x, bb.b + v.y, bb.r + v.x, bb.t + v.y); }
