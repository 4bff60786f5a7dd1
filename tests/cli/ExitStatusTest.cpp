/*
 * Checks that ExitStatus::forReply gives 0 for an accepted reply and a status from 2 to 6, chosen
 * by the code, for a refused one.
 */
#include <gtest/gtest.h>

#include "cli/ExitStatus.h"

namespace quorrel {
namespace {

QuorrelCLIResponse replyWith(bool ok, std::string code) {
  QuorrelCLIResponse reply;
  reply.ok = ok;
  reply.code = std::move(code);
  return reply;
}

TEST(ExitStatusTest, RefusalCodesMapToTheirCategory) {
  // Matching is case-sensitive: missing_root gives 2, but Missing_Root gives 4, as unknown_command
  // does.
  const std::vector<std::pair<std::string, int>> cases{
      {"missing_root", 2},          {"rejected_outside_root", 2}, {"invalid_query", 2},
      {"scan_root_not_found", 3},   {"rejected_unavailable", 3},  {"duplicate_not_ready", 3},
      {"safe_mode_enabled", 4},     {"unknown_command", 4},       {"Missing_Root", 4},
      {"query_failed", 5},          {"query_cancelled", 6},       {"duplicate_cancelled", 6},
  };
  for (const auto& [code, status] : cases) {
    EXPECT_EQ(ExitStatus::forReply(replyWith(false, code)), status) << code;
  }
}

TEST(ExitStatusTest, AcceptedReplyIsZeroWhateverItsCode) {
  // The ok flag outranks the code: query_failed gives 5 when refused.
  EXPECT_EQ(ExitStatus::forReply(replyWith(true, "query_failed")), 0);
}

}  // namespace
}  // namespace quorrel
