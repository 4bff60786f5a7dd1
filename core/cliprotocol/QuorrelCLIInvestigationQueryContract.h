#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quorrel::QuorrelCLIInvestigationQueryContract {

inline constexpr std::string_view requestCommand = "query.execute";
inline constexpr std::int64_t resultSchemaVersion = 1;
// Matches asked for when neither the document nor the command line says.
inline constexpr std::int64_t defaultLimit = 1'000;
// Tighter than the query type's own bound: a command-line reply stays small.
inline constexpr std::int64_t maximumLimit = 10'000;
inline constexpr std::size_t maximumInputBytes = 49'152;
// The reply codes of "query.execute", in their published order.
inline constexpr std::array<std::string_view, 9> responseCodes{
    "query_ok",         "missing_root",      "missing_query",         "query_scan_not_found",
    "invalid_query",    "query_scope_not_found", "query_scope_outside_snapshot", "query_cancelled",
    "query_failed",
};

}  // namespace quorrel::QuorrelCLIInvestigationQueryContract
