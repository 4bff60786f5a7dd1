/*
 * Turns an already formatted message into one line of text and sends it to two places in turn:
 * standard error, with date and level name, then syslog, with the level as its priority. The level
 * templates in the header do the formatting and drop disabled debug events, so write() itself
 * filters nothing.
 */
#include "platform/log/Logger.h"

#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "platform/env/EnvironmentSwitch.h"
#include "platform/format/DateText.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// Constant-initialised, so a logger used while other static objects are still being built finds it
// ready.
constinit EnvironmentSwitch debugLogging{"QUORREL_LOG_DEBUG"};

std::string_view levelName(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return "debug";
    case LogLevel::info: return "info";
    case LogLevel::notice: return "notice";
    case LogLevel::error: return "error";
    case LogLevel::fault: return "fault";
  }
  // Reached only by a value outside the enumerators; syslogPriority falls back to the same level.
  return "error";
}

int syslogPriority(LogLevel level) {
  switch (level) {
    case LogLevel::debug: return LOG_DEBUG;
    case LogLevel::info: return LOG_INFO;
    case LogLevel::notice: return LOG_NOTICE;
    case LogLevel::error: return LOG_ERR;
    case LogLevel::fault: return LOG_CRIT;
  }
  return LOG_ERR;
}

// One event is one line: line breaks inside a message are written as "\n".
std::string singleLine(std::string_view message) {
  std::string line;
  line.reserve(message.size());
  for (const char c : message) {
    if (c == '\n') {
      line += "\\n";
    } else if (c == '\r') {
      line += "\\r";
    } else {
      line += c;
    }
  }
  return line;
}

// A single write keeps lines of concurrent threads from interleaving.
void writeToStandardError(std::string_view line) {
  while (!line.empty()) {
    const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    if (written < 0 && errno == EINTR) {
      // A signal came before any byte was written, so the same remainder is tried again.
      continue;
    }
    if (written <= 0) {
      return;
    }
    // After a partial write, say 60 of 100 bytes, the loop goes on with the other 40.
    line.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

Logger::Logger(std::string subsystem, std::string category)
    : subsystem_(std::move(subsystem)), category_(std::move(category)) {}

bool Logger::isDebugEnabled() { return debugLogging.isOn(); }

void Logger::write(LogLevel level, std::string_view message) const {
  const std::string text = singleLine(message);
  const auto now = currentTimestamp();
  writeToStandardError(
      fmt::format("{} {} {} {}: {}\n", formatDate(now), levelName(level), subsystem_, category_, text));
  // The message is an argument, not the format, so a percent sign in it prints as itself.
  syslog(LOG_USER | syslogPriority(level), "%s %s: %s", subsystem_.c_str(), category_.c_str(), text.c_str());
}

}  // namespace quorrel
