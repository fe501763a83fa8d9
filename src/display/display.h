// Display start-up and the per-frame composition, with the display's static data.
#ifndef VELL_DISPLAY_H
#define VELL_DISPLAY_H

#include <stdint.h>

#include "render/rect.h"
#include "shell/hooks.h"
#include "texture/atlas.h"

struct display_idiom {
  bool render_to_texture = true;  // playfield through the render-to-texture target
  int pixel_scale = 1;            // resolution multiplier of that target
};
extern display_idiom* di;  // the one settings record, never freed

// Loaded by display_init and kept for the whole run.
extern atlas_map atlas_root;              // the atlas dictionary, by page file name
extern texture_slice* interface_atlas;    // page "interface-1.png"
extern texture_slice* glow_atlas;         // page "glows-1.png"
extern subtexture_slice* p2_s;            // "player_over" on the interface page
extern subtexture_slice* box_s[3];        // { null, "box_health", null }
extern subtexture_slice* box_glow[3];     // "blur8", "blur16", "blur32" on the glow page
extern texture_slice* col40;              // the text screen's font, "english.png"

// Window geometry worked out once at start-up; the window never changes size.
extern cpRect screen;          // the whole window in UI units
extern cpRect arena;           // the playfield: the whole window
extern int arenaw, arenah;     // the arena in window pixels
extern int col40w, col40h;     // the text screen in window pixels, 280 m x 192 m
extern double col40wp, col40hp;  // the same as fractions of the window's width and height

// Packed colours (0xAABBGGRR) of the playfield's shapes by collision type.
extern uint32_t wall_color;     // opaque black
extern uint32_t player_color;   // cyan
extern uint32_t slider_color;   // grey
extern uint32_t drag_color;     // yellow
extern uint32_t shadow_color;   // half-transparent black
extern uint32_t button2_color;  // half-transparent dark red

// Tuning values; element 0 is the blur amount, edited by the menu's tuning wheel.
extern double debug_floats[3];

// Everything display_init derives from the window size alone.
struct display_geometry {
  cpRect screen, arena;
  int arenaw, arenah;
  int scale;  // the text screen's whole multiple of 280 x 192 that fits; 0 if none does
  int col40w, col40h;
  double col40wp, col40hp;
};
display_geometry display_geometry_for(int surface_w, int surface_h);

#endif
