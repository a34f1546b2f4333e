#pragma once
// The one logging path of the application: three levels, console and file sinks, and a capture
// sink that tests read.
#include <fmt/format.h>

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info = 0, Warning = 1, Error = 2 };

namespace Log {
void Info(std::string_view text);
void Warning(std::string_view text);
void Error(std::string_view text);
void Write(LogLevel level, std::string_view text);

template <typename... Args>
void Infof(fmt::format_string<Args...> f, Args&&... args) {
  Info(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Warningf(fmt::format_string<Args...> f, Args&&... args) {
  Warning(fmt::format(f, std::forward<Args>(args)...));
}
template <typename... Args>
void Errorf(fmt::format_string<Args...> f, Args&&... args) {
  Error(fmt::format(f, std::forward<Args>(args)...));
}

// Console output on or off (tests keep it off unless VELLMORA_LOG_CONSOLE is set).
void SetConsole(bool on);
// Adds a file sink; returns false when the file cannot be opened.
bool AddFile(const std::string& path);
// Lowest level that reaches the sinks.
void SetLevel(LogLevel level);
}  // namespace Log

struct LogLine {
  LogLevel level;
  std::string text;
};

// Collects every line logged while it exists. Thread-safe; lines from any thread are kept.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> Lines() const;
  std::vector<std::string> Texts() const;
  // True when a line with exactly this text was logged (at the level, when given).
  bool Has(std::string_view text) const;
  bool Has(LogLevel level, std::string_view text) const;
  // True when a line containing the fragment was logged.
  bool Contains(std::string_view fragment) const;
  size_t Count(std::string_view text) const;
  void Clear();

  void Push(LogLevel level, std::string_view text);

 private:
  mutable std::mutex mutex_;
  std::vector<LogLine> lines_;
};

}  // namespace engine
