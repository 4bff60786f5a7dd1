/*
 * Tests the command line grammar, which turns a list of words into a request or a usage error. Two
 * helpers supply the surroundings: a query source that returns fixed text and a working directory
 * of /home/ana. One table holds refused commands with their messages, another holds relative paths
 * with the absolute ones they become. The remaining tests look at single fields of the request,
 * including which stay unset when an option is not given.
 */
#include <gtest/gtest.h>

#include "cli/CommandGrammar.h"

namespace quorrel {
namespace {

using Words = std::vector<std::string>;

// The working directory is a parameter so that a test can pass nullopt for one that is
// unavailable.
std::expected<ParsedCommand, CLIError> parseWords(const Words& words,
                                                  const std::optional<std::string>& workingDirectory = "/home/ana") {
  return CommandGrammar::parse(
      words,
      [](const QuorrelCLIQuerySource&) {
        // Every query source gets this same text, so a command with --stdin parses without reading
        // any input.
        return std::expected<std::string, QuorrelCLIQueryCommandError>(R"({"schemaVersion":1})");
      },
      workingDirectory);
}

QuorrelCLIRequest parsedRequest(const Words& words) {
  auto parsed = parseWords(words);
  // EXPECT lets the test go on after a refusal, so the failure names the words and the parser's
  // message.
  EXPECT_TRUE(parsed) << ::testing::PrintToString(words) << ": " << (parsed ? "" : parsed.error().message);
  // The empty request avoids reading a value that is not there; the checks that follow then fail
  // on its fields.
  return parsed ? parsed->request : QuorrelCLIRequest{};
}

// The messages reach the user as they are, so the whole text is compared. An unrecognized command
// repeats all its words joined by spaces, while a bad option names just that option.
TEST(CommandGrammarTest, EveryRefusalHasItsExactMessage) {
  // Numbers are tried just outside their range: 0 and 101 for an analytics limit of 1 to 100, 0.09
  // and 60.5 for a watch interval of 0.1 to 60, 501 for a duplicates limit of 500. Words are
  // matched by case, so "ALL" and "Fast" are refused. A repeated option often has its own message,
  // but a second --timeout or --minimum-size gets the same one as a bad value.
  const std::vector<std::pair<Words, std::string>> cases{
      {{"help", "scan"}, "unrecognized command: help scan"},
      {{"scan", "start"}, "unrecognized command: scan start"},
      {{"scan", "abort", "/", "x"}, "unrecognized command: scan abort / x"},
      {{"watch", "performance", "x"}, "unrecognized command: watch performance x"},
      {{"volumes", "--root", "/"}, "unrecognized command: volumes --root /"},
      {{"health", "--output"}, "unrecognized command: health --output"},
      {{"safe-mode", "check"}, "unrecognized command: safe-mode check"},
      {{"duplicates"}, "unrecognized command: duplicates"},
      {{"-h", "--help"}, "unrecognized command: -h --help"},
      {{"refresh-rate", "set", "Fast"}, "unknown refresh rate 'Fast'"},
      {{"analytics", "inspect", "--state", "pending", "--state", "sent"}, "analytics inspect --state may be specified only once"},
      {{"analytics", "inspect", "--state"}, "analytics inspect --state requires pending, sent, or all"},
      {{"analytics", "inspect", "--state", "ALL"}, "analytics inspect --state must be pending, sent, or all"},
      {{"analytics", "inspect", "--limit", "5", "--limit", "6"}, "analytics inspect --limit may be specified only once"},
      {{"analytics", "inspect", "--limit"}, "analytics inspect --limit requires an integer from 1 through 100"},
      {{"analytics", "inspect", "--limit", "0"}, "analytics inspect --limit must be an integer from 1 through 100"},
      {{"analytics", "inspect", "--limit", "101"}, "analytics inspect --limit must be an integer from 1 through 100"},
      {{"analytics", "inspect", "--limit", "2.0"}, "analytics inspect --limit must be an integer from 1 through 100"},
      {{"analytics", "inspect", "--since", "1"}, "invalid analytics inspect option '--since'"},
      {{"status", "--watch", "0.09"}, "--watch must be a number of seconds between 0.1 and 60"},
      {{"status", "--watch", "60.5"}, "--watch must be a number of seconds between 0.1 and 60"},
      {{"status", "--watch", "inf"}, "--watch must be a number of seconds between 0.1 and 60"},
      {{"status", "--watch", "nan"}, "--watch must be a number of seconds between 0.1 and 60"},
      {{"status", "--watch", " 1"}, "--watch must be a number of seconds between 0.1 and 60"},
      {{"status", "--watch"}, "invalid status option '--watch'"},
      {{"status", "--root"}, "invalid status option '--root'"},
      {{"scan", "start", "/", "--open"}, "invalid scan start option '--open'"},
      {{"viewer", "diagnostics", "--close"}, "viewer diagnostics requires an exact ROOT"},
      {{"viewer", "diagnostics"}, "viewer diagnostics requires an exact ROOT"},
      {{"viewer", "diagnostics", "/", "--visualization", "treemap", "--visualization", "growth"},
       "viewer diagnostics --visualization may be specified only once"},
      {{"viewer", "diagnostics", "/", "--visualization", "pie"},
       "viewer diagnostics --visualization must be treemap, sunburst, leaderboard, columns, heatmap, or growth"},
      {{"viewer", "diagnostics", "/", "--close", "--close"}, "viewer diagnostics --close may be specified only once"},
      {{"viewer", "diagnostics", "/", "--visualization", "treemap", "--timeout", "0"},
       "viewer diagnostics --timeout requires a number from 0.1 through 120"},
      {{"viewer", "diagnostics", "/", "--visualization", "treemap", "--timeout", "121"},
       "viewer diagnostics --timeout requires a number from 0.1 through 120"},
      {{"viewer", "diagnostics", "/", "--visualization", "treemap", "--timeout", "5", "--timeout", "6"},
       "viewer diagnostics --timeout requires a number from 0.1 through 120"},
      {{"viewer", "diagnostics", "/", "--close", "--visualization", "treemap"},
       "viewer diagnostics --close and --visualization are mutually exclusive"},
      {{"viewer", "diagnostics", "/", "--visualization", "treemap", "--close"},
       "viewer diagnostics --close and --visualization are mutually exclusive"},
      {{"viewer", "diagnostics", "/", "--timeout", "30"}, "viewer diagnostics --timeout requires --visualization"},
      {{"viewer", "diagnostics", "/", "--fast"}, "invalid viewer diagnostics option '--fast'"},
      {{"rescan", "--root", "/"}, "rescan requires an exact PATH to refresh"},
      {{"rescan"}, "rescan requires an exact PATH to refresh"},
      {{"rescan", "a", "b"}, "invalid rescan option 'b'"},
      {{"rescan", "a", "--root"}, "invalid rescan option '--root'"},
      {{"rescan", "a", "--root", "/", "--root", "/b"}, "rescan --root may be specified only once"},
      {{"duplicates", "frob"}, "duplicates requires start, status, results, or cancel"},
      {{"duplicates", "status"}, "duplicates status requires --root ROOT"},
      {{"duplicates", "status", "--root"}, "--root requires a value"},
      {{"duplicates", "status", "--root", "/", "--limit", "5"}, "invalid duplicates status option '--limit'"},
      {{"duplicates", "status", "--root", "/", "--root", "/b"}, "duplicates --root may be specified only once"},
      {{"duplicates", "start", "--root", "/", "--minimum-size", "-1"}, "duplicates start --minimum-size requires a nonnegative integer"},
      {{"duplicates", "start", "--root", "/", "--minimum-size", "1", "--minimum-size", "2"},
       "duplicates start --minimum-size requires a nonnegative integer"},
      {{"duplicates", "results", "--root", "/", "--limit", "501"}, "duplicates results --limit must be between 1 and 500"},
      {{"duplicates", "results", "--root", "/", "--cursor", "a", "--cursor", "b"}, "duplicates results --cursor may be specified only once"},
      {{"query"}, "missing_root: query requires --root PATH for an active Quorrel scan"},
  };
  for (const auto& [words, message] : cases) {
    const auto parsed = parseWords(words);
    // This must be an ASSERT: reading error() from a result that holds a value is undefined
    // behaviour.
    ASSERT_FALSE(parsed) << ::testing::PrintToString(words);
    // The whole error is compared, so one with the right message but of another kind than usage
    // fails too.
    EXPECT_EQ(parsed.error(), CLIError::usage(message)) << ::testing::PrintToString(words);
  }
}

TEST(CommandGrammarTest, CommandsBuildTheirRequestShape) {
  EXPECT_EQ(parsedRequest({"volumes"}).command, "volumes.list");
  EXPECT_EQ(parsedRequest({"safe-mode", "status"}).command, "settings.safe-mode.get");
  EXPECT_EQ(parsedRequest({"safe-mode", "disable"}).safeModeOperation, "disable");

  // The operation to check goes into the same field that "disable" fills above; the command name
  // tells the two uses apart.
  const auto check = parsedRequest({"safe-mode", "check", "shred"});
  EXPECT_EQ(check.command, "settings.safe-mode.check");
  EXPECT_EQ(check.safeModeOperation, "shred");

  const auto inspect = parsedRequest({"analytics", "inspect"});
  // Without options the request carries explicit defaults, all states and 20 records, instead of
  // unset fields.
  EXPECT_EQ(inspect.analyticsState, QuorrelCLIAnalyticsRecordState::all);
  EXPECT_EQ(inspect.analyticsLimit, 20);
  // A leading plus sign is accepted in the limit, and the two options may come in either order.
  EXPECT_EQ(parsedRequest({"analytics", "inspect", "--limit", "+7", "--state", "sent"}).analyticsLimit, 7);

  const auto scan = parsedRequest({"scan", "start", "/data"});
  EXPECT_EQ(scan.rootPath, "/data");
  // Both flags are set even when not typed: a scan opens the viewer and does not watch unless told
  // otherwise.
  EXPECT_EQ(scan.watch, false);
  EXPECT_EQ(scan.openViewer, true);
  // Giving --no-open twice is allowed here, whereas viewer diagnostics refuses a second --close.
  const auto watched = parsedRequest({"scan", "start", "/data", "--no-open", "--watch", "--no-open"});
  EXPECT_EQ(watched.watch, true);
  EXPECT_EQ(watched.openViewer, false);

  // The timeout is read as a floating point number, so the exponent form 1e1 means 10 seconds.
  const auto viewer = parsedRequest({"viewer", "diagnostics", "/", "--visualization", "treemap", "--timeout", "1e1"});
  EXPECT_EQ(viewer.viewerVisualization, "treemap");
  EXPECT_EQ(viewer.viewerTimeoutSeconds, 10.0);
  // Without --close the field stays unset, which differs from false.
  EXPECT_EQ(viewer.closeViewer, std::nullopt);
  EXPECT_EQ(parsedRequest({"viewer", "diagnostics", "/", "--close"}).closeViewer, true);

  // The word after rescan is the path to refresh, and --root names the scan separately. Each has
  // its own field.
  const auto rescan = parsedRequest({"rescan", "/data/build", "--root", "/data"});
  EXPECT_EQ(rescan.rescanPath, "/data/build");
  EXPECT_EQ(rescan.rootPath, "/data");

  // 500 is the largest limit allowed. The word after --cursor is taken as its value even when it
  // starts with dashes, so "--x" is not mistaken for an option.
  const auto results = parsedRequest({"duplicates", "results", "--root", "/", "--limit", "500", "--cursor", "--x"});
  EXPECT_EQ(results.command, "duplicates.results");
  EXPECT_EQ(results.duplicateLimit, 500);
  EXPECT_EQ(results.duplicateCursor, "--x");
  // Zero is a valid minimum size; only negative numbers fall outside the range.
  EXPECT_EQ(parsedRequest({"duplicates", "start", "--root", "/", "--minimum-size", "0"}).duplicateMinimumLogicalBytes, 0);

  // "find" builds the same query.execute command that the wire uses for queries, and the text from
  // the source becomes its investigationQuery.
  const auto query = parsedRequest({"find", "--root", "/", "--stdin"});
  EXPECT_EQ(query.command, "query.execute");
  EXPECT_EQ(query.rootPath, "/");
  EXPECT_TRUE(query.investigationQuery);
  EXPECT_EQ(parsedRequest({"refresh-rate", "set", "relaxed"}).refreshRate, "relaxed");
}

// Unlike the duplicates and rescan commands, status accepts --root and --watch more than once.
TEST(CommandGrammarTest, StatusTakesTheLastRootAndIntervalAndPollsOnlyWithWatch) {
  const auto plain = parseWords({"status"});
  ASSERT_TRUE(plain);
  // No root was typed, so none is sent, while includeDiagnostics is sent as false.
  EXPECT_EQ(plain->request.rootPath, std::nullopt);
  EXPECT_EQ(plain->request.includeDiagnostics, false);
  EXPECT_EQ(plain->pollInterval, std::nullopt);

  // Both options appear twice with others in between: /b replaces /a, and 0.1 replaces 5. The
  // interval 0.1 is also the smallest allowed, as 60 below is the largest.
  const auto repeated = parseWords({"status", "--root", "/a", "--watch", "5", "--diagnostics", "--root", "/b", "--watch", "0.1"});
  ASSERT_TRUE(repeated);
  EXPECT_EQ(repeated->request.rootPath, "/b");
  EXPECT_EQ(repeated->request.includeDiagnostics, true);
  EXPECT_EQ(repeated->pollInterval, 0.1);
  EXPECT_EQ(parseWords({"status", "--watch", "60"})->pollInterval, 60.0);
}

TEST(CommandGrammarTest, ARelativeRootOrPathIsReadFromTheWorkingDirectory) {
  struct Case {
    Words words;
    std::optional<std::string> root;
    std::optional<std::string> rescanPath;
  };
  // Relative paths are joined to /home/ana and tidied: "./a//b/." loses its dots and double slash
  // and becomes /home/ana/a/b. Each ".." removes a folder, and the third in "../../.." has nothing
  // left to remove, so the result stays "/". A root that starts with a dash is still a value.
  const std::vector<Case> cases{
      {{"scan", "start", ".", "--no-open"}, "/home/ana", {}},
      {{"scan", "abort", "Projects/"}, "/home/ana/Projects", {}},
      {{"watch", "start", "./a//b/."}, "/home/ana/a/b", {}},
      {{"viewer", "open", "../bob"}, "/home/bob", {}},
      {{"viewer", "diagnostics", "..", "--close"}, "/home", {}},
      {{"status", "--root", "x"}, "/home/ana/x", {}},
      {{"rescan", "build", "--root", "."}, "/home/ana", "/home/ana/build"},
      {{"duplicates", "status", "--root", "-odd"}, "/home/ana/-odd", {}},
      {{"query", "--root", "../../..", "--stdin"}, "/", {}},
      // Absolute paths, and the empty one the app refuses, are sent as typed.
      {{"scan", "start", "/data/./x/"}, "/data/./x/", {}},
      {{"rescan", "/data/build/"}, {}, "/data/build/"},
      {{"watch", "stop", ""}, "", {}},
  };
  // Both fields are compared for every row, so {} in the table demands an unset field. That is not
  // the same as "", which must arrive as an empty string.
  for (const auto& [words, root, rescanPath] : cases) {
    const auto request = parsedRequest(words);
    EXPECT_EQ(request.rootPath, root) << ::testing::PrintToString(words);
    EXPECT_EQ(request.rescanPath, rescanPath) << ::testing::PrintToString(words);
  }
  // Without a working directory there is nothing to join "." to, so the command is refused, not
  // sent with a relative path.
  const auto lost = parseWords({"scan", "start", "."}, std::nullopt);
  ASSERT_FALSE(lost);
  EXPECT_EQ(lost.error().message,
            "cannot read the relative path '.': the working directory is unavailable; give an absolute path");
  // An absolute path does not need the working directory, so its absence does no harm here.
  EXPECT_EQ(parseWords({"scan", "start", "/data"}, std::nullopt)->request.rootPath, "/data");
}

// The same words are parsed twice, so a difference between the two identifiers cannot come from
// the input.
TEST(CommandGrammarTest, EveryRequestHasVersionTwoAndItsOwnIdentifier) {
  const auto first = parsedRequest({"health"});
  const auto second = parsedRequest({"health"});
  EXPECT_EQ(first.version, 2);
  EXPECT_EQ(first.requestID.size(), 36u);
  EXPECT_NE(first.requestID, second.requestID);
  // The parser leaves authorization unset.
  EXPECT_EQ(first.authorization, std::nullopt);
}

}  // namespace
}  // namespace quorrel
