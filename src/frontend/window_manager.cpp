#include "frontend/window_manager.h"

// Where SDL was built for X11 (SDL_config.h says so), SDL_syswm.h brings in Xlib itself.
#if defined(BOINGY_HAS_X11) && defined(SDL_VIDEO_DRIVER_X11)
#define BOINGY_ASKS_X11 1
#include <SDL_syswm.h>
#endif

namespace boingy::frontend {

#if defined(BOINGY_ASKS_X11)

namespace {

bool x_error_seen = false;

int note_x_error(Display*, XErrorEvent*) {
  x_error_seen = true;
  return 0;
}

// The window that a window property of type WINDOW names, or None.
::Window named_window(Display* display, ::Window of, Atom property) {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long left = 0;
  unsigned char* data = nullptr;
  ::Window named = None;
  if (XGetWindowProperty(display, of, property, 0, 1, False, XA_WINDOW, &type, &format, &items, &left, &data) == Success &&
      type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
    named = *reinterpret_cast<::Window*>(data);
  }
  if (data != nullptr) XFree(data);
  return named;
}

}  // namespace

bool window_manager_present(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
  if (check == None) return false;
  // A running manager names a window of its own on the root, and that window names itself; a
  // manager that has quit may leave the root's note behind, naming a window that is gone (which
  // X reports as an error, not to be taken as the end of the program).
  XSync(display, False);
  x_error_seen = false;
  auto* previous = XSetErrorHandler(note_x_error);
  const ::Window manager = named_window(display, DefaultRootWindow(display), check);
  const bool present = manager != None && named_window(display, manager, check) == manager;
  XSync(display, False);
  XSetErrorHandler(previous);
  return present && !x_error_seen;
}

#else

bool window_manager_present(SDL_Window*) {
  return true;
}

#endif

}  // namespace boingy::frontend
