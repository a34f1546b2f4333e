#pragma once
// Opening a web address outside the application. A windowed desktop run hands the address to the
// desktop's opener (xdg-open, started directly with the address as its only argument, no shell);
// a headless run, or a desktop without an opener, only logs the address. Main thread; returns at
// once (the opener runs detached and is never waited for).
#include <string>

namespace engine::os {

enum class UrlOpening {
  LogOnly,        // log the address (headless runs, tests); the default
  SystemBrowser,  // start the desktop's opener
};
void SetUrlOpening(UrlOpening mode);

// Opens the address in the system browser. True when an opener was started; false when the address
// was only logged or refused (empty, or starting with '-', which an opener would read as an option).
bool OpenURL(const std::string& url);

// Opens a local file (an absolute path) with the desktop's viewer for its kind, in the same way;
// headless runs only log the path.
bool OpenFile(const std::string& path);
// Puts a PNG file on the desktop's clipboard where one exists (wl-copy, else xclip); false when
// there is none or the run is headless.
bool CopyImageToClipboard(const std::string& pngPath);

}  // namespace engine::os
