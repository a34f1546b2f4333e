#pragma once
// Pointer events on the X display through the XTEST extension (loaded when first used), as a
// visitor's mouse makes them: the window under the pointer receives real motion and button events.

namespace e2e {

class FakePointer {
 public:
  FakePointer();
  ~FakePointer();
  FakePointer(const FakePointer&) = delete;
  FakePointer& operator=(const FakePointer&) = delete;

  // The display is reachable and the extension could be loaded.
  bool Usable() const;
  // The top-left corner, in screen pixels, of the shown top-level window of that size.
  bool FindWindow(int width, int height, int& x, int& y);
  void MoveTo(int x, int y);
  // The left button.
  void Button(bool down);

 private:
  struct Parts;
  Parts* parts_;
};

}  // namespace e2e
