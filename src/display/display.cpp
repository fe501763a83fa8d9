#include "display/display.h"

#include <math.h>

#include <GL/gl.h>
#include <SDL.h>

#include <algorithm>

#include "automata/type_automaton.h"
#include "display/render_to_texture.h"
#include "render/glstate.h"
#include "render/matrix.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "text/font.h"

display_idiom* di = new display_idiom;

atlas_map atlas_root(100);
texture_slice* interface_atlas = nullptr;
texture_slice* glow_atlas = nullptr;
subtexture_slice* p2_s = nullptr;
subtexture_slice* box_s[3] = {nullptr, nullptr, nullptr};
subtexture_slice* box_glow[3] = {nullptr, nullptr, nullptr};
texture_slice* col40 = nullptr;

cpRect screen = {0, 0, 0, 0};
cpRect arena = {0, 0, 0, 0};
int arenaw = 0, arenah = 0;
int col40w = 0, col40h = 0;
double col40wp = 0, col40hp = 0;

uint32_t wall_color = 0xFF000000;
uint32_t player_color = 0xFFFFFF00;
uint32_t slider_color = 0xFF7F7F7F;
uint32_t drag_color = 0xFF00FFFF;
uint32_t shadow_color = 0x7F000000;
uint32_t button2_color = 0x7F00007F;

double debug_floats[3] = {0, 0, 0};

// The text screen's size in base pixels: 40 columns by 24 rows of 7 x 8.
static const int kTextScreenW = 280, kTextScreenH = 192;

display_geometry display_geometry_for(int surface_w, int surface_h) {
  display_geometry g;
  const double aspect_of = (double)surface_h / (double)surface_w;
  g.screen = {0, 0, 1 / aspect_of, 1};
  g.arena = g.screen;
  g.arenaw = (int)ceil(g.arena.hw / (1 / aspect_of) * surface_w);
  g.arenah = (int)ceil(surface_h * g.arena.hh);
  g.scale = std::min(surface_w / kTextScreenW, surface_h / kTextScreenH);
  g.col40w = kTextScreenW * g.scale;
  g.col40h = kTextScreenH * g.scale;
  g.col40wp = (double)g.col40w / surface_w;
  g.col40hp = (double)g.col40h / surface_h;
  return g;
}

// A sprite of the atlas, or null when it has none of that name: nothing reads these.
static subtexture_slice* sprite(texture_atlas* atlas, const char* name) {
  auto found = atlas->subs.find(name);
  return found == atlas->subs.end() ? nullptr : found->second;
}

void display_init() {
  SDL_ShowCursor(0);
  rinseGl();
  tqMatrixInit();
  text_init();

  atlas_root = atlas_load("atlasDictionary.xml");
  texture_atlas* interface_page = atlas_require(atlas_root, "interface-1.png");
  interface_atlas = interface_page->slice;
  p2_s = sprite(interface_page, "player_over");
  box_s[0] = nullptr;
  box_s[1] = sprite(interface_page, "box_health");
  box_s[2] = nullptr;
  texture_atlas* glow_page = atlas_require(atlas_root, "glows-1.png");
  glow_atlas = glow_page->slice;
  box_glow[0] = sprite(glow_page, "blur8");
  box_glow[1] = sprite(glow_page, "blur16");
  box_glow[2] = sprite(glow_page, "blur32");

  char path[resource_path_bytes];
  internalPath(path, "english.png", 0, 0);
  col40 = new texture_slice;
  col40->texture = 0;  // nearest-neighbour magnification: the glyphs stay crisp
  // The screen is drawn at a whole multiple of the font's size, never smaller, so this
  // changes no pixel; it spares the rasteriser a choice of filter at every pixel.
  col40->min_filter = GL_NEAREST;
  col40->load(path);

  glClearColor(0, 0, 0, 1);

  const display_geometry g = display_geometry_for(surfacew, surfaceh);
  screen = g.screen;
  arena = g.arena;
  arenaw = g.arenaw;
  arenah = g.arenah;
  col40w = g.col40w;
  col40h = g.col40h;
  col40wp = g.col40wp;
  col40hp = g.col40hp;
  type_render_set_font(col40, col40hp);

  if (gl2 && last_pcode != 2 * di->pixel_scale) {
    CreateFrameBuffer(rtt_slice, rtt_fb, rtt_rb);
    last_pcode = 2 * di->pixel_scale;
  }
}

