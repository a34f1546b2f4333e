#pragma once
// One running window per data folder: the first windowed launch listens on a socket in the user's
// runtime folder (XDG_RUNTIME_DIR), named after the data folder; a later launch with the same data
// folder hands its link to it and ends. Links received become activations (DeepLinks::Activate).
// Headless runs use none of this, so tests run side by side.
#include <memory>
#include <string>

namespace engine::os {

class LinkChannel {
 public:
  // The socket path for a data folder; empty when there is no runtime folder.
  static std::string SocketPath(const std::string& dataFolder);
  // Sends the link (may be empty: "come to the front") to a running instance. True when one took it.
  static bool HandOver(const std::string& dataFolder, const std::string& url);
  // Starts listening; null (with a warning) when the socket cannot be made. Stops when destroyed.
  static std::unique_ptr<LinkChannel> Listen(const std::string& dataFolder);

  ~LinkChannel();
  LinkChannel(const LinkChannel&) = delete;
  LinkChannel& operator=(const LinkChannel&) = delete;

 private:
  LinkChannel() = default;
  struct State;
  std::unique_ptr<State> state_;
};

// The desktop's handler for "vellmoraapp://" links: a freedesktop entry in the user's applications
// folder that starts `executable` with the link. False (logged) when it cannot be written or removed.
bool RegisterScheme(const std::string& executable);
bool UnregisterScheme();

}  // namespace engine::os
