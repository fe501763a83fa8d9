// One frame (display()) of the arena with live bullets under a full text screen, drawn
// by Mesa's llvmpipe into the game's full-screen window under Xvfb, against the least
// code that fills the same vertex arrays from the same positions and draws them with
// the same GL: one clear, then the playfield's quads and the text cells, each one
// glDrawElements, under the same matrices and texture. The two alternate frame for
// frame; ratio is the game's time over the bare time.
//
// BM_FrameCompose times the CPU side only, from the first call to the last GL call of
// the frame; each side's glFinish follows outside the time, so neither waits for the
// other's rasterising. BM_FrameDraw times the whole frame, glFinish included.
// After the frames, each side draws once more and the two read-back images are
// compared: differing_pixels counts the pixels that are not the same.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <string.h>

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
#include "render/matrix.h"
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

struct coloured_vertex {
  float x, y;
  uint32_t colour;  // packed, read by GL as four bytes
};

struct text_vertex {
  float x, y;
  uint32_t colour;
  float u, v;
};

// The bare frame's arrays and the GL state they are drawn under, taken from the world
// and the screen without the game's drawing code.
struct bare_frame {
  std::vector<coloured_vertex> shapes;
  std::vector<text_vertex> cells;
  std::vector<GLushort> indices;  // quad q: 4q, 4q + 3, 4q + 1, 4q + 1, 4q + 3, 4q + 2
  GLfloat projection[16], camera[16];
  GLuint font = 0;
  const type_automaton* screen = nullptr;

  // The matrices the game draws the playfield under, and the screen's font.
  bool build(const type_automaton& text) {
    if (!col40 || player_handler::all_players.empty()) return false;
    screen = &text;
    font = col40->texture;
    goOrtho();
    player_handler::all_players[0]->apply_camera(false);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, camera);
    return true;
  }

  void ensure_indices(size_t quads) {
    for (size_t q = indices.size() / 6; q < quads; q++) {
      const GLushort order[6] = {0, 3, 1, 1, 3, 2};
      for (GLushort k : order) indices.push_back((GLushort)(4 * q + k));
    }
  }

  static void push_shape(std::vector<coloured_vertex>& to, cpShape* shape, uint32_t colour) {
    cpVect at = cpBodyGetPosition(cpShapeGetBody(shape));
    for (int i = 0, n = cpPolyShapeGetCount(shape); i < n; i++) {
      cpVect p = cpvadd(cpPolyShapeGetVert(shape, i), at);
      to.push_back(coloured_vertex{(float)p.x, (float)p.y, colour});
    }
  }

  // The arrays from this frame's positions: the shapes the game draws, in the order it
  // walks them (the static ones first), then every text cell that is not a space.
  void fill() {
    shapes.clear();
    cpSpace* space = spaces[0].space;
    cp53SpaceHashEachStatic(
        space,
        [](void* s, void* data) {
          cpShape* shape = (cpShape*)s;
          if (cpShapeGetCollisionType(shape) != CT_SEPARATOR) return;
          switch_info* sw = (switch_info*)cpBodyGetUserData(cpShapeGetBody(shape));
          if (sw && sw->last_touch == ticks)
            push_shape(*(std::vector<coloured_vertex>*)data, shape, shadow_color);
        },
        &shapes);
    cp53SpaceHashEachActive(
        space,
        [](void* s, void* data) {
          cpShape* shape = (cpShape*)s;
          uint32_t colour = wall_color;
          switch (cpShapeGetCollisionType(shape)) {
            case CT_BULLET: colour = drag_color; break;
            case CT_SLIDER: colour = slider_color; break;
            case CT_PLAYER: colour = player_color; break;
          }
          push_shape(*(std::vector<coloured_vertex>*)data, shape, colour);
        },
        &shapes);

    cells.clear();
    const double h = col40hp, w = h * 7 / 96, d = -h / 12;
    for (int i = 0; i < text_cells; i++) {
      unsigned char c = screen->text[i];
      if (c == 0x20) continue;
      double x0 = -20 * w + (i % text_columns) * w, y0 = h / 12 * 12 + (i / text_columns) * d;
      float x1 = (float)x0, y1 = (float)y0, x2 = (float)(x0 + w), y2 = (float)(y0 + d);
      float l = (float)(c % 16) / 16, t = (float)(c / 16) / 16;
      float r = l + 7.0f / 128, b = t + 1.0f / 16;
      uint32_t k = screen->colour[i];
      cells.push_back(text_vertex{x1, y1, k, l, t});
      cells.push_back(text_vertex{x1, y2, k, l, b});
      cells.push_back(text_vertex{x2, y2, k, r, b});
      cells.push_back(text_vertex{x2, y1, k, r, t});
    }
    ensure_indices((shapes.size() > cells.size() ? shapes.size() : cells.size()) / 4);
  }

  void draw() const {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixf(projection);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    if (!shapes.empty()) {
      glDisable(GL_TEXTURE_2D);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(2, GL_FLOAT, sizeof(coloured_vertex), &shapes[0].x);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(coloured_vertex), &shapes[0].colour);
      glDrawElements(GL_TRIANGLES, (GLsizei)(shapes.size() / 4 * 6), GL_UNSIGNED_SHORT,
                     indices.data());
    }
    glLoadIdentity();
    if (!cells.empty()) {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, font);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glVertexPointer(2, GL_FLOAT, sizeof(text_vertex), &cells[0].x);
      glColorPointer(4, GL_UNSIGNED_BYTE, sizeof(text_vertex), &cells[0].colour);
      glTexCoordPointer(2, GL_FLOAT, sizeof(text_vertex), &cells[0].u);
      glDrawElements(GL_TRIANGLES, (GLsizei)(cells.size() / 4 * 6), GL_UNSIGNED_SHORT,
                     indices.data());
    }
  }
};

std::vector<uint8_t> read_back() {
  std::vector<uint8_t> pixels((size_t)surfacew * surfaceh * 4);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, surfacew, surfaceh, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// One more frame of each side, read back: the pixels that differ, and the share of the
// game's that are lit (not black).
void compare_images(benchmark::State& state, bare_frame& bare) {
  display();
  std::vector<uint8_t> game = read_back();
  rinseGl();
  bare.fill();
  bare.draw();
  std::vector<uint8_t> plain = read_back();
  rinseGl();
  size_t differ = 0, lit = 0;
  for (size_t i = 0; i < game.size(); i += 4) {
    if (memcmp(&game[i], &plain[i], 4) != 0) differ++;
    if (game[i] | game[i + 1] | game[i + 2]) lit++;
  }
  state.counters["differing_pixels"] = (double)differ;
  state.counters["lit"] = (double)lit / (game.size() / 4);
}

// The arena with n bullets under a full text screen, and its bare frame; "" or what
// went wrong.
std::string set_up(int n, bare_frame& bare) {
  if (!open_game_window()) return "no X display to open the game's window on";
  std::string failed = bench::arena_build(n);
  if (!failed.empty()) return failed;
  full_screen* screen = new full_screen;
  newtype(screen);
  automata_deletion_pass();  // the screen and controllers of an earlier run
  if (!bare.build(*screen)) {
    bench::arena_free();
    return "no text-screen font or no controller";
  }
  return "";
}

void report(benchmark::State& state, const bare_frame& bare,
            std::chrono::duration<double> game, std::chrono::duration<double> plain,
            long frames) {
  if (frames > 0) {
    state.counters["game_us"] = 1e6 * game.count() / frames;
    state.counters["bare_us"] = 1e6 * plain.count() / frames;
    state.counters["ratio"] = game.count() / plain.count();
    state.counters["overhead_us"] = 1e6 * (game.count() - plain.count()) / frames;
  }
  state.counters["quads"] = (double)(bare.shapes.size() + bare.cells.size()) / 4;
  state.SetLabel((const char*)glGetString(GL_RENDERER));
}

void BM_FrameCompose(benchmark::State& state) {
  bare_frame bare;
  std::string failed = set_up((int)state.range(0), bare);
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  std::chrono::duration<double> game(0), plain(0);
  long frames = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    display();
    auto t1 = clock_type::now();
    glFinish();
    rinseGl();  // the bare frame changes state behind the game's records
    auto t2 = clock_type::now();
    bare.fill();
    bare.draw();
    auto t3 = clock_type::now();
    glFinish();
    game += t1 - t0;
    plain += t3 - t2;
    frames++;
  }
  report(state, bare, game, plain, frames);
  compare_images(state, bare);
  bench::arena_free();
}

void BM_FrameDraw(benchmark::State& state) {
  bare_frame bare;
  std::string failed = set_up((int)state.range(0), bare);
  if (!failed.empty()) {
    state.SkipWithError(failed.c_str());
    return;
  }
  std::chrono::duration<double> game(0), plain(0);
  long frames = 0;
  for (auto _ : state) {
    auto t0 = clock_type::now();
    display();
    glFinish();
    auto t1 = clock_type::now();
    bare.fill();
    bare.draw();
    glFinish();
    auto t2 = clock_type::now();
    game += t1 - t0;
    plain += t2 - t1;
    frames++;
    rinseGl();
  }
  report(state, bare, game, plain, frames);
  compare_images(state, bare);
  bench::arena_free();
}
BENCHMARK(BM_FrameCompose)->Arg(100)->Arg(1000)->Arg(1500)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameDraw)->Arg(100)->Arg(1000)->Arg(1500)->Unit(benchmark::kMicrosecond);
}  // namespace

BENCHMARK_MAIN();
