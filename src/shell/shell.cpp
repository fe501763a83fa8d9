// Start-up of SDL, the window, the audio stream and the joysticks, and the one exit.
#include "shell/shell.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#include <GL/gl.h>

#include "render/glstate.h"
#include "render/shaders.h"
#include "shell/hooks.h"
#include "shell/platform.h"

int ticks = 0;
int surfacew = 0, surfaceh = 0;
double aspect = 0;
int fullscreenw = 0, fullscreenh = 0;
uint32_t sdlTime = 0, lastSdlTime = 0;
int32_t sinceLastFrame = 0;
std::vector<joystick> joysticks;
std::unordered_map<std::string, int> joysticks_by_name(100);

saved_options savedOptions = {};
// A read-only view of the first byte, which starts at zero, so the first surface is fullscreen.
const unsigned char* const optWindow = &savedOptions.bytes[0];

static bool paused = false;

extern "C" int SDL_main(int, char**) {
  srandom((unsigned)time(NULL));
  if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
    fprintf(stderr, "Unable to initialize SDL: %s\n", SDL_GetError());
    return 1;
  }
  // Must precede initGL: GL calls need the context that SDL_SetVideoMode creates.
  sdl_init();
  initGL();
  program_init();
  Loop();
  return 0;
}

void add_joysticks(const std::vector<const char*>& names) {
  for (const char* name : names) {
    joystick j;
    j.name = name ? name : "";
    // The size before push_back is the new entry's index: with two already there, the next gets 2.
    joysticks_by_name[j.name] = (int)joysticks.size();
    joysticks.push_back(j);
  }
}

void open_joysticks() {
  int n = SDL_NumJoysticks();
  if (n != 0) SDL_JoystickEventState(SDL_ENABLE);
  std::vector<const char*> names;
  for (int i = 0; i < n; i++) {
    SDL_JoystickOpen(i);  // stays open until SDL_Quit
    names.push_back(SDL_JoystickName(i));
  }
  add_joysticks(names);
}

void sdl_init() {
  // Until the first SDL_SetVideoMode this reports the desktop's size, afterwards the window's, so
  // it is read before sdl_surface_init.
  const SDL_VideoInfo* info = SDL_GetVideoInfo();
  fullscreenw = info->current_w;
  fullscreenh = info->current_h;
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 1);
  sdl_surface_init(*optWindow != 0);

  SDL_AudioSpec desired = {};
  desired.freq = 44100;
  desired.format = AUDIO_S16SYS;
  desired.channels = 1;
  // 256 samples at 44100 Hz is about 5.8 ms of sound per callback.
  desired.samples = 256;
  desired.callback = audio_callback;
  desired.userdata = NULL;
  // With NULL for the obtained spec, SDL converts as needed, so the callback gets exactly the
  // format asked for.
  if (SDL_OpenAudio(&desired, NULL) < 0) {
    fprintf(stderr, "Couldn't open audio: %s\n", SDL_GetError());
    Quit(1);
  }
  audio_init();
  // SDL opens the device paused; audio_callback first runs after this, once audio_init is done.
  SDL_PauseAudio(0);

  SDL_EnableUNICODE(1);
  open_joysticks();
}

void sdl_surface_init(bool windowed) {
  // Swap control only takes effect for a mode set after it is requested.
  platform_request_swap_interval();
  SDL_Surface* surface;
  // 600 pixels high at the desktop's proportions: 1920x1080 gives 1066.67, cut to 1066.
  if (windowed)
    surface = SDL_SetVideoMode((int)(fullscreenw * 600.0 / fullscreenh), 600, 0, SDL_OPENGL);
  else
    surface = SDL_SetVideoMode(fullscreenw, fullscreenh, 0, SDL_FULLSCREEN | SDL_OPENGL);
  if (!surface) {
    fprintf(stderr, "Unable to create OpenGL screen: %s\n", SDL_GetError());
    Quit(2);
  }
  surfacew = surface->w;
  surfaceh = surface->h;
  // Height over width, so 1920x1080 gives 0.5625; the casts avoid an integer division.
  aspect = (double)surfaceh / (double)surfacew;
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_SWAP_CONTROL, 1);
  platform_set_swap_interval();
  SDL_WM_SetCaption("vellvellvellvellvellvellvellvell", NULL);
}

void initGLBasic() {
  glClearColor(1, 1, 1, 0);
  glPointSize(20);
  glEnable(GL_BLEND);
  // Blending for premultiplied alpha: source colours are added as they are, not scaled by their
  // alpha again.
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

void initGL() {
  gl2 = false;
  initGLBasic();
  gl2Basic();
  display_init();
}

void Quit(int status) {
  // Closes the audio device first, so audio_callback no longer runs during AboutToQuit or the
  // static destructors that exit calls.
  SDL_Quit();
  AboutToQuit();
  exit(status);
}

void recreate_surface(bool windowed) {
  dropFontAtlases();  // while the context that holds them is still current
  sdl_surface_init(windowed);
  initGLBasic();
  rinseGl();  // the records describe the old context
  reconstruct_textures();
  // Comes after sdl_surface_init, which has set surfaceh to the new height.
  resizeUiFont(surfaceh);
}

void pause(bool on) {
  paused = on;
}
