/*
 * Keeps the launch link and the activation event in function statics, built on first use.
 */
#include "platform/os/DeepLinks.h"

#include "platform/core/MainThread.h"

namespace engine::os {

namespace {
std::string& Launch() {
  static std::string url;
  return url;
}
}  // namespace

const std::string& DeepLinks::LaunchURL() { return Launch(); }

void DeepLinks::SetLaunchURL(std::string url) { Launch() = std::move(url); }

Event<const std::string&>& DeepLinks::OnActivated() {
  static Event<const std::string&> event;
  return event;
}

void DeepLinks::Activate(std::string url) {
  // The closure owns the link, so the caller's string may go before the main thread runs it.
  MainThread::Post([url = std::move(url)] { OnActivated().Invoke(url); });
}

void DeepLinks::Reset() {
  Launch().clear();
  OnActivated().Clear();
}

}  // namespace engine::os
