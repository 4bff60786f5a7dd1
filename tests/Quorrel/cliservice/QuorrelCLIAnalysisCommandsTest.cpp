/*
 * Sends analytics, diagnostics, query and duplicate commands through the real dispatcher and
 * handlers, and checks the reply a command-line client would get. The coordinator beneath runs on
 * fake actors, with one finished scan of "/v" that has a small published tree. Query evaluations
 * and duplicate runs are held back until a test releases them, so the states in between can be
 * observed. A test sets any evaluator of its own first, then calls serve, and after that sends
 * requests, mostly through ask, which drains the main queue until the reply arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/cliservice/QuorrelCLICommandDispatcher.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"
#include "tests/core/analysis/AnalysisTestSupport.h"
#include "tests/platform/dispatch/HeldWork.h"

namespace quorrel::testing {
namespace {

using Code = InvestigationQueryValidationError::Code;

// Either argument can be left empty, which leaves that field out of the request; the tests use
// this to reach the missing-root and missing-query refusals.
QuorrelCLIRequest queryRequest(std::optional<std::string> rootPath, std::optional<InvestigationQuery> query) {
  QuorrelCLIRequest built = request("query.execute");
  built.rootPath = std::move(rootPath);
  built.investigationQuery = std::move(query);
  return built;
}

// The schema version can be set as well, so that one query can break two rules at once.
InvestigationQuery queryFor(std::int64_t maximumResults, std::int64_t schemaVersion = 1) {
  InvestigationQuery query;
  query.maximumResults = maximumResults;
  query.schemaVersion = schemaVersion;
  return query;
}

InvestigationQuery scopedTo(std::string path) {
  InvestigationQuery query;
  query.scope = {InvestigationScope::CurrentSubtree{std::move(path)}};
  return query;
}

QuorrelCLIRequest duplicatesRequest(std::string command, std::optional<std::string> rootPath = "/v") {
  QuorrelCLIRequest built = request(std::move(command));
  built.rootPath = std::move(rootPath);
  return built;
}

// A cursor or limit that is not given stays absent from the request, so the handler's own defaults
// apply: the start of the list and 100 groups.
QuorrelCLIRequest resultsPage(std::optional<std::string> cursor, std::optional<std::int64_t> limit = std::nullopt) {
  QuorrelCLIRequest built = duplicatesRequest("duplicates.results");
  built.duplicateCursor = std::move(cursor);
  built.duplicateLimit = limit;
  return built;
}

// Groups "duplicate-000001" onwards, each of two copies.
std::vector<VerifiedDuplicateGroup> groupsOf(std::int64_t count) {
  std::vector<VerifiedDuplicateGroup> groups;
  // Ranks start at 1, so the group at index 100 is "duplicate-000101". The paging test relies on
  // this to tell where a page begins.
  for (std::int64_t rank = 1; rank <= count; ++rank) {
    VerifiedDuplicateGroup group;
    group.id = VerifiedDuplicateGroup::identifier(rank);
    group.logicalBytesPerObject = 4096;
    group.objects.resize(2);
    groups.push_back(std::move(group));
  }
  return groups;
}

// Checks a whole refusal. A remediation that is not passed is expected to be absent, not ignored,
// so a reply that gains advice fails here. A refusal also carries no duplicate analysis, even when
// a job exists for the root.
void expectRefused(const QuorrelCLIResponse& reply, const std::string& code, const std::string& message,
                   const std::string& name, std::optional<std::string> remediation = std::nullopt) {
  EXPECT_FALSE(reply.ok) << name;
  EXPECT_EQ(reply.code, code) << name;
  EXPECT_EQ(reply.message, message) << name;
  EXPECT_EQ(reply.remediation, remediation) << name;
  EXPECT_TRUE(reply.refreshRate.has_value()) << name << ": refusals carry the refresh rate";
  EXPECT_FALSE(reply.duplicateAnalysis.has_value()) << name;
}

// The handlers behind the real dispatcher on a coordinator with fake actors; one scan, "/v", open
// in a viewer with a small published tree. Query evaluations and duplicate runs wait for the test.
class QuorrelCLIAnalysisCommandsTest : public CommandLineFixture {
 protected:
  // Opens the preference session on fresh storage and hands the same store to the services, so a
  // choice made by a command can be read back through the session. The duplicate runners have to
  // be in place before serve builds the coordinator.
  QuorrelCLIAnalysisCommandsTest() {
    PreferenceSession::configureAtLaunch(false, UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{}));
    services.defaults = PreferenceSession::defaults();
    DuplicateAnalysisCoordinator::Runners runners;
    // Ignores the tree and the configuration and makes up the groups. The count is read when the
    // run is executed, not when the job is started.
    runners.single = [this](const IndexNode&, const std::string& rootPath, const DuplicateAnalysisConfiguration&,
                            const DuplicateAnalysisCoordinator::ProgressHandler&, std::stop_token) {
      DuplicateAnalysisResult result;
      result.rootPath = rootPath;
      result.groups = groupsOf(duplicateGroupCount);
      return DuplicateAnalysisCoordinator::Outcome(std::move(result));
    };
    // Keeps the run instead of executing it, so a started job stays "running" until
    // finishDuplicateRuns is called.
    runners.executor = [this](Task run) { heldDuplicateRuns.push_back(std::move(run)); };
    services.duplicateAnalysis = DuplicateAnalysisCoordinator::make(queue, clock, std::move(runners));
  }
  void TearDown() override {
    // The session outlives the fixture, so it is given fresh storage again; otherwise a stored
    // analytics choice could reach a later test.
    PreferenceSession::configureAtLaunch(false, UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{}));
  }

  // Brings up the coordinator, opens the viewer on "/v" and puts the handlers and dispatcher on
  // top. The order matters: opening the viewer creates the actor that scan() returns, and the
  // handlers need the coordinator. Without a router the dispatcher is told that analytics are not
  // available.
  void serve(std::shared_ptr<QuorrelCLIAnalyticsRouting> router = nullptr) {
    make().start();
    viewer = openFakeViewer("/v");
    // Makes the scan count as finished. With an initial scan still active, duplicates.start is
    // refused with "duplicate_scan_active".
    scan().snapshot.scanStatus.scanState = VolumeScanState::complete;
    scan().snapshot.scanStatus.initialScanState = VolumeScanState::complete;
    scan().snapshot.scanStatus.scanActivity = std::nullopt;
    // The published tree holds /v/docs/a.txt and /v/big.bin. Its version, 7, is the one a query
    // result must report.
    scan().published = PublishedIndexSnapshot{
        directoryNode("v", {directoryNode("docs", {indexFileNode("a.txt", 10)}), indexFileNode("big.bin", 5000)}), 7,
        1};
    QuorrelCLICommandHandlers::Dependencies dependencies{coordinator, true, &clock};
    dependencies.analytics = router;
    dependencies.bundle = &bundle;
    dependencies.queryWorkers = &queryWorkers;
    dependencies.mainQueue = &queue;
    // The evaluator is taken over here, so a test has to set it before calling serve. Left empty,
    // the handlers keep their own evaluation.
    if (evaluateQuery) {
      dependencies.evaluateQuery = evaluateQuery;
    }
    handlers = QuorrelCLICommandHandlers::make(std::move(dependencies));
    dispatcher.emplace(
        QuorrelCLICommandDispatcher::Dependencies{handlers, router != nullptr, &QuorrelCLIFastState::current, {}});
  }
  // Valid after serve, which opens the first viewer; before that there is no actor to return.
  FakeVolumeActor& scan() { return *viewerActors.front(); }

  // The one answer, once held evaluations have run.
  QuorrelCLIResponse ask(const QuorrelCLIRequest& sent) {
    // Filled in by the reply callback, which may run during dispatch or later, while the queue is
    // being drained.
    std::optional<QuorrelCLIResponse> answer;
    dispatcher->dispatch(sent, {}, [&](QuorrelCLIResponse given) { answer = std::move(given); });
    EXPECT_TRUE(queue.drainUntil(
        [&] {
          // Held evaluations are released on each check of the condition, because a query may
          // reach the workers only after some main-queue work has run. Releasing them once, before
          // draining, could miss it and leave the request waiting.
          queryWorkers.runAll();
          return answer.has_value();
        },
        std::chrono::seconds(20)))
        << "no answer";
    // Reached without an answer only after the expectation above has failed. The empty reply lets
    // the caller's own checks run instead of reading an empty optional.
    return answer.value_or(QuorrelCLIResponse{});
  }

  std::shared_ptr<FakeViewer> viewer;
  std::shared_ptr<QuorrelCLICommandHandlers> handlers;
  std::optional<QuorrelCLICommandDispatcher> dispatcher;
  QuorrelCLICommandHandlers::QueryEvaluation evaluateQuery;
  HeldWork queryWorkers;
  // Has a short version but no CFBundleVersion, which is what makes the diagnostics report
  // "development" as the build.
  BundleInfo bundle{nlohmann::json{{"CFBundleShortVersionString", "2.1"}}};
  // Enough for two full pages of 100 and a last one of 50.
  std::int64_t duplicateGroupCount = 250;
};

// The controller has no service and its permission check says no, so it can store a choice but
// cannot act on it. The steps share one controller: the choice stored by the refused enable is
// still there until the disable clears it.
TEST_F(QuorrelCLIAnalysisCommandsTest, AnalyticsRepliesShowTheStateAfterTheActionAndOnlyInspectListsRecords) {
  auto controller = AnalyticsController::make({.service = nullptr,
                                               .defaults = PreferenceSession::defaults(),
                                               .notifications = nullptr,
                                               .mainQueue = &queue,
                                               .purgeInactiveStoresOnDisable = {},
                                               .collectionPermitted = [] { return false; }});
  serve(controller);

  const QuorrelCLIResponse status = ask(request("analytics.status"));
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(status.code, "analytics_status");
  EXPECT_FALSE(status.refreshRate.has_value()) << "successes carry no refresh rate";
  EXPECT_FALSE(status.analyticsRecords.has_value());
  ASSERT_TRUE(status.analytics.has_value());
  QuorrelCLIAnalyticsSnapshot unconfigured;
  unconfigured.environment = QuorrelCLIAnalyticsEnvironment::unconfigured;
  EXPECT_EQ(*status.analytics, unconfigured) << "a controller without a service: nothing configured, nothing kept";

  // Before the disclosure has been shown nothing is enabled: a refusal that says why, though the
  // choice is stored.
  const QuorrelCLIResponse refused = ask(request("analytics.enable"));
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.code, "analytics_not_enabled");
  EXPECT_EQ(refused.message,
            "Analytics collection stays off: Quorrel collects nothing until its privacy disclosure has been shown. "
            "Your choice to enable it is kept.");
  EXPECT_EQ(refused.remediation, "Open Feature Guide\u2026 in Quorrel's menu and read \"Privacy and usage sharing\": "
                                 "collection starts once it has been shown.");
  EXPECT_FALSE(refused.analytics.has_value());
  EXPECT_TRUE(SettingsStore::read(*PreferenceSession::defaults(), settings::analyticsCollectionEnabled))
      << "the preference is stored all the same";
  // The stored choice alone does not count as enabled; the status reports whether collection is
  // really on.
  EXPECT_FALSE(ask(request("analytics.status")).analytics->enabled);

  QuorrelCLIRequest inspect = request("analytics.inspect");
  inspect.analyticsState = QuorrelCLIAnalyticsRecordState::sent;
  const QuorrelCLIResponse inspected = ask(inspect);
  EXPECT_EQ(inspected.code, "analytics_inspect");
  // The comparison is with a list inside an optional, so a reply without any record list would
  // fail here, unlike one whose list is empty.
  EXPECT_EQ(inspected.analyticsRecords, std::vector<QuorrelCLIAnalyticsRecord>{}) << "present, though empty";

  EXPECT_EQ(ask(request("analytics.disable")).code, "analytics_disabled");
  EXPECT_FALSE(SettingsStore::read(*PreferenceSession::defaults(), settings::analyticsCollectionEnabled));
  EXPECT_EQ(ask(request("analytics.clear-local-history")).code, "analytics_history_cleared");
}

TEST_F(QuorrelCLIAnalysisCommandsTest, AnEnableThatSwitchesCollectionOnSucceedsWithItsState) {
  // Differs from the controller in the previous test in its permission check, which now says yes.
  // That alone turns the refusal into a success.
  serve(AnalyticsController::make({.service = nullptr,
                                   .defaults = PreferenceSession::defaults(),
                                   .notifications = nullptr,
                                   .mainQueue = &queue,
                                   .purgeInactiveStoresOnDisable = {},
                                   .collectionPermitted = [] { return true; }}));
  const QuorrelCLIResponse enabled = ask(request("analytics.enable"));
  EXPECT_TRUE(enabled.ok);
  EXPECT_EQ(enabled.code, "analytics_enabled");
  ASSERT_TRUE(enabled.analytics.has_value());
  EXPECT_TRUE(enabled.analytics->enabled);
}

// Names of folders that must never leave the app in an export.
TEST_F(QuorrelCLIAnalysisCommandsTest, TheDiagnosticsExportCountsStatesWithoutNamingAnyPath) {
  serve();
  // Two roots report a complete scan and are counted as "watching". The third never reports, so it
  // is counted as "scanning".
  report(watch("/secret-one"), VolumeTier::liveLocal, VolumeScanState::complete);
  report(watch("/secret-two"), VolumeTier::liveLocal, VolumeScanState::complete);
  watch("/secret-scanning");

  const QuorrelCLIResponse exported = ask(request("diagnostics.export"));
  EXPECT_TRUE(exported.ok);
  EXPECT_EQ(exported.code, "diagnostics_export");
  EXPECT_TRUE(exported.refreshRate.has_value()) << "this success carries the refresh rate";
  ASSERT_TRUE(exported.diagnosticsExport.has_value());
  const QuorrelCLIPrivacySafeDiagnostics& payload = *exported.diagnosticsExport;
  EXPECT_FALSE(payload.debugDiagnosticsEnabled) << "answered with developer diagnostics off";
  EXPECT_EQ(payload.lifecycleCounts, (std::map<std::string, std::int64_t>{{"scanning", 1}, {"watching", 2}}));
  EXPECT_FALSE(payload.analytics.has_value()) << "no analytics router";
  EXPECT_EQ(payload.appVersion, "2.1");
  EXPECT_EQ(payload.appBuild, "development") << "no CFBundleVersion";
  const std::string line = QuorrelCLIReplies::line(exported);
  // The three watched folders share the word "secret", so one search of the encoded reply covers
  // them all. The next search does the same for the viewer's root.
  EXPECT_EQ(line.find("secret"), std::string::npos) << line;
  EXPECT_EQ(line.find("/v"), std::string::npos) << line;

  const QuorrelCLIResponse updates = ask(request("updates.status"));
  EXPECT_EQ(updates.code, "updates_status");
  EXPECT_FALSE(updates.refreshRate.has_value());
  EXPECT_EQ(updates.updates, coordinator->softwareUpdates().commandLineStatus());
}

TEST_F(QuorrelCLIAnalysisCommandsTest, QueriesAreCheckedAgainstTheCommandLineLimitBeforeAnyLookup) {
  serve();
  const std::string cliLimit = "CLI maximumResults must be between 1 and 10000.";
  struct Case {
    const char* name;
    InvestigationQuery query;
    std::vector<Code> codes;
    bool carriesCLIMessage;
  };
  // The root "/nowhere" has no scan, yet the reply is about the query, which shows that validation
  // comes first. 10001 breaks just the command line's limit and gets its message. 0 and 100001 are
  // refused with a different message, and the command line's is not added as a second error. 50000
  // with schema version 2 gives two errors, the version first and the command line's limit last.
  for (const Case& tested : {Case{"10001", queryFor(10'001), {Code::invalidMaximumResults}, true},
                             Case{"0", queryFor(0), {Code::invalidMaximumResults}, false},
                             Case{"100001", queryFor(100'001), {Code::invalidMaximumResults}, false},
                             Case{"bad version and 50000",
                                  queryFor(50'000, 2),
                                  {Code::unsupportedSchemaVersion, Code::invalidMaximumResults},
                                  true}}) {
    const QuorrelCLIResponse reply = ask(queryRequest("/nowhere", tested.query));
    expectRefused(reply, "invalid_query", "The investigation query is invalid for the local CLI.", tested.name);
    ASSERT_TRUE(reply.investigationQueryError.has_value()) << tested.name;
    EXPECT_EQ(reply.investigationQueryError->field, std::nullopt) << tested.name;
    std::vector<Code> codes;
    for (const auto& error : reply.investigationQueryError->validationErrors) {
      codes.push_back(error.code);
    }
    EXPECT_EQ(codes, tested.codes) << tested.name;
    // Compares two truth values, so it also fails when the command line's message turns up in a
    // case that should not have it.
    EXPECT_EQ(reply.investigationQueryError->validationErrors.back().message == cliLimit, tested.carriesCLIMessage)
        << tested.name;
  }
  EXPECT_TRUE(queryWorkers.tasks.empty());
  expectRefused(ask(queryRequest(std::nullopt, InvestigationQuery{})), "missing_root",
                "rootPath is required for query.execute", "no root");
  expectRefused(ask(queryRequest("/v", std::nullopt)), "missing_query",
                "investigationQuery is required for query.execute", "no query");
}

TEST_F(QuorrelCLIAnalysisCommandsTest, AQueryRunsOnAWorkerOverTheExactRootsPublishedTree) {
  serve();
  // The trailing slash is dropped before the root is looked up, and the result names "/v". 10000
  // is the highest maximum the command line accepts.
  const QuorrelCLIResponse found = ask(queryRequest("/v/", queryFor(10'000)));
  EXPECT_TRUE(found.ok);
  EXPECT_EQ(found.code, "query_ok");
  EXPECT_FALSE(found.refreshRate.has_value());
  EXPECT_FALSE(found.message.has_value());
  ASSERT_TRUE(found.investigationQueryResult.has_value());
  EXPECT_EQ(found.investigationQueryResult->rootPath, "/v");
  EXPECT_EQ(found.investigationQueryResult->publishedVersion, 7u);
  // The limit comes back unchanged: a query at the maximum is neither lowered nor filled in
  // differently.
  EXPECT_EQ(found.investigationQueryResult->effectiveQuery, queryFor(10'000));
  const auto& matches = found.investigationQueryResult->result.matches;
  EXPECT_TRUE(std::ranges::any_of(matches, [](const InvestigationMatch& match) {
    return match.path == "/v/docs/a.txt";
  })) << "paths are reported under the scan's root";

  const std::string notFound =
      "No active Quorrel scan has that exact root path. Use `quorrel volumes --json` to discover the roots Quorrel "
      "holds a scan of: those with a `scanState`.";
  // An empty root is not the same as an absent one: it passes the missing-root check and then
  // matches no scan.
  expectRefused(ask(queryRequest("", InvestigationQuery{})), "query_scan_not_found", notFound, "an empty root");
  // The root must match a scan exactly. A folder inside "/v" is not resolved to the scan that
  // contains it; a scope within the query is the way to narrow the search.
  expectRefused(ask(queryRequest("/v/docs", InvestigationQuery{})), "query_scan_not_found", notFound,
                "a folder inside a scan");
  const QuorrelCLIResponse missing = ask(queryRequest("/v", scopedTo("/v/gone")));
  expectRefused(missing, "query_scope_not_found", "The requested scope path is not present in the snapshot.",
                "a missing scope");
  EXPECT_EQ(missing.investigationQueryError, InvestigationQueryExecutionError::scopePathNotFound());
  // A scope below the root that is not in the tree and a scope that lies outside the root have
  // separate codes, so a client can tell a vanished folder from a wrong path.
  const QuorrelCLIResponse outside = ask(queryRequest("/v", scopedTo("/elsewhere")));
  expectRefused(outside, "query_scope_outside_snapshot", "The requested scope is outside the supplied snapshot root.",
                "a scope outside");
  EXPECT_EQ(outside.investigationQueryError, InvestigationQueryExecutionError::scopePathOutsideSnapshot());
}

// A tree still scanning, or left by an aborted scan, is answered too, with the root's status
// beside the result: its scan state and completeness say how much of the tree there is.
TEST_F(QuorrelCLIAnalysisCommandsTest, AQueryCarriesTheRootsScanStateBesideItsResult) {
  serve();
  using Phase = CoordinatedViewerScanState::Phase;
  for (const auto& [phase, state] : {std::pair{Phase::scanning, "scanning"}, std::pair{Phase::aborted, "aborted"},
                                     std::pair{Phase::complete, "complete"}}) {
    // Changes nothing but the viewer's phase; the published tree stays the same. The query
    // therefore succeeds each time, and the difference shows in the status beside the result.
    viewer->state.phase = phase;
    const QuorrelCLIResponse found = ask(queryRequest("/v", queryFor(10)));
    EXPECT_TRUE(found.ok) << state;
    ASSERT_TRUE(found.investigationQueryResult.has_value()) << state;
    ASSERT_EQ(found.volumes.size(), 1u) << state;
    EXPECT_EQ(found.volumes[0].rootPath, "/v") << state;
    EXPECT_EQ(found.volumes[0].scanState, state);
  }
}

TEST_F(QuorrelCLIAnalysisCommandsTest, AnEvaluatorThatIsCancelledOrFailsIsAnsweredForWhatItSays) {
  // Captured by reference, so the evaluator handed over in serve can be switched from cancelling
  // to throwing between the two requests.
  bool fails = false;
  evaluateQuery = [&](const InvestigationQuery&, const IndexNode&, std::string_view, Timestamp,
                      std::stop_token) -> std::expected<InvestigationQueryResult, InvestigationQueryExecutionError> {
    if (fails) {
      // The text of the exception must not reach the client: the reply below has a fixed message
      // and no query error.
      throw std::runtime_error("disk on fire");
    }
    return std::unexpected(InvestigationQueryExecutionError::cancelled());
  };
  serve();
  const QuorrelCLIResponse cancelled = ask(queryRequest("/v", InvestigationQuery{}));
  expectRefused(cancelled, "query_cancelled", "Query evaluation was cancelled.", "cancelled");
  EXPECT_EQ(cancelled.investigationQueryError, InvestigationQueryExecutionError::cancelled());
  fails = true;
  const QuorrelCLIResponse failed = ask(queryRequest("/v", InvestigationQuery{}));
  expectRefused(failed, "query_failed", "Query evaluation failed.", "failed");
  EXPECT_FALSE(failed.investigationQueryError.has_value());
}

TEST_F(QuorrelCLIAnalysisCommandsTest, AClientThatLeavesStopsItsEvaluationAndIsSentNothing) {
  // Stays empty if the evaluation never runs or if it succeeds, so the comparison at the end holds
  // only when it ran and was cancelled.
  std::optional<InvestigationQueryExecutionError> evaluation;
  evaluateQuery = [&](const InvestigationQuery& query, const IndexNode& root, std::string_view rootPath,
                      Timestamp reference, std::stop_token stop) {
    // Runs the real evaluation and just notes how it ended, so the test covers the way the stop
    // token is passed down and not a fake's reaction to it.
    auto outcome = QuorrelCLICommandHandlers::evaluateQueryStoppably(query, root, rootPath, reference, stop);
    evaluation = outcome ? std::nullopt : std::optional(outcome.error());
    return outcome;
  };
  serve();
  std::stop_source client;
  bool answered = false;
  // Dispatched directly, because ask would run the held evaluation at once and then wait for a
  // reply that must not come. It also lets the test pass the client's stop token.
  dispatcher->dispatch(queryRequest("/v", InvestigationQuery{}), client.get_token(),
                       [&](QuorrelCLIResponse) { answered = true; });
  // The evaluation has to be waiting on the worker before the client leaves. A stop requested
  // earlier could end the request before any evaluation was queued, and the walk would never be
  // tried.
  ASSERT_TRUE(queue.drainUntil([&] { return !queryWorkers.tasks.empty(); }, std::chrono::seconds(20)));
  client.request_stop();
  queryWorkers.runAll();
  // Gives a wrongly sent reply the chance to arrive before the test checks that there was none.
  queue.drain();
  EXPECT_EQ(evaluation, InvestigationQueryExecutionError::cancelled()) << "the walk saw the client go";
  EXPECT_FALSE(answered);
}

TEST_F(QuorrelCLIAnalysisCommandsTest, ResultsComePageByPageWithCursorsUntilTheLastGroup) {
  serve();
  // Started as "/v/", while the later requests name "/v" and still find this job: the root is
  // normalised before it becomes the job's key.
  QuorrelCLIRequest start = duplicatesRequest("duplicates.start", "/v/");
  start.duplicateLimit = 3;  // not a start's concern
  const QuorrelCLIResponse started = ask(start);
  EXPECT_EQ(started.code, "duplicate_started");
  EXPECT_FALSE(started.refreshRate.has_value());
  ASSERT_TRUE(started.duplicateAnalysis.has_value());
  EXPECT_EQ(started.duplicateAnalysis->state, "running");
  // The request names no minimum, so this is the default, 1024 * 1024 bytes.
  EXPECT_EQ(started.duplicateAnalysis->minimumLogicalBytes, 1'048'576);
  EXPECT_FALSE(started.duplicateAnalysis->groups.has_value());
  expectRefused(ask(resultsPage(std::nullopt)), "duplicate_not_ready",
                "Duplicate results are not available in the current job state.", "running",
                "Use `quorrel duplicates status --root ROOT --json` to inspect progress.");
  // A second start while the run is held joins the existing job instead of adding another.
  EXPECT_EQ(ask(duplicatesRequest("duplicates.start")).code, "duplicate_reused_active");
  finishDuplicateRuns();
  EXPECT_EQ(ask(duplicatesRequest("duplicates.status")).duplicateAnalysis->state, "completed");

  // An expected page: the cursor sent, the id of its first group, its size, and the cursor it
  // hands on. An empty next cursor marks the last page.
  struct Page {
    std::optional<std::string> cursor;
    std::optional<std::string> firstID;
    std::size_t size;
    std::optional<std::string> nextCursor;
  };
  // The number in a cursor says how many groups come before the page. "g:100" starts at index 100,
  // which is duplicate-000101, and hands on "g:200". From there 50 of the 250 groups are left, so
  // no cursor follows. A plus sign is accepted. "g:250" stands exactly at the end and gives an
  // empty page rather than a refusal.
  for (const Page& page :
       {Page{std::nullopt, "duplicate-000001", 100, "g:100"}, Page{"g:100", "duplicate-000101", 100, "g:200"},
        Page{"g:+200", "duplicate-000201", 50, std::nullopt}, Page{"g:250", std::nullopt, 0, std::nullopt}}) {
    const QuorrelCLIResponse reply = ask(resultsPage(page.cursor));
    const std::string name = page.cursor.value_or("first");
    EXPECT_EQ(reply.code, "duplicate_results") << name;
    ASSERT_TRUE(reply.duplicateAnalysis && reply.duplicateAnalysis->groups) << name;
    const auto& groups = *reply.duplicateAnalysis->groups;
    EXPECT_EQ(groups.size(), page.size) << name;
    EXPECT_EQ(groups.empty() ? std::nullopt : std::optional(groups.front().id), page.firstID) << name;
    EXPECT_EQ(reply.duplicateAnalysis->nextCursor, page.nextCursor) << name;
  }
  // A limit above the number of groups is not an error; the page holds the 250 there are.
  EXPECT_EQ(ask(resultsPage("g:0", 500)).duplicateAnalysis->groups->size(), 250u);
  EXPECT_EQ(ask(resultsPage(std::nullopt, 1)).duplicateAnalysis->nextCursor, "g:1");
  // One past the end is refused, unlike "g:250". The cursor is well formed, so the message differs
  // from the one for a cursor that cannot be read.
  expectRefused(ask(resultsPage("g:251")), "invalid_duplicate_cursor",
                "cursor is beyond the available duplicate results", "g:251");
  // Nothing about the scan has changed since the job finished, so another start is answered with
  // the finished job.
  EXPECT_EQ(ask(duplicatesRequest("duplicates.start")).code, "duplicate_reused_completed");
}

TEST_F(QuorrelCLIAnalysisCommandsTest, DuplicateRequestsAreRefusedInTheirOrderAndChangeNoJob) {
  serve();
  const std::string invalidCursor = "cursor is not a valid duplicate-results continuation token";
  const std::string foreign = "That duplicate-analysis option is not valid for this command.";
  const std::string notFound = "No duplicate-analysis job exists for that exact root.";
  const std::string startOne = "Start one with `quorrel duplicates start --root ROOT --json`.";
  // Takes the request by value and returns the changed copy, so that a case can set one extra
  // field within the table below.
  const auto with = [](QuorrelCLIRequest built, auto set) {
    set(built);
    return built;
  };
  // Asked before any job exists. The cases further down meet the same situation but get more
  // specific codes, which shows that options, limits and cursors are checked before the job is
  // looked up.
  expectRefused(ask(duplicatesRequest("duplicates.results")), "duplicate_not_found", notFound, "no job yet", startOne);
  for (const char* command : {"duplicates.start", "duplicates.status", "duplicates.results", "duplicates.cancel"}) {
    expectRefused(ask(duplicatesRequest(command, std::nullopt)), "missing_root", "rootPath is required", command);
  }
  struct Case {
    std::string name;
    QuorrelCLIRequest sent;
    std::string code;
    std::string message;
  };
  // An option that does not belong to the command is refused for being present, whatever its
  // value: a minimum of 0 is fine for a start but not for results. The last case breaks two rules,
  // and the limit is the one reported.
  std::vector<Case> cases = {
      {"status with a limit", with(duplicatesRequest("duplicates.status"), [](auto& r) { r.duplicateLimit = 5; }),
       "invalid_duplicate_options", foreign},
      {"cancel with a cursor", with(duplicatesRequest("duplicates.cancel"), [](auto& r) { r.duplicateCursor = "g:0"; }),
       "invalid_duplicate_options", foreign},
      {"results with a minimum", with(resultsPage(std::nullopt), [](auto& r) { r.duplicateMinimumLogicalBytes = 0; }),
       "invalid_duplicate_options", foreign},
      {"a negative minimum",
       with(duplicatesRequest("duplicates.start"), [](auto& r) { r.duplicateMinimumLogicalBytes = -1; }),
       "invalid_duplicate_minimum_size", "minimum size must be zero or greater"},
      {"limit 0", resultsPage(std::nullopt, 0), "invalid_duplicate_limit", "limit must be between 1 and 500"},
      {"limit 501 before a bad cursor", resultsPage("x:1", 501), "invalid_duplicate_limit",
       "limit must be between 1 and 500"},
  };
  // These cover a missing number, a negative one, text in place of digits, a wrong or missing
  // prefix, and characters after the number. The last is 2^63, one more than a signed 64-bit
  // integer can hold, so it must be refused and not wrap to a negative offset.
  for (const char* cursor : {"g:", "g:-1", "g:x", "x:1", "5", "g:1x", "g:9223372036854775808"}) {
    cases.push_back({cursor, resultsPage(cursor), "invalid_duplicate_cursor", invalidCursor});
  }
  for (const Case& tested : cases) {
    expectRefused(ask(tested.sent), tested.code, tested.message, tested.name);
  }
  EXPECT_TRUE(coordinator->duplicateAnalysisCoordinator().jobs().empty()) << "no refusal started a job";

  // Puts the fixture's finished scan back into its initial scan, so the start meets a known root
  // that is not ready. The next request names a root without a scan and gets a different code.
  scan().snapshot.scanStatus.scanState = VolumeScanState::scanning;
  scan().snapshot.scanStatus.scanActivity = VolumeScanActivity::initial;
  EXPECT_EQ(ask(duplicatesRequest("duplicates.start")).code, "duplicate_scan_active");
  EXPECT_EQ(ask(duplicatesRequest("duplicates.start", "/elsewhere")).code, "duplicate_scan_not_found");
  EXPECT_TRUE(coordinator->duplicateAnalysisCoordinator().jobs().empty());
}

TEST_F(QuorrelCLIAnalysisCommandsTest, CancelStopsARunningJobAndLeavesAFinishedOneAsItIs) {
  serve();
  ScanCoverageSnapshot::Fields excluding;
  excluding.outcome = ScanCoverageOutcome::complete;
  excluding.filesystemReadability = ScanFilesystemReadability::readable;
  excluding.exclusionDescriptors = {{"node_modules", ScanExclusionOrigin::builtIn, "node_modules"}};
  // Set before the first start, because the job reports the coverage of the scan it read. The
  // scan's outcome is complete, but one folder was excluded.
  scan().snapshot.scanStatus.coverage = ScanCoverageSnapshot(excluding);

  ASSERT_EQ(ask(duplicatesRequest("duplicates.start")).code, "duplicate_started");
  const QuorrelCLIResponse cancelled = ask(duplicatesRequest("duplicates.cancel", "/v/"));
  EXPECT_EQ(cancelled.code, "duplicate_cancelled") << "a trailing slash names the same job";
  EXPECT_EQ(cancelled.duplicateAnalysis->state, "cancelled");
  EXPECT_TRUE(cancelled.duplicateAnalysis->finishedAtUnixSeconds.has_value());
  // Cancelling a cancelled job gives the same answer again, so a client can repeat the command
  // without harm.
  EXPECT_EQ(ask(duplicatesRequest("duplicates.cancel")).code, "duplicate_cancelled") << "again";
  expectRefused(ask(resultsPage(std::nullopt)), "duplicate_not_ready",
                "Duplicate results are not available in the current job state.", "cancelled",
                "Use `quorrel duplicates status --root ROOT --json` to inspect progress.");

  // A cancelled job is not reused: this start creates a new one, whereas a running or finished job
  // would be handed back.
  ASSERT_EQ(ask(duplicatesRequest("duplicates.start")).code, "duplicate_started");
  finishDuplicateRuns();
  const QuorrelCLIResponse finished = ask(duplicatesRequest("duplicates.cancel"));
  // Cancelling too late is a success with a code of its own, and the job keeps its "completed"
  // state.
  EXPECT_TRUE(finished.ok);
  EXPECT_EQ(finished.code, "duplicate_already_terminal");
  EXPECT_EQ(finished.duplicateAnalysis->state, "completed");
  ASSERT_TRUE(finished.duplicateAnalysis->coverage.has_value());
  // The duplicate run itself finished, but its result cannot speak for the excluded folder, so its
  // coverage is reported as incomplete. The scan's own coverage is given separately, to show where
  // the gap comes from.
  EXPECT_FALSE(finished.duplicateAnalysis->coverage->isComplete) << "the scan it read had an exclusion";
  ASSERT_TRUE(finished.duplicateAnalysis->sourceScanCoverage.has_value());
}

}  // namespace
}  // namespace quorrel::testing
