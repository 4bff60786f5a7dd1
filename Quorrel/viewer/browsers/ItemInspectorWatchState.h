#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "Quorrel/viewer/model/ViewerChangeLogEntry.h"
#include "core/volume/records/FSDelta.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The last change the Watch recorded for an item.
struct ItemInspectorWatchActivity {
  FSDelta::Kind kind = FSDelta::Kind::modified;
  Timestamp observedAt{};
  std::optional<std::uint64_t> updateID;

  friend bool operator==(const ItemInspectorWatchActivity&, const ItemInspectorWatchActivity&) = default;
};

// What the inspector knows of an item's Watch activity: its latest change, nothing supplied, or
// a feed with no current event for it.
struct ItemInspectorWatchState {
  struct Unavailable {
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };
  struct NoRecentActivity {
    friend bool operator==(const NoRecentActivity&, const NoRecentActivity&) = default;
  };

  std::variant<ItemInspectorWatchActivity, Unavailable, NoRecentActivity> value = Unavailable{};

  // The newest entry of `changeLog` (newest first) for exactly `path`; unavailable without one.
  static ItemInspectorWatchState make(std::string_view path, const std::vector<ViewerChangeLogEntry>& changeLog);

  friend bool operator==(const ItemInspectorWatchState&, const ItemInspectorWatchState&) = default;
};

}  // namespace quorrel
