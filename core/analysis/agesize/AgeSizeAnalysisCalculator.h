#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

#include "core/analysis/agesize/AgeSizeAnalysisResult.h"
#include "core/index/tree/IndexNode.h"
#include "platform/format/RawValueEnum.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

struct AgeSizeAnalysisConfiguration {
  static constexpr std::int64_t maximumOutlierLimit = 1'000;
  static constexpr std::int64_t defaultOutlierLimit = 20;
  static constexpr std::int64_t defaultCancellationCheckInterval = 256;

  std::int64_t outlierLimit = defaultOutlierLimit;  // 0 to maximumOutlierLimit; 0 lists no outliers
  std::int64_t cancellationCheckInterval = defaultCancellationCheckInterval;  // at least 1

  friend bool operator==(const AgeSizeAnalysisConfiguration&, const AgeSizeAnalysisConfiguration&) = default;
};

// scopeNotFound: the folder asked for is not in the tree analysed.
enum class AgeSizeAnalysisError : std::uint8_t {
  invalidOutlierLimit,
  invalidCancellationCheckInterval,
  cancelled,
  scopeNotFound
};

template <>
struct RawValueNames<AgeSizeAnalysisError> {
  static constexpr std::array<std::string_view, 4> names{"invalidOutlierLimit", "invalidCancellationCheckInterval",
                                                         "cancelled", "scopeNotFound"};
};

// A sentence for people.
std::string ageSizeAnalysisErrorMessage(AgeSizeAnalysisError error);

// The age-and-size analysis of one subtree of an immutable index snapshot: one depth-first pass
// with constant work per node (bins found by binary search) and two outlier lists kept in
// bounded collectors, so memory is the depth of the tree plus the outlier limit. Synchronous on
// the caller's thread; it never changes the index.
struct AgeSizeAnalysisCalculator {
  // `root` is reported under `path`. Ages count back from `referenceDate`. `isCancelled` is
  // asked once before the walk and after every `cancellationCheckInterval`-th node; a cancelled
  // run returns no partial result.
  static std::expected<AgeSizeAnalysisResult, AgeSizeAnalysisError> analyze(
      const IndexNode& root, std::string_view path, Timestamp referenceDate,
      const AgeSizeAnalysisConfiguration& configuration, const std::function<bool()>& isCancelled);
};

}  // namespace quorrel
