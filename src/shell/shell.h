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
extern int fullscreenw, fullscreenh;   // the desktop mode, read once by sdl_init
extern uint32_t sdlTime, lastSdlTime;  // SDL ticks now and at the last drawn frame, in ms
extern int32_t sinceLastFrame;         // sdlTime - lastSdlTime, set each pass of the loop
extern std::vector<joystick> joysticks;                   // by SDL device index
extern std::unordered_map<std::string, int> joysticks_by_name;

// Display options nobody writes yet; the first byte is the windowed flag.
struct saved_options {
  unsigned char bytes[64];
};
extern saved_options savedOptions;
extern const unsigned char* const optWindow;

// main, once: starts SDL, the window, GL and the program, then runs the loop.
extern "C" int SDL_main(int argc, char** argv);
// SDL_main, once: the window, the audio stream (ends the run if it cannot open), the
// joysticks.
void sdl_init();
// sdl_init and recreate_surface: sets the video mode and the window geometry above; a
// mode that cannot be set ends the run with status 2.
void sdl_surface_init(bool windowed);
// SDL_main, once: the fixed-function back end, blending, then display_init.
void initGL();
// initGL and recreate_surface: the GL state every context starts with.
void initGLBasic();
// SDL_main, last: draws and routes events until Quit.
void Loop();
// The one exit, from anywhere: SDL_Quit, then AboutToQuit, then exit(status).
[[noreturn]] void Quit(int status);
// Kept for a display-mode switch: a new surface, then every texture rebuilt. The game
// never calls it.
void recreate_surface(bool windowed);
// Records a pause request. The game never calls it.
void pause(bool paused);

// What one pass of the loop does, given the milliseconds since the last drawn frame.
enum loop_action { LOOP_DRAW, LOOP_SLEEP, LOOP_POLL };
loop_action loop_decide(int32_t since_last_frame, int* sleep_ms);

// Routes one SDL event to its receivers, as the loop does for each pending event.
void route_event(SDL_Event& event);

// Opens every joystick present and fills the joystick tables.
void open_joysticks();
// Appends the devices so named (null reads as "") to the joystick tables, numbered on
// from those already there; a later device takes the name of an earlier one.
void add_joysticks(const std::vector<const char*>& names);

#endif
