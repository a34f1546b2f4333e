/*
 * Sends each line through one spdlog logger to a console sink on stderr, to files added later, and
 * to a sink that copies it into the attached LogCapture objects. The logger and its two fixed
 * sinks are built together on first use, and the free functions share that instance. A LogCapture
 * attaches itself on construction and detaches on destruction, so it collects just the lines that
 * pass the logger's level in between. Each capture guards its lines with its own mutex, separate
 * from the one guarding the list of captures.
 */
#include "platform/core/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace engine {
namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
 public:
  void Attach(LogCapture* c) {
    std::lock_guard lock(captureMutex_);
    captures_.push_back(c);
  }
  void Detach(LogCapture* c) {
    std::lock_guard lock(captureMutex_);
    captures_.erase(std::remove(captures_.begin(), captures_.end(), c), captures_.end());
  }

 protected:
  void sink_it_(const spdlog::details::log_msg& msg) override {
    // Critical counts as Error too, and everything below warn, trace and debug included, becomes
    // Info.
    LogLevel level = msg.level >= spdlog::level::err    ? LogLevel::Error
                     : msg.level == spdlog::level::warn ? LogLevel::Warning
                                                        : LogLevel::Info;
    std::string_view text(msg.payload.data(), msg.payload.size());
    // Held across the pushes, so Detach can't return while a line is being delivered and a dying
    // capture gets nothing afterwards. The order is this lock first, then the capture's own.
    std::lock_guard lock(captureMutex_);
    for (LogCapture* c : captures_) c->Push(level, text);
  }
  void flush_() override {}

 private:
  std::mutex captureMutex_;
  std::vector<LogCapture*> captures_;
};

struct Logging {
  std::shared_ptr<CaptureSink> capture = std::make_shared<CaptureSink>();
  std::shared_ptr<spdlog::sinks::stderr_color_sink_mt> console =
      std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  std::shared_ptr<spdlog::logger> logger;

  Logging() {
    console->set_pattern("%H:%M:%S.%e %^%l%$ %v");
    logger = std::make_shared<spdlog::logger>("vellmora", spdlog::sinks_init_list{capture, console});
    logger->set_level(spdlog::level::info);
    // Info lines may stay in a sink's buffer until a warning or error is logged.
    logger->flush_on(spdlog::level::warn);
    const char* env = std::getenv("VELLMORA_LOG_CONSOLE");
    // Just the exact value "0" mutes the console; SetConsole can still turn it on later.
    if (env && std::string_view(env) == "0") console->set_level(spdlog::level::off);
  }
};

Logging& Get() {
  static Logging logging;
  return logging;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
  switch (level) {
    case LogLevel::Warning: return spdlog::level::warn;
    case LogLevel::Error: return spdlog::level::err;
    default: return spdlog::level::info;
  }
}

}  // namespace

namespace Log {
// The text is an argument to "{}", not the format itself, so braces in it are logged as they
// stand.
void Write(LogLevel level, std::string_view text) { Get().logger->log(ToSpd(level), "{}", text); }
void Info(std::string_view text) { Write(LogLevel::Info, text); }
void Warning(std::string_view text) { Write(LogLevel::Warning, text); }
void Error(std::string_view text) { Write(LogLevel::Error, text); }

void SetConsole(bool on) { Get().console->set_level(on ? spdlog::level::trace : spdlog::level::off); }

bool AddFile(const std::string& path) {
  try {
    // The true argument truncates an existing file. The constructor throws when the file can't be
    // opened, which leaves the logger's sinks unchanged.
    auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
    sink->set_pattern("%Y-%m-%d %H:%M:%S.%e %l %v");
    Get().logger->sinks().push_back(sink);
    return true;
  } catch (const spdlog::spdlog_ex&) {
    return false;
  }
}

// The logger tests this level before any sink, so Warning hides Info lines from captures as well.
void SetLevel(LogLevel level) { Get().logger->set_level(ToSpd(level)); }
}  // namespace Log

LogCapture::LogCapture() { Get().capture->Attach(this); }
LogCapture::~LogCapture() { Get().capture->Detach(this); }

void LogCapture::Push(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogLine> LogCapture::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogCapture::Texts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  out.reserve(lines_.size());
  for (const auto& l : lines_) out.push_back(l.text);
  return out;
}

// Takes no lock here because Count does, and the mutex isn't recursive.
bool LogCapture::Has(std::string_view text) const { return Count(text) > 0; }

bool LogCapture::Has(LogLevel level, std::string_view text) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.level == level && l.text == text; });
}

// An empty fragment matches any line, yet the result is still false when nothing was captured.
bool LogCapture::Contains(std::string_view fragment) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const LogLine& l) { return l.text.find(fragment) != std::string::npos; });
}

size_t LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<size_t>(
      std::count_if(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; }));
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace engine
