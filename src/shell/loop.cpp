// The paced frame loop: draw after more than 12 ms, sleep when 10 ms or less have passed.
#include "shell/shell.h"

#include "shell/hooks.h"

loop_action loop_decide(int32_t since, int* sleep_ms) {
  if (since > 12) return LOOP_DRAW;
  if (since <= 10) {
    *sleep_ms = 11 - since;
    return LOOP_SLEEP;
  }
  return LOOP_POLL;
}

void Loop() {
  program_interface();
  for (;;) {
    sdlTime = SDL_GetTicks();
    sinceLastFrame = (int32_t)(sdlTime - lastSdlTime);
    int sleep_ms = 0;
    switch (loop_decide(sinceLastFrame, &sleep_ms)) {
      case LOOP_DRAW:
        program_update();
        display();
        SDL_GL_SwapBuffers();
        lastSdlTime = sdlTime;
        break;
      case LOOP_SLEEP:
        SDL_Delay(sleep_ms);
        break;
      case LOOP_POLL:
        break;
    }
    SDL_Event event;
    while (SDL_PollEvent(&event)) route_event(event);
  }
}
