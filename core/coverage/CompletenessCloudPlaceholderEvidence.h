#pragma once

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// What is known about cloud placeholders among the items an analysis considers.
enum class CompletenessCloudPlaceholderEvidence {
  notObserved,
  residentWithoutHydration,
  offlineWithoutHydration,
  unknownWithoutHydration
};

template <>
struct RawValueNames<CompletenessCloudPlaceholderEvidence> {
  static constexpr std::array<std::string_view, 4> names{"not_observed", "resident_without_hydration",
                                                         "offline_without_hydration", "unknown_without_hydration"};
};

}  // namespace quorrel
