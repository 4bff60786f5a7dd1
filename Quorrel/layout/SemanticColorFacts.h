#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/layout/FileKindCategory.h"
#include "core/index/records/NodeKind.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// What Watch knows of an item's recent activity.
struct SemanticWatchActivity {
  enum class State { recordedAt, unknown, none };

  State state = State::unknown;
  Timestamp date{};  // the most recent activity; meaningful only for recordedAt

  static SemanticWatchActivity recordedAt(Timestamp date) { return {State::recordedAt, date}; }
  static SemanticWatchActivity unknown() { return {}; }
  static SemanticWatchActivity none() { return {State::none, {}}; }

  friend bool operator==(const SemanticWatchActivity& a, const SemanticWatchActivity& b) {
    return a.state == b.state && (a.state != State::recordedAt || a.date == b.date);
  }
};

// What one tile or slice is coloured by. A renderer fills only the field its mode needs.
struct SemanticColorFacts {
  std::optional<FileKindCategory> fileKindCategory;
  std::optional<std::string> topFolder;
  std::optional<std::int64_t> hierarchyDepth;  // the visualised root is 0
  std::optional<Timestamp> modifiedAt;
  std::optional<std::int64_t> growthDeltaBytes;  // positive when the item grew
  SemanticWatchActivity watchActivity;

  // Facts holding only the file-kind category of a name (the name standing for the path too).
  static SemanticColorFacts ofFileKind(std::string_view name, NodeKind kind);

  friend bool operator==(const SemanticColorFacts&, const SemanticColorFacts&) = default;
};

}  // namespace quorrel
