#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "Quorrel/growth/DeltaTreemapCurrentFact.h"
#include "Quorrel/growth/DeltaTreemapState.h"
#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutKey.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The treemap as the viewer shows it now: its key and, when it was indexed, the index and the
// tiles it maps. The tiles belong to the caller's render and must outlive the call.
struct ItemInspectorVisibleTreemap {
  TreemapLayoutKey key;
  const TreemapInteractionIndex* index = nullptr;
  std::span<const TreemapLayoutSnapshot::LaidOutLeaf> leaves;
};

// The selected item against the saved starting scan, taken from the Growth facts of the visible
// treemap tile that shows it (or the collapsed tile that holds it); never read from disk.
struct ItemInspectorBaselineComparison {
  struct Available {
    DeltaTreemapChange change;
    friend bool operator==(const Available&, const Available&) = default;
  };
  struct Unavailable {
    std::string status;  // short
    std::string detail;  // one sentence
    friend bool operator==(const Unavailable&, const Unavailable&) = default;
  };
  using Availability = std::variant<Available, Unavailable>;

  std::string selectedPath;
  std::optional<std::string> representedPath;
  std::optional<std::int64_t> currentBytes;
  std::optional<std::int64_t> baselineBytes;
  std::optional<DeltaTreemapSignedBytes> delta;
  std::optional<Timestamp> baselineDate;
  Availability availability = Unavailable{};

  static ItemInspectorBaselineComparison make(std::string_view path,
                                              const std::optional<ItemInspectorVisibleTreemap>& treemap,
                                              const DeltaTreemapState& state);

  friend bool operator==(const ItemInspectorBaselineComparison&, const ItemInspectorBaselineComparison&) = default;
};

}  // namespace quorrel
