#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/coverage/storage/StorageAccountingScanScope.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The six readings of a storage accounting, in the order the dashboard shows them.
enum class StorageMetricKind {
  volumeCapacity,
  scannedAllocated,
  basicFree,
  estimatedPurgeable,
  opportunisticAvailable,
  residual,
};

template <>
struct RawValueNames<StorageMetricKind> {
  static constexpr std::array<std::string_view, 6> names{"volumeCapacity",     "scannedAllocated",
                                                         "basicFree",          "estimatedPurgeable",
                                                         "opportunisticAvailable", "residual"};
};

// The label of a reading; the residual's names what a folder scan leaves outside too.
std::string_view storageMetricLabel(StorageMetricKind kind, StorageAccountingScanScope scope);

// What one reading is, where it comes from, how it relates to the others, and what it is not.
struct StorageMetricExplanation {
  std::string question;
  std::string meaning;
  std::string source;
  std::string relationship;
  std::string caution;

  static StorageMetricExplanation of(StorageMetricKind kind, StorageAccountingScanScope scope);

  friend bool operator==(const StorageMetricExplanation&, const StorageMetricExplanation&) = default;
};

}  // namespace quorrel
