// One frame (display()) of the arena with live bullets under a full text screen, drawn
// by Mesa's llvmpipe into the game's full-screen window under Xvfb, against the least
// GL that paints the same quads: one clear and one glDrawElements of a ready vertex
// array of as many textured, coloured quads, at the same places. Each frame is followed
// by glFinish, so the rasterising is inside the time; the two alternate frame for frame.
// ratio is the game's time over the bare time. lit_game and lit_bare are the shares of
// pixels each leaves lit, a check that both paint the same picture.
#include <benchmark/benchmark.h>
#include <lodepng.h>
#include <stdlib.h>

#include <chrono>
#include <vector>

#include <GL/gl.h>
#include <SDL.h>

#include "automata/automaton.h"
#include "automata/type_automaton.h"
#include "display/display.h"
#include "game/player_handler.h"
#include "game/world.h"
#include "render/glstate.h"
#include "shell/resource.h"
#include "shell/shell.h"
#include "support/arena.h"

namespace {
using clock_type = std::chrono::steady_clock;

// The game's window, opened once as the shell opens it.
bool open_game_window() {
  static bool opened = false;
  if (opened) return true;
  if (!getenv("DISPLAY") || SDL_Init(SDL_INIT_VIDEO) < 0) return false;
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  fullscreenw = info->current_w;
  fullscreenh = info->current_h;
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
  sdl_surface_init(false);
  initGL();
  opened = true;
  return true;
}

// A text screen with every cell showing a glyph.
class full_screen : public type_automaton {
 public:
  full_screen() {
    for (int i = 0; i < text_cells; i++) text[i] = (unsigned char)(0x21 + i % 94);
  }
};

struct vertex {
  float x, y;
  uint8_t rgba[4];
  float u, v;
};

// The bare frame's data and state, built from the world and screen without the game's
// drawing code.
struct bare_frame {
  std::vector<vertex> vertices;
  std::vector<GLushort> indices;
  GLuint texture = 0;

  void quad(const float (*corners)[2], uint32_t colour, const float (*uv)[2]) {
    GLushort first = (GLushort)vertices.size();
    for (int i = 0; i < 4; i++) {
      vertex v = {corners[i][0], corners[i][1], {}, uv[i][0], uv[i][1]};
      memcpy(v.rgba, &colour, 4);
      vertices.push_back(v);
    }
    const GLushort order[6] = {0, 3, 1, 1, 3, 2};
    for (GLushort k : order) indices.push_back((GLushort)(first + k));
  }

  // The playfield's shapes under the first controller's camera, then the text cells,
  // in clip coordinates; the same font image as the text screen's, for the same texels.
  bool build(const type_automaton& screen) {
    const player_handler* h = player_handler::all_players[0];
    const double sx = h->zoom * aspect, sy = h->zoom;
    const float solid[4][2] = {{0.5f / 128, 80.5f / 128}, {0.5f / 128, 80.5f / 128},
                               {0.5f / 128, 80.5f / 128}, {0.5f / 128, 80.5f / 128}};
    struct walk {
      bare_frame* frame;
      double sx, sy;
      cpVect camera;
      const float (*uv)[2];
    } w = {this, sx, sy, h->camera, solid};
    cpSpaceEachShape(
        spaces[0].space,
        [](cpShape* shape, void* data) {
          walk* job = (walk*)data;
          cpBody* body = cpShapeGetBody(shape);
          if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) return;  // walls are not drawn
          float corners[4][2];
          for (int i = 0; i < 4; i++) {
            cpVect p = cpvadd(cpPolyShapeGetVert(shape, i), cpBodyGetPosition(body));
            corners[i][0] = (float)(job->sx * (p.x - job->camera.x));
            corners[i][1] = (float)(job->sy * (p.y - job->camera.y));
          }
          job->frame->quad(corners, 0xFF00FFFF, job->uv);
        },
        &w);

    const double ch = col40hp, cw = ch * 7 / 96, row_h = ch / 12;
    for (int i = 0; i < text_cells; i++) {
      int col = i % text_columns, row = i / text_columns;
      unsigned char c = screen.text[i];
      float x0 = (float)(aspect * (-20 * cw + col * cw)), x1 = (float)(x0 + aspect * cw);
      float y0 = (float)(ch - row * row_h), y1 = (float)(y0 - row_h);
      float l = (float)(c % 16) / 16, t = (float)(c / 16) / 16;
      float r = l + 7.0f / 128, b = t + 1.0f / 16;
      const float corners[4][2] = {{x0, y0}, {x0, y1}, {x1, y1}, {x1, y0}};
      const float uv[4][2] = {{l, t}, {l, b}, {r, b}, {r, t}};
      quad(corners, screen.colour[i], uv);
    }

    char path[512];
    internalPath(path, "english.png", 0, 0);
    unsigned char* image = nullptr;
    unsigned iw = 0, ih = 0;
    if (!path[0] || lodepng_decode32_file(&image, &iw, &ih, path)) return false;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, iw, ih, 0, GL_RGBA, GL_UNSIGNED_BYTE, image);
    free(image);
    return true;
  }

  void draw() const {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(2, GL_FLOAT, sizeof(vertex), &vertices[0].x);
    glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(vertex), vertices[0].rgba);
    glTexCoordPointer(2, GL_FLOAT, sizeof(vertex), &vertices[0].u);
    glDrawElements(GL_TRIANGLES, (GLsizei)indices.size(), GL_UNSIGNED_SHORT, indices.data());
  }

  ~bare_frame() {
    if (texture) glDeleteTextures(1, &texture);
  }
};

// The share of the window's pixels that are not black.
double lit_share() {
  std::vector<uint8_t> pixels((size_t)surfacew * surfaceh * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, surfacew, surfaceh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  size_t lit = 0;
  for (size_t i = 0; i < pixels.size(); i += 4)
    if (pixels[i] | pixels[i + 1] | pixels[i + 2]) lit++;
  return (double)lit / ((size_t)surfacew * surfaceh);
}

void BM_FrameDraw(benchmark::State& state) {
  if (!open_game_window()) {
    state.SkipWithError("no X display to open the game's window on");
    return;
  }
  std::string failed = bench::arena_build((int)state.range(0));
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  full_screen* screen = new full_screen;
  newtype(screen);
  automata_deletion_pass();  // the screen and controllers of an earlier run
  bare_frame bare;
  if (!bare.build(*screen)) {
    state.SkipWithError("english.png cannot be read");
    bench::arena_free();
    return;
  }

  std::chrono::duration<double> game(0), plain(0);
  long frames = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    display();
    glFinish();
    auto t1 = clock_type::now();
    bare.draw();
    glFinish();
    auto t2 = clock_type::now();
    game += t1 - t0;
    plain += t2 - t1;
    frames++;
    rinseGl();  // the bare frame changed state behind the game's records
  }
  if (frames > 0) {
    state.counters["game_us"] = 1e6 * game.count() / frames;
    state.counters["bare_us"] = 1e6 * plain.count() / frames;
    state.counters["ratio"] = game.count() / plain.count();
  }
  state.counters["quads"] = (double)bare.indices.size() / 6;
  state.SetLabel((const char*)glGetString(GL_RENDERER));
  state.counters["lit_bare"] = lit_share();
  display();
  state.counters["lit_game"] = lit_share();
  rinseGl();
  bench::arena_free();
}
BENCHMARK(BM_FrameDraw)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
