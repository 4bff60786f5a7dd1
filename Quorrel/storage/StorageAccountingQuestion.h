#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// One entry of the storage accounting guide's common questions.
struct StorageAccountingQuestion {
  enum class ID {
    numbers,
    reconciliation,
    treemapDifference,
    reclaimability,
    partialStatus,
    refresh,
    unreadable,
    exclusions,
    mountBoundaries,
    restorePoints,
    rounding,
    scope,
  };

  ID id = ID::numbers;
  std::string question;
  std::string answer;

  // The guide's list in its fixed order: eleven questions, then why a folder scan shows volume
  // capacity unless the result is known to cover the whole volume.
  static std::vector<StorageAccountingQuestion> guideList(bool wholeVolumeResult);

  friend bool operator==(const StorageAccountingQuestion&, const StorageAccountingQuestion&) = default;
};

template <>
struct RawValueNames<StorageAccountingQuestion::ID> {
  static constexpr std::array<std::string_view, 12> names{
      "numbers",    "reconciliation", "treemapDifference", "reclaimability",  "partialStatus", "refresh",
      "unreadable", "exclusions",     "mountBoundaries",   "restorePoints",   "rounding",      "scope"};
};

}  // namespace quorrel
