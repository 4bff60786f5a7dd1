#pragma once

#include <array>
#include <concepts>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "Quorrel/diagnostics/DiagnosticsEvent.h"
#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// Where an error comes from, as the log line names it: a system call (its errno), the GUI
// toolkit, the network layer, or anything else (our own typed errors).
enum class DiagnosticsErrorFamily { posix, cocoa, url, other };

template <>
struct RawValueNames<DiagnosticsErrorFamily> {
  static constexpr std::array<std::string_view, 4> names{"posix", "cocoa", "url", "other"};
};

// An error as the diagnostics log records it: its family and its number there.
struct DiagnosticsError {
  DiagnosticsErrorFamily family = DiagnosticsErrorFamily::other;
  std::int64_t code = 0;

  // A failed system call: posix and its errno.
  static DiagnosticsError of(const FileError& error) { return {DiagnosticsErrorFamily::posix, error.errorNumber}; }
  // One of our own error codes: other and the code's position in its enumeration.
  template <typename Code>
    requires std::is_enum_v<Code>
  static DiagnosticsError of(Code code) {
    return {DiagnosticsErrorFamily::other, static_cast<std::int64_t>(code)};
  }

  friend bool operator==(const DiagnosticsError&, const DiagnosticsError&) = default;
};

// Writes one log line per recorded event (subsystem the app's identifier, category
// "Diagnostics"), every argument public. Nothing is stored, counted or shown; callers carry on.
// Safe from any thread.
class DiagnosticsEventLog {
 public:
  DiagnosticsEventLog() = delete;

  // Error level: "event=<event> family=<family> code=<code>".
  static void record(DiagnosticsEvent event, const DiagnosticsError& error);
  // Default level: "event=<event> code=<code>".
  static void record(DiagnosticsEvent event, std::int64_t code);
};

}  // namespace quorrel
