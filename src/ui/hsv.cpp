// Colour-space conversions for widgets that pick colours.
#include "ui/widget.h"

#include <math.h>

// Converts colours between RGB and hue, saturation and value by cutting the hue circle into six
// sectors of 60 degrees; the two directions share only this clamp and keep no state.
static double unit(double c) {
  return c < 0 ? 0 : c > 1 ? 1 : c;
}

void RGBtoHSV(double r, double g, double b, double* h, double* s, double* v) {
  r = unit(r);
  g = unit(g);
  b = unit(b);
  double max = fmax(r, fmax(g, b)), min = fmin(r, fmin(g, b));
  double delta = max - min;
  *v = max;
  if (delta == 0) {  // black or a grey: no hue (dividing by delta would give NaN)
    *s = 0;
    *h = -1;
    return;
  }
  *s = delta / max;
  if (r == max)
    *h = (g - b) / delta;
  else if (g == max)
    *h = 2 + (b - r) / delta;
  else
    *h = 4 + (r - g) / delta;
  *h *= 60;
  // Red largest with blue above green gives a negative hue: (1, 0, 0.5) yields -0.5, then -30,
  // wrapped to 330.
  if (*h < 0) *h += 360;
}

void HSVtoRGB(double* r, double* g, double* b, double h, double s, double v) {
  s = unit(s);
  v = unit(v);
  if (s == 0) {
    *r = *g = *b = v;
    return;
  }
  // Written as a negated range test so that NaN fails it too and never reaches the conversion to
  // int.
  if (!(h >= 0 && h < 360)) h = 0;
  h /= 60;
  int sector = (int)floor(h);
  double f = h - sector;
  double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  switch (sector) {
    case 0: *r = v; *g = t; *b = p; break;
    case 1: *r = q; *g = v; *b = p; break;
    case 2: *r = p; *g = v; *b = t; break;
    case 3: *r = p; *g = q; *b = v; break;
    case 4: *r = t; *g = p; *b = v; break;
    default: *r = v; *g = p; *b = q; break;
  }
}
