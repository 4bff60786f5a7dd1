#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/time/Timestamp.h"

namespace quorrel {

// Recognises and dates the names of Time Machine local snapshots:
// "com.apple.TimeMachine." + a "yyyy-MM-dd-HHmmss" UTC timestamp + ".local". Never fails: a name
// of any other shape, or whose timestamp is no real date (a 13th month, 30 February), gives
// nothing.
struct LocalSnapshotNameParser {
  // The timestamp text, such as "2024-03-05-100000" of "com.apple.TimeMachine.2024-03-05-100000.local".
  static std::optional<std::string> parse(std::string_view name);

  // The moment the timestamp names, read as UTC.
  static std::optional<Timestamp> creationDate(std::string_view name);

  // True exactly when creationDate gives a date.
  static bool classify(std::string_view name);
};

}  // namespace quorrel
