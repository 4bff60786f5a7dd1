/*
 * Checks the two ways a reply is shown: JsonOutput reshapes and writes it as JSON, and TextOutput
 * writes lines for a reader. In both, the command name and the verbose flag affect what appears,
 * and control characters are escaped so that stored paths and messages cannot drive the terminal.
 * The JSON tests work on hand-built objects, while the text tests fill a QuorrelCLIResponse and
 * compare the whole output, so line order and spacing are part of the expectation.
 */
#include <gtest/gtest.h>

#include "cli/JsonOutput.h"
#include "cli/TextOutput.h"

namespace quorrel {
namespace {

using Json = nlohmann::json;

// Holds two detail lists, exclusionDescriptors and observations, next to counts, so a test can
// tell removed lists from removed counts.
Json rootWithDetail() {
  return Json{{"rootPath", "/data"},
              {"coverage",
               {{"exclusionDescriptors", Json::array({"rule"})},
                {"exclusionDescriptorTruncationCount", 0},
                {"unreadableReport", {{"observations", Json::array({"x"})}, {"observedCount", 1}}}}}};
}

// True if either list is present, so a false result proves that both are gone. The lookups need
// coverage and unreadableReport to exist, so shaping has to leave those objects in place.
bool carriesDetail(const Json& root) {
  return root["coverage"].contains("exclusionDescriptors") || root["coverage"]["unreadableReport"].contains("observations");
}

TEST(JsonOutputTest, ShapingByCommandAndVerboseFlag) {
  const Json reply{{"version", 7}, {"volumes", Json::array({rootWithDetail()})}, {"scans", Json::array()}};

  // With no scans key in the reply, scans.list moves the volumes under that name and strips their
  // detail.
  const Json scans = JsonOutput::shaped(Json{{"volumes", Json::array({rootWithDetail()})}}, "scans.list", false);
  EXPECT_FALSE(scans.contains("volumes"));
  ASSERT_EQ(scans["scans"].size(), 1u);
  EXPECT_FALSE(carriesDetail(scans["scans"][0]));
  // This reply has one volume and an empty scans list. The existing list wins, so the result stays
  // empty and is not filled from volumes.
  EXPECT_EQ(JsonOutput::shaped(reply, "scans.list", false)["scans"], Json::array());

  // The health command drops volumes even when verbose, whereas the safe mode check keeps them,
  // with their detail, only when verbose.
  EXPECT_FALSE(JsonOutput::shaped(reply, "health", true).contains("volumes"));
  EXPECT_FALSE(JsonOutput::shaped(reply, "settings.safe-mode.check", false).contains("volumes"));
  EXPECT_TRUE(carriesDetail(JsonOutput::shaped(reply, "settings.safe-mode.check", true)["volumes"][0]));

  // Without the verbose flag, status loses the detail lists but keeps the roots and their counts,
  // such as observedCount.
  const Json status = JsonOutput::shaped(reply, "status", false);
  EXPECT_FALSE(status.contains("scans"));
  EXPECT_FALSE(carriesDetail(status["volumes"][0]));
  EXPECT_EQ(status["volumes"][0]["coverage"]["unreadableReport"]["observedCount"], 1);
  EXPECT_TRUE(carriesDetail(JsonOutput::shaped(reply, "status", true)["volumes"][0]));
  // The reply came in with version 7; shaping replaces it with the output's own version.
  EXPECT_EQ(status["version"], 2);
}

// The summary is derived from the number of volumes: none gives the idle code and a message, two
// gives the active code and a count of 2. The exact comparison at the end also shows that the
// active form has no message.
TEST(JsonOutputTest, WatchPerformanceSummary) {
  const Json idle = JsonOutput::shaped(Json{{"volumes", Json::array()}}, "watch.performance", true);
  EXPECT_EQ(idle["watchPerformance"]["code"], "watch_performance_idle");
  EXPECT_EQ(idle["watchPerformance"]["watchedRootCount"], 0);
  EXPECT_TRUE(idle["watchPerformance"].contains("message"));
  const Json active = JsonOutput::shaped(Json{{"volumes", Json::array({Json::object(), Json::object()})}}, "watch.performance", false);
  EXPECT_EQ(active["watchPerformance"], (Json{{"code", "watch_performance_active"}, {"watchedRootCount", 2}}));
}

TEST(JsonOutputTest, WrittenCompactSortedWithSlashesAndTerminalControlsEscaped) {
  // The input covers three kinds of control: ESC below 0x20, DEL at 0x7f, and the two bytes c2 9b,
  // which are UTF-8 for U+009B. The slash is escaped as well, and the keys come out sorted
  // although b was given first.
  EXPECT_EQ(JsonOutput::compactText(Json{{"b", "/a\x1b[2J\x7f\xc2\x9b"}, {"a", 1}}),
            R"({"a":1,"b":"\/a\u001b[2J\u007f\u009b"})");
  QuorrelCLIResponse badText;
  // Invalid UTF-8 in a reply field yields an empty object instead of an exception.
  badText.code = "\xff";
  EXPECT_EQ(JsonOutput::render(badText, "health", false), "{}");
}

TEST(TextOutputTest, HeaderAndReplyFieldsAreEscaped) {
  QuorrelCLIResponse refused;
  refused.code = "safe_mode_enabled";
  // No message is set yet, so the fallback text "unknown error" fills its place.
  EXPECT_EQ(TextOutput::render(refused, "scan.start", false), "Quorrel: safe_mode_enabled \u2014 unknown error");
  refused.message = "cannot touch /a\x1b]0;owned\x07";
  EXPECT_EQ(TextOutput::render(refused, "scan.start", false),
            "Quorrel: safe_mode_enabled \u2014 cannot touch /a\\u{1B}]0;owned\\u{07}");

  QuorrelCLIResponse accepted;
  accepted.ok = true;
  accepted.code = "analytics_enabled";
  accepted.refreshRate = "fast";
  accepted.safeModeEnabled = false;
  // Printed with three decimals, so 1.5 reads as 1.500.
  accepted.operationDurationMilliseconds = 1.5;
  accepted.instance = QuorrelCLIInstanceIdentity{"A", 9};
  EXPECT_EQ(TextOutput::render(accepted, "analytics.enable", true),
            "Quorrel: Analytics enabled\nRefresh rate: fast\nRead-Only Mode: off\nOperation duration: 1.500 ms\n"
            "Answered by: Quorrel pid 9 (instance A)");
  // The same reply is rendered again without the verbose flag, so the instance line disappears
  // although instance is still set. No volumes were given, so the watch summary takes its idle
  // form.
  accepted.code = "healthy";
  EXPECT_EQ(TextOutput::render(accepted, "watch.performance", false),
            "Quorrel: healthy\nRefresh rate: fast\nRead-Only Mode: off\nOperation duration: 1.500 ms\n"
            "Watch: no roots are being watched (code: watch_performance_idle)\n"
            "  No roots are being watched. Watch is off (snapshot tier); run `quorrel watch start ROOT` to enable live "
            "monitoring, then retry.");
}

}  // namespace
}  // namespace quorrel

namespace quorrel {
namespace {

TEST(TextOutputTest, QueryMatchesAndAnalyticsRecordsNeverPrintRawControls) {
  QuorrelCLIResponse reply;
  reply.ok = true;
  reply.code = "query_executed";
  QuorrelCLIInvestigationQueryResult found;
  found.publishedVersion = 12;
  // The matched total comes from here, while the returned number counts the entries in matches,
  // hence 3 matched and 1 returned.
  found.result.totalMatched = 3;
  found.result.visitedNodes = 40;
  InvestigationMatch match;
  // The newline is escaped as well as the ESC, which keeps the match on a single tab-separated
  // row.
  match.path = "/d/evil\x1b[31m\nname";
  match.nodeKind = NodeKind::directory;
  match.sizeBytes = 4096;
  found.result.matches = {match};
  reply.investigationQueryResult = found;
  // Result, error and records are set together, which shows that each part present is printed,
  // with the records ahead of the query lines.
  InvestigationQueryExecutionError invalid;
  invalid.validationErrors = {{InvestigationQueryValidationError::Code::emptyText, "filter.text", "is empty"}};
  reply.investigationQueryError = invalid;
  // The payload holds U+009B as raw bytes. Only that character is escaped; the quotes and braces
  // of the JSON text are printed unchanged.
  reply.analyticsRecords = {{QuorrelCLIAnalyticsRecordState::sent, "scan_completed", "2026-01-01T00:00:00Z", std::nullopt, 120, 1,
                             "{\"e\":\"\xc2\x9b\"}"}};
  EXPECT_EQ(TextOutput::render(reply, "query.execute", false),
            "Quorrel: query_executed\n"
            "sent  scan_completed  2026-01-01T00:00:00Z  120 bytes  retries=1\n"
            "{\"e\":\"\\u{9B}\"}\n"
            "Query: 3 matched, 1 returned, 40 visited, published version 12\n"
            "4096\tdirectory\t/d/evil\\u{1B}[31m\\nname\n"
            "Validation: filter.text emptyText \u2014 is empty");
}

}  // namespace
}  // namespace quorrel

namespace quorrel {
namespace {

TEST(TextOutputTest, AnalyticsAndUpdateStatusLines) {
  QuorrelCLIResponse reply;
  reply.ok = true;
  reply.code = "analytics_status";
  // Fields left at their defaults decide the first lines: analytics reads as disabled and the
  // build as unable to transmit, and the sent totals are zero.
  QuorrelCLIAnalyticsSnapshot analytics;
  analytics.pendingCount = 2;
  analytics.pendingBytes = 300;
  analytics.destinationHostname = "host\x1b";
  reply.analytics = analytics;
  QuorrelCLIUpdateStatus updates;
  updates.phase = QuorrelCLIUpdatePhase::idle;
  updates.summary = "Up to date";
  // The production channel is shown to the reader as "stable".
  updates.channel = QuorrelCLIUpdateChannel::production;
  updates.currentVersion = "2.1";
  updates.currentBuild = "310";
  // Activities are joined with a comma and a space into the single "Waiting for" line.
  updates.blockingActivities = std::vector<std::string>{"scan", "delete"};
  reply.updates = updates;
  EXPECT_EQ(TextOutput::render(reply, "analytics.status", false),
            "Quorrel: Analytics status\n"
            "Analytics: disabled (notConfigured, unknown)\n"
            "This build cannot transmit analytics: no TelemetryDeck routing is compiled in. The queue below is "
            "retained locally for inspection only and will never be uploaded by this build.\n"
            "Pending: 2 events, 300 bytes\n"
            "Recently sent: 0 events, 0 bytes\n"
            "Destination: host\\u{1B}\n"
            "Updates: idle\nUp to date\nChannel: stable\nCurrent version: 2.1 (310)\nWaiting for: scan, delete");
}

}  // namespace
}  // namespace quorrel

namespace quorrel {
namespace {

TEST(TextOutputTest, DuplicateGroupsShowTheirMeasureAndEscapedPaths) {
  QuorrelCLIResponse reply;
  reply.ok = true;
  reply.code = "duplicates_results";
  QuorrelCLIDuplicateAnalysis analysis;
  analysis.state = "completed";
  analysis.phase = "complete";
  // The header does not use this count of 2 for the groups found; it takes the 5 from
  // verifiedGroupCountBeforeLimit in the coverage below.
  analysis.progress.verifiedGroupCount = 2;
  analysis.progress.visitedNodeCount = 9;
  QuorrelCLIDuplicateCoverage coverage;
  // An incomplete coverage prints as "partial", followed by each issue with its count.
  coverage.isComplete = false;
  coverage.verifiedGroupCountBeforeLimit = 5;
  coverage.issues = {{"unreadable", 3}};
  analysis.coverage = coverage;
  QuorrelCLIDuplicateGroup bounded;
  bounded.id = "g1";
  bounded.allocatedBytesUpperBound = 8192;
  // Two objects make "2 copies", but only the first is given a path, so each group prints a single
  // path line.
  bounded.objects = {QuorrelCLIDuplicateObject{}, QuorrelCLIDuplicateObject{}};
  bounded.objects[0].paths = {"/a/x\ny"};
  // The copy still carries the 8192 upper bound. Once distinctAllocatedDuplicateBytes is set, that
  // measure replaces the bound in the output and adds the shared extent figure.
  QuorrelCLIDuplicateGroup measured = bounded;
  measured.id = "g2";
  measured.distinctAllocatedDuplicateBytes = 4096;
  analysis.groups = std::vector{bounded, measured};
  analysis.nextCursor = "c1";
  reply.duplicateAnalysis = analysis;
  EXPECT_EQ(TextOutput::render(reply, "duplicates.results", false),
            "Quorrel: duplicates_results\n"
            "Duplicates: completed, complete, 5 verified groups found, 2 shown\n"
            "Visited 9 nodes; sampled 0 bytes; staged verification read 0 bytes\n"
            "Coverage: partial  unreadable: 3\n"
            "g1\t2 copies; 8192 allocated-byte upper bound\n"
            "  /a/x\\ny\n"
            "g2\t2 copies; 4096 distinct duplicate allocated bytes; 0 shared extent bytes\n"
            "  /a/x\\ny\n"
            "Next cursor: c1");
}

}  // namespace
}  // namespace quorrel
