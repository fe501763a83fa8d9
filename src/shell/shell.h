// Application shell: start-up, the paced frame loop, event routing and the one exit.
#ifndef VELL_SHELL_H
#define VELL_SHELL_H

#include <SDL.h>
#include <stdint.h>
#include <string>
#include <unordered_map>
#include <vector>

struct joystick {
  std::string name;
};

extern int ticks;                 // game steps since start; program_update advances it
extern int surfacew, surfaceh;    // window surface size in pixels
extern double aspect;             // surfaceh / surfacew
extern int fullscreenw, fullscreenh;
extern uint32_t sdlTime, lastSdlTime;
extern int32_t sinceLastFrame;
extern std::vector<joystick> joysticks;                   // by SDL device index
extern std::unordered_map<std::string, int> joysticks_by_name;

// Display options nobody writes yet; the first byte is the windowed flag.
struct saved_options {
  unsigned char bytes[64];
};
extern saved_options savedOptions;
extern const unsigned char* const optWindow;

extern "C" int SDL_main(int argc, char** argv);
void sdl_init();
void sdl_surface_init(bool windowed);
void initGL();
void initGLBasic();
void Loop();
[[noreturn]] void Quit(int status);
void recreate_surface(bool windowed);
void pause(bool paused);

// What one pass of the loop does, given the milliseconds since the last drawn frame.
enum loop_action { LOOP_DRAW, LOOP_SLEEP, LOOP_POLL };
loop_action loop_decide(int32_t since_last_frame, int* sleep_ms);

// Routes one SDL event to its receivers, as the loop does for each pending event.
void route_event(SDL_Event& event);

// Opens every joystick present and fills the joystick tables.
void open_joysticks();

#endif
