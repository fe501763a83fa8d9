// Looking at the server's windows and pixels through the harness's own connection.
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <lodepng.h>

#include <stdexcept>

#include "e2e/harness/harness.h"

namespace e2e {

// Copies the list Xlib allocates so that it can be freed here; the result is empty both when the
// query fails and when w has no children.
static std::vector<Window> children(Display* x, Window w) {
  Window root, parent, *list = nullptr;
  unsigned n = 0;
  std::vector<Window> out;
  if (XQueryTree(x, w, &root, &parent, &list, &n) && list) out.assign(list, list + n);
  if (list) XFree(list);
  return out;  // bottom to top in stacking order
}

// Empty when the property is missing or is not 8-bit UTF8_STRING data.
static std::string net_wm_name(Display* x, Window w) {
  Atom prop = XInternAtom(x, "_NET_WM_NAME", False);
  Atom utf8 = XInternAtom(x, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string name;
  // The length limit counts 32-bit units, so up to 4096 bytes of the title are read.
  if (XGetWindowProperty(x, w, prop, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
          Success &&
      data && type == utf8 && format == 8)
    name.assign((const char*)data, count);
  if (data) XFree(data);
  return name;
}

// The older WM_NAME property wins; _NET_WM_NAME is asked only when that one is missing or empty.
std::string Xvfb::window_name(Window w) {
  char* name = nullptr;
  std::string out;
  if (XFetchName(x_, w, &name) && name) out = name;
  if (name) XFree(name);
  return out.empty() ? net_wm_name(x_, w) : out;
}

// Searches depth first, testing a child before its descendants and never w itself. Of several
// windows with the caption, the first met in bottom-to-top order is returned; 0 means none.
static Window find_named(Xvfb& xvfb, Window w, const std::string& caption) {
  for (Window c : children(xvfb.connection(), w)) {
    if (xvfb.window_name(c) == caption) return c;
    if (Window found = find_named(xvfb, c, caption)) return found;
  }
  return 0;
}

Window Xvfb::find_window(const std::string& caption) {
  return find_named(*this, DefaultRootWindow(x_), caption);
}

Window Xvfb::wait_for_window(const std::string& caption, double timeout_s) {
  Window found = 0;
  // The predicate stores the window as it tests it, so found stays 0 on a timeout.
  wait_until([&] { return (found = find_window(caption)) != 0; }, timeout_s);
  return found;
}

// A window that vanishes before either query gives a default window_info.
window_info Xvfb::info(Window w) {
  window_info out;
  XWindowAttributes a;
  Window child;
  if (!XGetWindowAttributes(x_, w, &a)) return out;
  int rx = 0, ry = 0;
  if (!XTranslateCoordinates(x_, w, DefaultRootWindow(x_), 0, 0, &rx, &ry, &child)) return out;
  // The translated origin lies inside the border, while the reported box includes it: origin 12,
  // border 2 and width 100 give x 10 and width 104.
  out.x = rx - a.border_width;
  out.y = ry - a.border_width;
  out.width = a.width + 2 * a.border_width;
  out.height = a.height + 2 * a.border_width;
  out.viewable = a.map_state == IsViewable;
  out.override_redirect = a.override_redirect;
  return out;
}

// Walks the stacking order from its top end, skipping windows that are not viewable; 0 when none
// is.
Window Xvfb::topmost_window() {
  std::vector<Window> top_level = children(x_, DefaultRootWindow(x_));
  for (auto it = top_level.rbegin(); it != top_level.rend(); ++it)
    if (info(*it).viewable) return *it;
  return 0;
}

// Sends nothing and returns false unless the window lists WM_DELETE_WINDOW among its protocols.
// True means the request was sent, not that the window closed.
bool Xvfb::request_close(Window w) {
  Atom protocols = XInternAtom(x_, "WM_PROTOCOLS", False);
  Atom delete_window = XInternAtom(x_, "WM_DELETE_WINDOW", False);
  Atom* list = nullptr;
  int n = 0;
  bool takes_it = false;
  if (XGetWMProtocols(x_, w, &list, &n))
    for (int i = 0; i < n; i++) takes_it = takes_it || list[i] == delete_window;
  if (list) XFree(list);
  if (!takes_it) return false;

  // What a window manager sends when the user closes the window.
  XEvent e = {};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = protocols;
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)delete_window;
  e.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the client that created the window.
  Status sent = XSendEvent(x_, w, False, NoEventMask, &e);
  // Flushes the request and waits until the server has processed it.
  XSync(x_, False);
  return sent != 0;
}

// Position of the lowest set bit: 0xff00 gives 8. A zero mask gives 0 instead of looping for ever.
static int mask_shift(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    shift++;
  }
  return shift;
}

// Returns the root window as opaque RGBA rows, top to bottom, using the size the server reported
// at start.
image Xvfb::screenshot() {
  XImage* xi = XGetImage(x_, DefaultRootWindow(x_), 0, 0, width_, height_, AllPlanes, ZPixmap);
  if (!xi) throw std::runtime_error("screenshot: XGetImage failed on " + display_);
  image out;
  out.width = width_;
  out.height = height_;
  out.pixels.resize((size_t)width_ * height_ * 4);
  int rs = mask_shift(xi->red_mask), gs = mask_shift(xi->green_mask), bs = mask_shift(xi->blue_mask);
  // Shifted down, each mask is also its channel's largest value: with 5 bits that is 31, so 31
  // becomes 255 and 16 becomes 131.
  unsigned long rm = xi->red_mask >> rs, gm = xi->green_mask >> gs, bm = xi->blue_mask >> bs;
  uint8_t* p = out.pixels.data();
  for (int y = 0; y < height_; y++)
    for (int x = 0; x < width_; x++) {
      unsigned long v = XGetPixel(xi, x, y);
      // Scale each channel to 8 bits, whatever the visual's channel width.
      *p++ = (uint8_t)(((v >> rs) & rm) * 255 / (rm ? rm : 1));
      *p++ = (uint8_t)(((v >> gs) & gm) * 255 / (gm ? gm : 1));
      *p++ = (uint8_t)(((v >> bs) & bm) * 255 / (bm ? bm : 1));
      *p++ = 255;
    }
  XDestroyImage(xi);
  return out;
}

// x and y must lie inside the image; nothing is checked here.
rgba image::at(int x, int y) const {
  const uint8_t* p = &pixels[((size_t)y * width + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

// Matches exactly, alpha included, so a colour sought in a screenshot needs alpha 255.
size_t image::count(rgba c) const {
  size_t n = 0;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4)
    n += pixels[i] == c.r && pixels[i + 1] == c.g && pixels[i + 2] == c.b && pixels[i + 3] == c.a;
  return n;
}

bool image::save_png(const std::string& path) const {
  // lodepng returns 0 for success and an error code otherwise.
  return lodepng_encode32_file(path.c_str(), pixels.data(), width, height) == 0;
}

}  // namespace e2e
