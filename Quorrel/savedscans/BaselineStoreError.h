#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/format/RawValueEnum.h"
#include "platform/fs/FileError.h"

namespace quorrel {

// The cases of BaselineStoreError, in declaration order.
enum class BaselineStoreErrorCode {
  invalidRetentionLimit,
  invalidStorageBudget,
  invalidMaximumAge,
  invalidGlobalFileCount,
  fileSystem,
};

template <>
struct RawValueNames<BaselineStoreErrorCode> {
  static constexpr std::array<std::string_view, 5> names{
      "invalid_retention_limit", "invalid_storage_budget", "invalid_maximum_age", "invalid_global_file_count",
      "file_system",
  };
};

// Why pruning or maintenance of the starting-scan store failed: a retention policy that makes no
// sense (refused before any file is touched; each case carries the offending value), or a failed
// file-system call, passed on as it came.
struct BaselineStoreError {
  struct InvalidRetentionLimit {
    std::int64_t keepCount = 0;
    friend bool operator==(const InvalidRetentionLimit&, const InvalidRetentionLimit&) = default;
  };
  struct InvalidStorageBudget {
    std::int64_t bytes = 0;
    friend bool operator==(const InvalidStorageBudget&, const InvalidStorageBudget&) = default;
  };
  struct InvalidMaximumAge {
    double seconds = 0;
    friend bool operator==(const InvalidMaximumAge&, const InvalidMaximumAge&) = default;
  };
  struct InvalidGlobalFileCount {
    std::int64_t limit = 0;
    friend bool operator==(const InvalidGlobalFileCount&, const InvalidGlobalFileCount&) = default;
  };

  // Alternatives in the order of BaselineStoreErrorCode.
  using Payload =
      std::variant<InvalidRetentionLimit, InvalidStorageBudget, InvalidMaximumAge, InvalidGlobalFileCount, FileError>;

  Payload payload;

  BaselineStoreErrorCode code() const noexcept { return static_cast<BaselineStoreErrorCode>(payload.index()); }
  // Stable snake_case code, such as "invalid_storage_budget".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for people.
  std::string message() const;

  friend bool operator==(const BaselineStoreError&, const BaselineStoreError&) = default;
};

}  // namespace quorrel
