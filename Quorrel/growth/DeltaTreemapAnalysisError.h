#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The cases of DeltaTreemapAnalysisError, in declaration order.
enum class DeltaTreemapAnalysisErrorCode {
  factLimitExceeded,
  duplicateBaselineChild,
  invalidVisibleScope,
  visiblePathOutsideScope,
  duplicateVisiblePath,
  overlappingVisiblePaths,
  visibleTargetLimitExceeded,
  visiblePrefixLimitExceeded,
};

template <>
struct RawValueNames<DeltaTreemapAnalysisErrorCode> {
  static constexpr std::array<std::string_view, 8> names{
      "fact_limit_exceeded",           "duplicate_baseline_child",     "invalid_visible_scope",
      "visible_path_outside_scope",    "duplicate_visible_path",       "overlapping_visible_paths",
      "visible_target_limit_exceeded", "visible_prefix_limit_exceeded"};
};

// Why a Growth comparison of the visible tiles gave no facts. The viewer words its own state from
// the case; message() is for diagnostics. `factLimitExceeded` belongs to the set but the
// comparison of visible tiles never raises it.
struct DeltaTreemapAnalysisError {
  struct FactLimitExceeded {
    std::int64_t maximum = 0;
    friend bool operator==(const FactLimitExceeded&, const FactLimitExceeded&) = default;
  };
  // A starting-scan folder holds the looked-up name twice.
  struct DuplicateBaselineChild {
    std::string parentPath;
    std::string name;
    friend bool operator==(const DuplicateBaselineChild&, const DuplicateBaselineChild&) = default;
  };
  struct InvalidVisibleScope {
    std::string rootPath;
    std::string scopePath;
    friend bool operator==(const InvalidVisibleScope&, const InvalidVisibleScope&) = default;
  };
  struct VisiblePathOutsideScope {
    std::string path;
    std::string scopePath;
    friend bool operator==(const VisiblePathOutsideScope&, const VisiblePathOutsideScope&) = default;
  };
  struct DuplicateVisiblePath {
    std::string path;
    friend bool operator==(const DuplicateVisiblePath&, const DuplicateVisiblePath&) = default;
  };
  struct OverlappingVisiblePaths {
    std::string ancestor;
    std::string descendant;
    friend bool operator==(const OverlappingVisiblePaths&, const OverlappingVisiblePaths&) = default;
  };
  struct VisibleTargetLimitExceeded {
    std::int64_t maximum = 0;
    friend bool operator==(const VisibleTargetLimitExceeded&, const VisibleTargetLimitExceeded&) = default;
  };
  struct VisiblePrefixLimitExceeded {
    std::int64_t maximum = 0;
    friend bool operator==(const VisiblePrefixLimitExceeded&, const VisiblePrefixLimitExceeded&) = default;
  };

  // Alternatives in the order of DeltaTreemapAnalysisErrorCode.
  using Payload = std::variant<FactLimitExceeded, DuplicateBaselineChild, InvalidVisibleScope, VisiblePathOutsideScope,
                               DuplicateVisiblePath, OverlappingVisiblePaths, VisibleTargetLimitExceeded,
                               VisiblePrefixLimitExceeded>;

  Payload payload;

  DeltaTreemapAnalysisErrorCode code() const noexcept {
    return static_cast<DeltaTreemapAnalysisErrorCode>(payload.index());
  }
  // Stable snake_case code, such as "duplicate_visible_path".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for the diagnostics log, naming the paths or the limit.
  std::string message() const;

  friend bool operator==(const DeltaTreemapAnalysisError&, const DeltaTreemapAnalysisError&) = default;
};

}  // namespace quorrel
