// Preloaded (LD_PRELOAD) into a program under measurement. Its first SDL_GL_SwapBuffers
// goes through as usual; once the X server has taken the frame, the probe writes the
// CLOCK_MONOTONIC time in nanoseconds as decimal text to the descriptor named by
// VELL_SWAP_FD and ends the program at once, so nothing after the first frame counts.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

extern "C" void SDL_GL_SwapBuffers(void) {
  typedef void (*swap_fn)(void);
  swap_fn real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
  if (real) real();
  // The swap only queues the image: the frame is shown once the server has handled it.
  if (Display* display = glXGetCurrentDisplay()) XSync(display, False);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* fd_text = getenv("VELL_SWAP_FD");
  if (fd_text) {
    char line[32];
    int n = snprintf(line, sizeof line, "%lld\n",
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
    if (write(atoi(fd_text), line, (size_t)n) != n) _exit(3);
  }
  _exit(0);
}
