/*
 * Types the start-up line key by key, then queues the attract screen; two more screens report
 * missing video support and show text loaded from a resource. The logo's tick checks step against
 * a table of press times and redraws the typed part from it.
 */
#include "game/logo.h"

#include <string>

#include "game/title.h"
#include "shell/resource.h"
#include "shell/shell.h"

static const char logo[] = "]LOAD VOXA\x7F";
const int32_t intro_press_at[11] = {0, 155, 235, 286, 546, 611, 741, 871, 1027, 1274, 1375};

int logo_press_frame(int k) {
  // Valid for k from 0 to 10; for k = 1, (155 + 100) / 12 gives 21, so step 1 ends once frame
  // passes 21.
  return (intro_press_at[k] + 100) / 12;
}

logo_automaton::logo_automaton() {
  period = -1;
}

void logo_automaton::blit(int x, int y, int from, int n) {
  for (int i = 0; i < n && from + i < 11; i++) set(x + i, y, (unsigned char)logo[from + i], false);
}

void logo_automaton::tick() {
  // Step 11 means the next screen is queued; going on would read past the press table.
  if (step > 10) return;
  automaton::tick();
  for (int i = 0; i < 2 * text_columns; i++) text[i] = 0x20;
  blit(0, 0, 0, (step < 9 ? step : 9) + 1);
  // The cursor shows for ten ticks and hides for ten.
  if ((ticks / 10) % 2 == 1) {
    if (step <= 8) set(step + 1, 0, (unsigned char)logo[10], false);
    else set(0, 1, (unsigned char)logo[10], false);
  }
  if (frame > logo_press_frame(step)) step++;
  if (step > 10) {
    clear();
    queue_screen(new attract_automaton);
  }
}

failure_automaton::failure_automaton() {
  set(0, 6, std::string("Sorry, but this game requires an"), false);
  set(0, 7, std::string("OpenGL 2.0 compatible video card."), false);
  set(0, 9, std::string("Press any key to quit."), false);
}

void failure_automaton::input(SDL_Event& event) {
  if (event.type == SDL_KEYDOWN) Quit(0);
}

void failure_automaton::BackOut() {
  Quit(0);
}

dismiss_automaton::dismiss_automaton() {
  char path[resource_path_bytes];
  internalPath(path, "body_etc.obj", 0, 0);
  load_text(path);
}
