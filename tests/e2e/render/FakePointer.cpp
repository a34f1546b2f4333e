/*
 * Sends synthetic mouse input through function pointers looked up at run time, so the binary needs
 * no link to libXtst. A caller checks Usable() first, since the other methods use the display and
 * the pointers without testing them.
 */
#include "tests/e2e/render/FakePointer.h"

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace e2e {

struct FakePointer::Parts {
  using Motion = int (*)(::Display*, int, int, int, unsigned long);
  using ButtonEvent = int (*)(::Display*, unsigned, int, unsigned long);
  ::Display* display = nullptr;
  void* lib = nullptr;
  Motion motion = nullptr;
  ButtonEvent button = nullptr;
};

FakePointer::FakePointer() : parts_(new Parts) {
  parts_->display = XOpenDisplay(nullptr);
  parts_->lib = dlopen("libXtst.so.6", RTLD_NOW);
  if (parts_->lib) {
    parts_->motion = reinterpret_cast<Parts::Motion>(dlsym(parts_->lib, "XTestFakeMotionEvent"));
    parts_->button = reinterpret_cast<Parts::ButtonEvent>(dlsym(parts_->lib, "XTestFakeButtonEvent"));
  }
}

FakePointer::~FakePointer() {
  // The display closes before the library is unloaded, because libXtst may have hooked its own
  // cleanup code into the connection.
  if (parts_->display) XCloseDisplay(parts_->display);
  if (parts_->lib) dlclose(parts_->lib);
  delete parts_;
}

bool FakePointer::Usable() const { return parts_->display && parts_->motion && parts_->button; }

bool FakePointer::FindWindow(int width, int height, int& x, int& y) {
  ::Display* d = parts_->display;
  ::Window root = DefaultRootWindow(d), parent = 0, *children = nullptr;
  unsigned count = 0;
  bool found = false;
  if (!XQueryTree(d, root, &root, &parent, &children, &count)) return false;
  // Only direct children of the root are compared; the first viewable exact match wins, and x and
  // y stay untouched without one.
  for (unsigned i = 0; i < count && !found; ++i) {
    XWindowAttributes a;
    if (XGetWindowAttributes(d, children[i], &a) && a.map_state == IsViewable && a.width == width &&
        a.height == height) {
      x = a.x;
      y = a.y;
      found = true;
    }
  }
  if (children) XFree(children);
  return found;
}

void FakePointer::MoveTo(int x, int y) {
  // Screen -1 means the one the pointer is on; the final 0 is no delay.
  parts_->motion(parts_->display, -1, x, y, 0);
  // Xlib buffers requests, so without the flush the event could wait unsent.
  XFlush(parts_->display);
}

void FakePointer::Button(bool down) {
  parts_->button(parts_->display, 1, down ? True : False, 0);
  XFlush(parts_->display);
}

}  // namespace e2e
