/*
 * Maps a reply to the process's exit status: an accepted reply gives 0 whatever its code, and a
 * refusal's code is looked up in fixed lists, tested in turn.
 */
#include "cli/ExitStatus.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace quorrel::ExitStatus {
namespace {

constexpr std::array<std::string_view, 9> usageOrValidationCodes{
    "invalid_query",         "query_scope_not_found",   "query_scope_outside_snapshot",
    "missing_query",         "missing_root",            "volume_root_required",
    "scan_root_not_directory", "missing_rescan_path",   "rejected_outside_root"};

constexpr std::array<std::string_view, 11> scanUnavailableCodes{
    "query_scan_not_found",     "volume_not_found",      "scan_root_not_found",   "scan_unavailable",
    "scan_recovery_active",     "watch_unavailable",     "duplicate_scan_not_found", "duplicate_not_found",
    "duplicate_not_ready",      "rescan_scan_not_found", "rejected_unavailable"};

constexpr std::array<std::string_view, 2> cancelledCodes{"query_cancelled", "duplicate_cancelled"};

// Matches the whole code, with case; a longer code that merely contains a listed one is not found.
bool holds(const auto& codes, std::string_view code) { return std::ranges::find(codes, code) != codes.end(); }

}  // namespace

int forReply(const QuorrelCLIResponse& reply) {
  if (reply.ok) {
    return 0;
  }
  if (holds(usageOrValidationCodes, reply.code)) {
    return 2;
  }
  if (holds(scanUnavailableCodes, reply.code)) {
    return 3;
  }
  if (holds(cancelledCodes, reply.code)) {
    return 6;
  }
  if (reply.code == "query_failed") {
    return 5;
  }
  // Any code that no test above names ends here, an empty one included, so a new refusal code
  // gives 4 until it is listed.
  return 4;
}

}  // namespace quorrel::ExitStatus
