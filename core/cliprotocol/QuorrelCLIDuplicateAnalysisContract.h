#pragma once

#include <cstdint>
#include <string_view>

namespace quorrel::QuorrelCLIDuplicateAnalysisContract {

// The four commands of a verified-duplicates job over the command-line protocol.
inline constexpr std::string_view startCommand = "duplicates.start";
inline constexpr std::string_view statusCommand = "duplicates.status";
inline constexpr std::string_view resultsCommand = "duplicates.results";
inline constexpr std::string_view cancelCommand = "duplicates.cancel";

// Page sizes of "duplicates.results": the default without a limit, and the largest accepted.
inline constexpr std::int64_t defaultResultsLimit = 100;
inline constexpr std::int64_t maximumResultsLimit = 500;
// The smallest logical file size a job considers when the request names none (1 MiB).
inline constexpr std::int64_t defaultMinimumLogicalBytes = 1'048'576;

}  // namespace quorrel::QuorrelCLIDuplicateAnalysisContract
