/*
 * Sends requests through the command dispatcher with fake handlers behind it, and checks which
 * ones are refused and which handler command the others become. The fixture builds a new
 * dispatcher for each request but shares one fake handler object, whose recorded calls are read
 * after a whole table has run. One test fixes the refusal codes and their precedence, one covers
 * the full command list, and one fixes what the dispatcher lets through unchecked.
 */
#include "Quorrel/cliservice/QuorrelCLICommandDispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"

namespace quorrel {
namespace {

using testing::request;

// GoogleTest creates a new fixture object for each test, so the recorded calls start empty every
// time and add up only within one test.
class QuorrelCLICommandDispatcherTest : public ::testing::Test {
 protected:
  // Returns the reply that the dispatcher hands to its callback. The callback writes to a local
  // variable by reference, so this works only when the reply arrives before dispatch returns.
  QuorrelCLIResponse dispatch(const QuorrelCLIRequest& sent, bool analyticsAvailable = true) {
    const QuorrelCLICommandDispatcher dispatcher({handlers, analyticsAvailable, [] { return testing::sampleFastState(); },
                                                  testing::sampleInstance()});
    std::optional<QuorrelCLIResponse> reply;
    dispatcher.dispatch(sent, {}, [&](QuorrelCLIResponse response) { reply = std::move(response); });
    // An EXPECT is used because the fatal ASSERT macros need a function returning void. The
    // default response below keeps a missing reply from becoming an access to an empty optional.
    EXPECT_TRUE(reply.has_value()) << sent.command;
    return reply.value_or(QuorrelCLIResponse{});
  }

  std::shared_ptr<testing::FakeCommandHandlers> handlers = std::make_shared<testing::FakeCommandHandlers>();
};

// Starts from the support code's basic request and lets the caller set just the fields that
// matter, so a table row shows only what differs from it.
QuorrelCLIRequest with(std::string command, const std::function<void(QuorrelCLIRequest&)>& change) {
  QuorrelCLIRequest built = request(std::move(command));
  change(built);
  return built;
}

// Rows that break two rules at once fix the order of the checks. For example, "no.such" with
// includeDiagnostics gets the diagnostics refusal and not unknown_command, so option checks come
// before the command lookup. Reordering the checks in the dispatcher changes these codes.
TEST_F(QuorrelCLICommandDispatcherTest, RefusesWithTheFirstCheckThatFails) {
  struct Case {
    QuorrelCLIRequest request;
    bool analyticsAvailable;
    std::string code;
    std::string message;
  };
  // Names are matched exactly: a capital letter, a leading space and an empty string all end in
  // this refusal.
  const std::string unknown = "use `quorrel schema` to inspect supported commands";
  const Case cases[] = {
      {request("Status"), true, "unknown_command", unknown},
      {request(" status"), true, "unknown_command", unknown},
      {request(""), true, "unknown_command", unknown},
      {request("health"), true, "unknown_command", unknown},
      {with("volumes.list", [](auto& r) { r.includeDiagnostics = false; }), true, "invalid_diagnostics_options",
       "includeDiagnostics is only valid for status"},
      {with("no.such", [](auto& r) { r.includeDiagnostics = true; }), true, "invalid_diagnostics_options",
       "includeDiagnostics is only valid for status"},
      {with("status", [](auto& r) { r.investigationQuery = InvestigationQuery{}; }), true, "invalid_query_options",
       "investigationQuery is only valid for query.execute"},
      {with("query.execute",
            [](auto& r) {
              // A query is allowed for this command, which leaves the diagnostics flag as the only
              // reason to refuse.
              r.investigationQuery = InvestigationQuery{};
              r.includeDiagnostics = true;
            }),
       true, "invalid_diagnostics_options", "includeDiagnostics is only valid for status"},
      {with("viewer.open",
            [](auto& r) {
              // The root is filled in so that a missing root cannot be the cause of the refusal.
              r.rootPath = "/";
              r.closeViewer = true;
            }),
       true, "invalid_viewer_diagnostics_options", "viewer diagnostic options are only valid for viewer.diagnostics"},
      {with("viewer.open", [](auto& r) { r.viewerTimeoutSeconds = 3; }), true, "invalid_viewer_diagnostics_options",
       "viewer diagnostic options are only valid for viewer.diagnostics"},
      {with("scan.start",
            [](auto& r) {
              // Three rules are broken here: diagnostics, a viewer option and the absent root. The
              // diagnostics refusal wins.
              r.includeDiagnostics = true;
              r.viewerVisualization = "treemap";
            }),
       true, "invalid_diagnostics_options", "includeDiagnostics is only valid for status"},
      {with("status", [](auto& r) { r.duplicateCursor = "g:0"; }), true, "invalid_duplicate_options",
       "Duplicate-analysis options are only valid for duplicates commands."},
      {with("no.such", [](auto& r) { r.duplicateLimit = 5; }), true, "invalid_duplicate_options",
       "Duplicate-analysis options are only valid for duplicates commands."},
      {request("scan.start"), true, "missing_root", "rootPath is required"},
      {request("scan.abort"), true, "missing_root", "rootPath is required"},
      {request("watch.start"), true, "missing_root", "rootPath is required"},
      {request("watch.stop"), true, "missing_root", "rootPath is required"},
      {request("viewer.open"), true, "missing_root", "rootPath is required"},
      {request("settings.refresh-rate.set"), true, "invalid_refresh_rate",
       "refreshRate must be one of: fast, medium, standard, relaxed, slow"},
      {with("settings.refresh-rate.set", [](auto& r) { r.refreshRate = "Fast"; }), true, "invalid_refresh_rate",
       "refreshRate must be one of: fast, medium, standard, relaxed, slow"},
      {with("settings.refresh-rate.set", [](auto& r) { r.refreshRate = ""; }), true, "invalid_refresh_rate",
       "refreshRate must be one of: fast, medium, standard, relaxed, slow"},
      {request("settings.safe-mode.set"), true, "invalid_safe_mode_value", "safeModeOperation must be enable or disable"},
      {with("settings.safe-mode.set", [](auto& r) { r.safeModeOperation = "Enable"; }), true,
       "invalid_safe_mode_value", "safeModeOperation must be enable or disable"},
      {with("settings.safe-mode.check", [](auto& r) { r.safeModeOperation = "trash"; }), true,
       "invalid_safe_mode_operation", "operation must be reveal, move-to-trash, delete, compress, or restore-from-trash"},
      {with("analytics.status", [](auto& r) { r.analyticsLimit = 5; }), false, "invalid_analytics_options",
       "analyticsState and analyticsLimit are only valid for analytics.inspect"},
      {with("analytics.enable", [](auto& r) { r.analyticsState = QuorrelCLIAnalyticsRecordState::sent; }), true,
       "invalid_analytics_options", "analyticsState and analyticsLimit are only valid for analytics.inspect"},
      {with("analytics.inspect", [](auto& r) { r.analyticsLimit = 0; }), false, "invalid_analytics_limit",
       "analyticsLimit must be an integer from 1 through 100"},
      {with("analytics.inspect", [](auto& r) { r.analyticsLimit = 101; }), true, "invalid_analytics_limit",
       "analyticsLimit must be an integer from 1 through 100"},
      {with("analytics.inspect", [](auto& r) { r.analyticsLimit = -1; }), true, "invalid_analytics_limit",
       "analyticsLimit must be an integer from 1 through 100"},
      {request("analytics.inspect"), false, "analytics_unavailable", "analytics service is unavailable"},
      {request("analytics.clear-local-history"), false, "analytics_unavailable", "analytics service is unavailable"},
  };
  for (const Case& testCase : cases) {
    // Availability varies by row because it is checked last: analytics.inspect with limit 0
    // reports the bad limit even while the service is unavailable, and only a request with valid
    // options gets analytics_unavailable.
    const QuorrelCLIResponse reply = dispatch(testCase.request, testCase.analyticsAvailable);
    // Compares the whole reply, so the request id, the fast state and the instance must be carried
    // into a refusal as well as the code and message.
    EXPECT_EQ(reply, QuorrelCLIReplies::refusal("REQ-1", testCase.code, testCase.message, testing::sampleFastState(),
                                                testing::sampleInstance()))
        << "command \"" << testCase.request.command << "\" expected " << testCase.code;
  }
  EXPECT_TRUE(handlers->calls().empty()) << "no refused request reaches a handler";
}

// Walks the enum's own case list, so a command added there is covered without editing this test,
// provided the options set below satisfy its checks.
TEST_F(QuorrelCLICommandDispatcherTest, HandsEveryCommandOfTheTableToItsHandler) {
  for (const QuorrelCLICommand command : allCases<QuorrelCLICommand>()) {
    QuorrelCLIRequest sent = request(std::string(rawValue(command)));
    // Root and refresh rate are set on every request, which also shows that commands with no use
    // for them do not refuse them.
    sent.rootPath = "/Volumes/Data";
    sent.refreshRate = "slow";
    // The two safe-mode commands read the same field but accept different words: setting takes
    // enable or disable, checking takes a file operation such as move-to-trash. One value could
    // not pass both.
    sent.safeModeOperation = command == QuorrelCLICommand::safeModeSet ? "disable" : "move-to-trash";
    EXPECT_EQ(dispatch(sent).code, "ok") << sent.command;
  }
  const auto calls = handlers->calls();
  // Must stop the test on a mismatch, since the loop uses the call index to read the case list. An
  // equal size also means that each request reached a handler exactly once.
  ASSERT_EQ(calls.size(), allCases<QuorrelCLICommand>().size());
  for (std::size_t index = 0; index < calls.size(); ++index) {
    EXPECT_EQ(calls[index].command, allCases<QuorrelCLICommand>()[index]);
  }
}

// Marks the limits of the dispatcher's checking: these requests look incomplete or odd, yet must
// still reach a handler.
TEST_F(QuorrelCLICommandDispatcherTest, LeavesValueChecksOfOtherPartsAndForeignOptionsToTheirCommands) {
  struct Case {
    QuorrelCLIRequest request;
    QuorrelCLICommand handledAs;
  };
  // Some rows differ from a refused one by a single detail. An empty rootPath passes for
  // scan.start where an absent one is refused, and includeDiagnostics set to false passes for
  // status but not for volumes.list. Limits 1 and 100 are the inclusive ends of the range whose
  // neighbours 0 and 101 are refused.
  const Case cases[] = {
      {with("status", [](auto& r) { r.includeDiagnostics = false; }), QuorrelCLICommand::status},
      {with("status",
            [](auto& r) {
              // Neither value would be accepted by the command that owns the option, but status
              // ignores both. Viewer, duplicate and query options are treated more strictly and
              // are refused on foreign commands.
              r.refreshRate = "bogus";
              r.analyticsLimit = 500;
            }),
       QuorrelCLICommand::status},
      {with("scan.start", [](auto& r) { r.rootPath = ""; }), QuorrelCLICommand::scanStart},
      {with("duplicates.status", [](auto& r) { r.duplicateMinimumLogicalBytes = 1; }),
       QuorrelCLICommand::duplicatesStatus},
      {request("duplicates.start"), QuorrelCLICommand::duplicatesStart},
      {request("query.execute"), QuorrelCLICommand::queryExecute},
      {request("rescan"), QuorrelCLICommand::rescan},
      {with("analytics.inspect", [](auto& r) { r.analyticsLimit = 100; }), QuorrelCLICommand::analyticsInspect},
      {with("analytics.inspect", [](auto& r) { r.analyticsLimit = 1; }), QuorrelCLICommand::analyticsInspect},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(dispatch(testCase.request).code, "ok") << testCase.request.command;
  }
  const auto calls = handlers->calls();
  ASSERT_EQ(calls.size(), std::size(cases));
  for (std::size_t index = 0; index < calls.size(); ++index) {
    // Calls are recorded in the order sent, so position alone pairs each one with its row.
    EXPECT_EQ(calls[index].command, cases[index].handledAs);
  }
}

}  // namespace
}  // namespace quorrel
