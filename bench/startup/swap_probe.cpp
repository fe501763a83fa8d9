// Preloaded (LD_PRELOAD) into a program under measurement. Its first SDL_GL_SwapBuffers
// goes through as usual; once the X server has taken the frame, the probe notes the
// CLOCK_MONOTONIC time, counts the lit (not black) pixels the window then shows, writes
// "<nanoseconds> <lit pixels>" to the descriptor named by VELL_SWAP_FD and ends the
// program at once, so nothing after the first frame counts. The count comes after the
// time is taken and costs the measurement nothing; it shows what the frame was.
//
// With VELL_SWAP_EVERY naming a file it instead appends "<nanoseconds> <elements>" to
// that file after every swap and lets the program run on: a log of the frames of a long
// run. elements is the index count of the frame's first glDrawElements: during a match
// the world's one pile, six indices for each shape drawn.
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static long lit_pixels(Display* display, GLXDrawable window) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return -1;
  XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (!image) return -1;
  long lit = 0;
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++)
      if (XGetPixel(image, x, y) & 0xFFFFFF) lit++;
  XDestroyImage(image);
  return lit;
}

static long first_draw = -1;  // elements of the current frame's first indexed draw

extern "C" void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  typedef void (*draw_fn)(GLenum, GLsizei, GLenum, const void*);
  static draw_fn real = (draw_fn)dlsym(RTLD_NEXT, "glDrawElements");
  if (first_draw < 0) first_draw = count;
  if (real) real(mode, count, type, indices);
}

extern "C" void SDL_GL_SwapBuffers(void) {
  typedef void (*swap_fn)(void);
  swap_fn real = (swap_fn)dlsym(RTLD_NEXT, "SDL_GL_SwapBuffers");
  if (real) real();
  if (const char* every = getenv("VELL_SWAP_EVERY")) {
    static FILE* log = fopen(every, "a");
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if (log) {
      fprintf(log, "%lld %ld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
              first_draw);
      fflush(log);
    }
    first_draw = -1;
    return;
  }
  // The swap only queues the image: the frame is shown once the server has handled it.
  Display* display = glXGetCurrentDisplay();
  if (display) XSync(display, False);
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  long lit = display ? lit_pixels(display, glXGetCurrentDrawable()) : -1;
  const char* fd_text = getenv("VELL_SWAP_FD");
  if (fd_text) {
    char line[64];
    int n = snprintf(line, sizeof line, "%lld %ld\n",
                     (long long)now.tv_sec * 1000000000LL + now.tv_nsec, lit);
    if (write(atoi(fd_text), line, (size_t)n) != n) _exit(3);
  }
  _exit(0);
}
