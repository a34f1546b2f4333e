/*
 * Finds or creates an X display with GLX and learns which OpenGL renderer sits behind it. A usable
 * DISPLAY is kept; otherwise an Xvfb child is started and DISPLAY is rewritten, so later
 * XOpenDisplay(nullptr) calls in this process reach the child. The renderer name comes from a
 * forked probe and is cached for the process, so Ensure has to succeed before the first question
 * about the renderer, or an empty name is remembered. The server's process id is kept until
 * Shutdown, which is also registered to run at exit.
 */
#include "platform/backend/desktop/Display.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/core/Log.h"

namespace engine::desktop {
namespace {

pid_t gServerPid = -1;
std::string gRenderer;
bool gProbed = false;

// A null name makes Xlib use DISPLAY. A server that accepts the connection but lacks GLX counts as
// unusable.
bool CanOpen(const char* name) {
  ::Display* d = XOpenDisplay(name);
  if (!d) return false;
  int errorBase = 0, eventBase = 0;
  bool glx = glXQueryExtension(d, &errorBase, &eventBase);
  XCloseDisplay(d);
  return glx;
}

// Starts Xvfb on a free display number (it reports the number through -displayfd).
bool StartPrivateServer() {
  int fds[2];
  if (pipe(fds) != 0) return false;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    // Xvfb is sent SIGTERM when its parent dies, which covers a crash, where the atexit handler
    // does not run.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    close(fds[0]);
    int devnull = open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      dup2(devnull, STDIN_FILENO);
      dup2(devnull, STDOUT_FILENO);
      dup2(devnull, STDERR_FILENO);
    }
    // The write end stays open across exec, and its number tells Xvfb where to report the display
    // it took.
    std::string fd = std::to_string(fds[1]);
    // -noreset: an X server otherwise resets when its last client leaves, and a connection made
    // during the reset is dropped (the display probes connect and leave before the renderer does).
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-screen", "0", "2048x2048x24", "-nolisten", "tcp",
           "+extension", "GLX", static_cast<char*>(nullptr));
    // Reached only when exec failed. The pipe then closes, so the parent reads end of file and
    // gives up without waiting for the deadline.
    _exit(127);
  }
  close(fds[1]);
  std::string number;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Polling in slices of 100 ms lets the loop notice a child that exited, as well as the
    // deadline.
    if (poll(&p, 1, 100) > 0) {
      char buf[32];
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      number.append(buf, static_cast<size_t>(n));
      if (number.find('\n') != std::string::npos) break;
    }
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      // The child is already reaped here, so its id must not be signalled or waited for below.
      pid = -1;
      break;
    }
  }
  close(fds[0]);
  while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
  if (pid < 0 || number.empty()) {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    return false;
  }
  gServerPid = pid;
  // A report of "99" and a newline becomes the display name ":99".
  std::string name = ":" + number;
  setenv("DISPLAY", name.c_str(), 1);
  std::atexit(Display::Shutdown);
  Log::Infof("[RENDER] started a private virtual display {}", name);
  return true;
}

// Reads GL_RENDERER with a throw-away GLX context. Mesa reads its extension overrides once per
// process, at the first context, so the probe runs in a child process.
std::string ProbeRenderer() {
  ::Display* d = XOpenDisplay(nullptr);
  if (!d) return {};
  std::string name;
  int attribs[] = {GLX_DRAWABLE_TYPE, GLX_PBUFFER_BIT, GLX_RENDER_TYPE, GLX_RGBA_BIT, 0};
  int count = 0;
  GLXFBConfig* configs = glXChooseFBConfig(d, DefaultScreen(d), attribs, &count);
  if (configs && count > 0) {
    int pb[] = {GLX_PBUFFER_WIDTH, 1, GLX_PBUFFER_HEIGHT, 1, 0};
    GLXPbuffer buffer = glXCreatePbuffer(d, configs[0], pb);
    GLXContext ctx = glXCreateNewContext(d, configs[0], GLX_RGBA_TYPE, nullptr, True);
    if (ctx && glXMakeContextCurrent(d, buffer, buffer, ctx)) {
      if (const GLubyte* s = glGetString(GL_RENDERER)) name = reinterpret_cast<const char*>(s);
      glXMakeContextCurrent(d, 0, 0, nullptr);
    }
    if (ctx) glXDestroyContext(d, ctx);
    glXDestroyPbuffer(d, buffer);
  }
  if (configs) XFree(configs);
  XCloseDisplay(d);
  return name;
}

void Probe() {
  if (gProbed) return;
  // Set before the work, so a failed probe is not repeated and leaves the name empty.
  gProbed = true;
  int fds[2];
  if (pipe(fds) != 0) return;
  pid_t pid = fork();
  if (pid < 0) {
    close(fds[0]);
    close(fds[1]);
    return;
  }
  if (pid == 0) {
    close(fds[0]);
    std::string name = ProbeRenderer();
    ssize_t written = write(fds[1], name.data(), name.size());
    (void)written;
    close(fds[1]);
    // _exit skips the atexit handlers copied by fork; Shutdown among them would stop the parent's
    // private server.
    _exit(0);
  }
  // The read loop ends only when no write end is left open, the parent's own copy included.
  close(fds[1]);
  char buf[256];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) gRenderer.append(buf, static_cast<size_t>(n));
  close(fds[0]);
  waitpid(pid, nullptr, 0);
}

}  // namespace

bool Display::Ensure(bool allowPrivate) {
  const char* current = std::getenv("DISPLAY");
  if (current && *current && CanOpen(nullptr)) return true;
  if (!allowPrivate) {
    Log::Error("[RENDER] no X display with GLX is reachable (DISPLAY is not set or refuses connections)");
    return false;
  }
  if (gServerPid > 0) {
    if (CanOpen(nullptr)) return true;
  }
  if (!StartPrivateServer() || !CanOpen(nullptr)) {
    Log::Error("[RENDER] no X display is reachable and a private Xvfb could not be started");
    return false;
  }
  return true;
}

const std::string& Display::RendererName() {
  Probe();
  return gRenderer;
}

// An empty name from a failed probe also gives false.
bool Display::IsSoftware() { return RendererName().find("llvmpipe") != std::string::npos; }

void Display::PrepareEnvironment() {
  // Mesa's software rasteriser offers framebuffer fetch, and Filament's colour-grading subpass
  // then writes corrupt tiles; without the extension Filament takes its ordinary path.
  if (IsSoftware() && !std::getenv("MESA_EXTENSION_OVERRIDE")) {
    setenv("MESA_EXTENSION_OVERRIDE", "-GL_EXT_shader_framebuffer_fetch", 1);
  }
}

// Resetting the id makes a second call harmless, such as the one at exit after an explicit call.
void Display::Shutdown() {
  if (gServerPid > 0) {
    kill(gServerPid, SIGTERM);
    waitpid(gServerPid, nullptr, 0);
    gServerPid = -1;
  }
}

}  // namespace engine::desktop
