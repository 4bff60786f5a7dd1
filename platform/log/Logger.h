#pragma once

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace quorrel {

// Every value in a log message is marked: logPublic(x) prints x, logPrivate(x) prints
// "<private>". An unmarked argument does not compile, so a path or a name never reaches the log
// by accident. The marks hold a reference: use them inside the logging call only.
template <typename T>
struct PublicLogValue {
  const T& value;
};

struct PrivateLogValue {};

template <typename T>
PublicLogValue<T> logPublic(const T& value) noexcept {
  return {value};
}

template <typename T>
PrivateLogValue logPrivate(const T&) noexcept {
  return {};
}

template <typename T>
inline constexpr bool isLogValue = false;
template <typename T>
inline constexpr bool isLogValue<PublicLogValue<T>> = true;
template <>
inline constexpr bool isLogValue<PrivateLogValue> = true;

template <typename T>
concept LogValue = isLogValue<std::remove_cvref_t<T>>;

enum class LogLevel { debug, info, notice, error, fault };

// Writes one line per event to standard error ("<date> <level> <subsystem> <category>: <message>")
// and the same event to the system log (syslog, which reaches the journal) at the level's
// priority. Debug events are dropped unless QUORREL_LOG_DEBUG is "1" or "true". Safe to use from
// any thread.
class Logger {
 public:
  Logger(std::string subsystem, std::string category);

  template <LogValue... Args>
  void debug(fmt::format_string<Args...> format, Args&&... args) const {
    if (isDebugEnabled()) {
      write(LogLevel::debug, fmt::vformat(format, fmt::make_format_args(args...)));
    }
  }
  template <LogValue... Args>
  void info(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::info, fmt::vformat(format, fmt::make_format_args(args...)));
  }
  template <LogValue... Args>
  void notice(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::notice, fmt::vformat(format, fmt::make_format_args(args...)));
  }
  template <LogValue... Args>
  void error(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::error, fmt::vformat(format, fmt::make_format_args(args...)));
  }
  template <LogValue... Args>
  void fault(fmt::format_string<Args...> format, Args&&... args) const {
    write(LogLevel::fault, fmt::vformat(format, fmt::make_format_args(args...)));
  }

  const std::string& subsystem() const noexcept { return subsystem_; }
  const std::string& category() const noexcept { return category_; }

 private:
  static bool isDebugEnabled();
  void write(LogLevel level, std::string_view message) const;

  std::string subsystem_;
  std::string category_;
};

}  // namespace quorrel

template <typename T>
struct fmt::formatter<quorrel::PublicLogValue<T>> : fmt::formatter<T> {
  template <typename FormatContext>
  auto format(const quorrel::PublicLogValue<T>& marked, FormatContext& context) const -> decltype(context.out()) {
    return fmt::formatter<T>::format(marked.value, context);
  }
};

template <>
struct fmt::formatter<quorrel::PrivateLogValue> : fmt::formatter<std::string_view> {
  template <typename FormatContext>
  auto format(const quorrel::PrivateLogValue&, FormatContext& context) const -> decltype(context.out()) {
    return fmt::formatter<std::string_view>::format("<private>", context);
  }
};
