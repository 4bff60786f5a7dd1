/*
 * Starts the headless service as a separate process over a private directory and checks the JSON
 * it returns for commands. The fixture lays out the files; a test then calls start(), which waits
 * for the first scan, before it asks anything, and the destructor stops the service. Questions go
 * through the command-line tool or as raw requests, and both come back as JSON. Refusals are
 * listed in tables that one helper compares field by field, while successful replies are read in
 * the tests themselves.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ranges>
#include <string>
#include <variant>
#include <vector>

#include "cli/ServiceClient.h"
#include "core/cliprotocol/QuorrelCLIExchangeProof.h"
#include "platform/json/JsonText.h"
#include "tests/tools/ServiceHarness.h"

namespace quorrel::testing {
namespace {

using Json = nlohmann::json;

// What a refusal must carry; an absent field must be absent from the reply.
struct Refusal {
  // The cases fill these fields by position, so their order matters: {code, message, {}, root}
  // leaves the remediation absent and sets requestedRootPath.
  std::string code;
  std::string message;
  std::optional<std::string> remediation = std::nullopt;
  // The root as the service echoes it, which may differ from what was asked: `scan abort` on
  // "scanned/" echoes "scanned".
  std::optional<std::string> requestedRootPath = std::nullopt;
  std::optional<std::string> candidateRootPath = std::nullopt;
  // Only the presence of the field is compared, since the duration itself varies from run to run.
  bool timed = false;  // carries operationDurationMilliseconds
};

// Asked through the real tool (its words, "--json" added), or as a raw request the tool would not
// build.
using Ask = std::variant<std::vector<std::string>, QuorrelCLIRequest>;

// The name is printed when a check fails, which is how a failing row of a table is found.
struct RefusalCase {
  std::string name;
  Ask ask;
  Refusal expected;
};

// An absent field and one that is not a string both become nullopt, so comparing with an expected
// optional checks presence and text at once. contains() has to come first because operator[] on a
// const object requires the key to exist.
std::optional<std::string> textField(const Json& reply, const char* key) {
  return reply.contains(key) && reply[key].is_string() ? std::optional(reply[key].get<std::string>()) : std::nullopt;
}

// Sets no option besides the root, so a refusal in a test comes from the command, its root or the
// one field that the test adds.
QuorrelCLIRequest rawRequest(std::string command, std::optional<std::string> rootPath = std::nullopt) {
  QuorrelCLIRequest built;
  built.version = 2;
  built.requestID = "COMMANDS-TEST";
  built.command = std::move(command);
  built.rootPath = std::move(rootPath);
  return built;
}

// The headless service scanning a folder of a private place, and the ways to ask it.
class QuorrelServiceCommandsTest : public ::testing::Test {
 protected:
  // The service is not started here, because tests need different options and settings. mkdir
  // makes a single level, so `place` must already hold "scanned".
  QuorrelServiceCommandsTest() {
    EXPECT_EQ(mkdir((place.place / "scanned/sub").c_str(), 0755), 0);
    EXPECT_EQ(mkdir((place.place / "other").c_str(), 0755), 0);
    place.place.writeFile("scanned/sub/file.txt", std::string(4096, 'x'));
  }
  // The check matters because `service` stays -1 until start() runs, and kill(-1) would signal
  // every process the user may signal. The exit status makes a clean stop on SIGTERM part of each
  // test that started the service.
  ~QuorrelServiceCommandsTest() override {
    if (service > 0) {
      kill(service, SIGTERM);
      EXPECT_EQ(exitStatusOf(service), 0);
    }
  }

  std::string path(const std::string& relative) const { return place.place / relative; }

  // Starts the service once its settings hold `settings` (key to tagged value), then waits until
  // its first scan is complete.
  void start(std::vector<std::string> options = {}, const Json& settings = Json::object()) {
    // The settings go to disk before the launch. The temporary stream is closed at the end of its
    // statement, so the file is complete when the service starts.
    std::filesystem::create_directories(path("home/config/Quorrel"));
    std::ofstream(path("home/config/Quorrel/ca.norrick.Quorrel.json")) << settings.dump();
    service = place.startService(std::move(options));
    ASSERT_GT(service, 0);
    // A test that ran before the scan was complete would get different answers, for instance to an
    // abort or a query. The size is checked before [0] is read, as the volume may not be listed
    // yet.
    ASSERT_TRUE(eventually([&] {
      const Json status = ask(std::vector<std::string>{"status", "--root", path("scanned")});
      return status.value("volumes", Json::array()).size() == 1 &&
             status["volumes"][0].value("scanState", "") == "complete";
    })) << "the first scan completes";
  }

  // The tool's exit status is not looked at, so a refusal comes back as JSON just like a success.
  // Output that is not JSON becomes a discarded value instead of an exception, and is_object() is
  // false for it.
  Json ask(const Ask& question) const {
    if (const auto* words = std::get_if<std::vector<std::string>>(&question)) {
      std::vector<std::string> arguments = *words;
      arguments.push_back("--json");
      const ToolRun run = runTool(arguments, place.environment(), place.place);
      return Json::parse(run.output, nullptr, false);
    }
    // No reply within the time limit, or another failure to exchange, is recorded here and
    // returned as a null value, which expectRefusals reports under the name of its case.
    const auto reply = ServiceClient::send(std::get<QuorrelCLIRequest>(question), path("run/quorrel"), 30s);
    EXPECT_TRUE(reply.has_value()) << (reply ? "" : reply.error().message);
    return reply ? Json::parse(jsonText(reply->toJson()), nullptr, false) : Json();
  }

  void expectRefusals(const std::vector<RefusalCase>& cases) const {
    for (const RefusalCase& tested : cases) {
      const Json reply = ask(tested.ask);
      // ASSERT returns from this helper only: the remaining cases are skipped, but the calling
      // test goes on.
      ASSERT_TRUE(reply.is_object()) << tested.name;
      const Refusal& expected = tested.expected;
      // The default is the opposite of what is expected, so a reply without `ok` fails as well.
      EXPECT_EQ(reply.value("ok", true), false) << tested.name;
      EXPECT_EQ(reply.value("code", ""), expected.code) << tested.name;
      EXPECT_EQ(textField(reply, "message"), expected.message) << tested.name;
      EXPECT_EQ(textField(reply, "remediation"), expected.remediation) << tested.name;
      EXPECT_EQ(textField(reply, "requestedRootPath"), expected.requestedRootPath) << tested.name;
      EXPECT_EQ(textField(reply, "candidateRootPath"), expected.candidateRootPath) << tested.name;
      // Compared both ways: a duration that turns up where none is expected fails too.
      EXPECT_EQ(reply.contains("operationDurationMilliseconds"), expected.timed) << tested.name;
      // A refusal may leave `volumes` out or send it empty, but it must not describe a volume.
      EXPECT_EQ(reply.value("volumes", Json::array()), Json::array()) << tested.name;
    }
  }

  EndToEndPlace place;
  // -1 means not started; the destructor relies on it.
  pid_t service = -1;
};

TEST_F(QuorrelServiceCommandsTest, RefusalsCarryTheirCodeSentenceAndRoots) {
  start();
  const std::string scanned = path("scanned");
  const std::string other = path("other");
  const std::string notFound = "No existing directory or active Quorrel scan has that exact root path.";
  const std::string discoverRoots =
      "Use `quorrel volumes --json` or `quorrel scans --json` to discover known exact roots.";
  const std::string noLiveWatch = "No live watch exists for that exact volume root.";
  const std::string diagnostics =
      "Enable Settings > Advanced > Developer Diagnostics > Enable debug diagnostics, then retry.";
  // Takes the request by value and returns the changed copy, so a row can build its request in
  // place without touching another row's.
  const auto with = [](QuorrelCLIRequest built, auto set) {
    set(built);
    return built;
  };
  std::vector<RefusalCase> cases;
  // These five share one refusal when the root is absent. The braces name only a code and a
  // message, so a remediation or an echoed root in the reply would fail.
  for (const char* command : {"scan.start", "scan.abort", "watch.start", "watch.stop", "viewer.open"}) {
    cases.push_back({command, rawRequest(command), {"missing_root", "rootPath is required"}});
  }
  // Similar rows differ in what exists. "other" is a real folder without a watch and gets
  // watch_unavailable, while "scanned-old" does not exist and gets scan_root_not_found, even
  // though its name begins with that of a real scan. The echoed root is not uniform: `scan start`
  // on "missing/" echoes "missing", but `rescan --root` echoes "scanned//" as it was typed.
  const std::vector<RefusalCase> more = {
      {"a missing root",
       std::vector<std::string>{"scan", "start", path("missing/")},
       {"scan_root_not_found", notFound, discoverRoots, path("missing")}},
      {"a file as root",
       std::vector<std::string>{"watch", "start", path("scanned/sub/file.txt")},
       {"scan_root_not_directory", "The requested scan root is not a directory.", {}, path("scanned/sub/file.txt")}},
      {"status diagnostics while off",
       std::vector<std::string>{"status", "--diagnostics"},
       {"diagnostics_disabled", "Performance diagnostics are disabled in Quorrel Settings.", diagnostics}},
      {"viewer diagnostics while off, before the root",
       rawRequest("viewer.diagnostics"),
       {"diagnostics_disabled", "Viewer diagnostics are disabled in Quorrel Settings.", diagnostics}},
      {"abort a complete scan",
       std::vector<std::string>{"scan", "abort", scanned + "/"},
       {"scan_unavailable",
        "No abortable initial scan exists for that exact volume root.",
        {},
        scanned,
        scanned,
        true}},
      {"abort the parent of a scan root",
       std::vector<std::string>{"scan", "abort", path("")},
       {"scan_unavailable",
        "No active scan exists for that exact scan root.",
        {},
        place.place.path(),
        place.place.path(),
        true}},
      {"stop a watch that has no runtime",
       std::vector<std::string>{"watch", "stop", other},
       {"watch_unavailable", noLiveWatch, {}, other, other}},
      {"stop the watch of a sibling",
       std::vector<std::string>{"watch", "stop", scanned + "-old"},
       {"scan_root_not_found", notFound, discoverRoots, scanned + "-old"}},
      {"a capitalised rate",
       with(rawRequest("settings.refresh-rate.set"), [](auto& r) { r.refreshRate = "Fast"; }),
       {"invalid_refresh_rate", "refreshRate must be one of: fast, medium, standard, relaxed, slow"}},
      {"an empty rate",
       with(rawRequest("settings.refresh-rate.set"), [](auto& r) { r.refreshRate = ""; }),
       {"invalid_refresh_rate", "refreshRate must be one of: fast, medium, standard, relaxed, slow"}},
      {"a capitalised safe-mode value",
       with(rawRequest("settings.safe-mode.set"), [](auto& r) { r.safeModeOperation = "Enable"; }),
       {"invalid_safe_mode_value", "safeModeOperation must be enable or disable"}},
      {"an unknown operation",
       with(rawRequest("settings.safe-mode.check"), [](auto& r) { r.safeModeOperation = "rm"; }),
       {"invalid_safe_mode_operation",
        "operation must be reveal, move-to-trash, delete, compress, or restore-from-trash"}},
      {"rescan without a path", rawRequest("rescan"), {"missing_rescan_path", "rescanPath is required for rescan"}},
      {"rescan of an empty path",
       with(rawRequest("rescan"), [](auto& r) { r.rescanPath = ""; }),
       {"missing_rescan_path", "rescanPath is required for rescan"}},
      {"rescan outside every scan",
       std::vector<std::string>{"rescan", other + "/x"},
       {"rescan_scan_not_found", "No active Quorrel scan contains that path.",
        "Use `quorrel volumes --json` to discover the exact roots Quorrel holds a scan of: those with a `scanState`.", other + "/x"}},
      {"rescan outside the named root",
       std::vector<std::string>{"rescan", other + "//x", "--root", scanned + "//"},
       {"rejected_outside_root", other + "//x is not inside that scan root.",
        "Use `quorrel volumes --json` to find the exact root that contains this path.", scanned + "//"}},
  };
  cases.insert(cases.end(), more.begin(), more.end());
  expectRefusals(cases);

  // Read-Only Mode is switched on after the table has run, because it stays on in the service and
  // would be in force for those rows too. "delete" is a known operation, so the refusal comes from
  // the mode, unlike "rm" above.
  ASSERT_EQ(ask(std::vector<std::string>{"safe-mode", "enable"}).value("code", ""), "safe_mode_on");
  expectRefusals({{"delete in Read-Only Mode",
                   with(rawRequest("settings.safe-mode.check"), [](auto& r) { r.safeModeOperation = "delete"; }),
                   {"safe_mode_enabled", "Read-Only Mode rejects this filesystem operation.",
                    "Turn off Read-Only Mode in Quorrel Settings > Safety, then retry the filesystem action."}}});
}

// A script follows the remediation it is given: the command it names lists the root of a scan
// that has finished, which is what a query or a re-scan can use.
TEST_F(QuorrelServiceCommandsTest, TheDiscoveryARefusalNamesListsTheFinishedScan) {
  start();
  const std::string scanned = path("scanned");
  // "scanned/sub" lies inside a scan but is not its root, so the query is refused. An empty
  // InvestigationQuery has to be set, or the refusal would be missing_query, which names no
  // command to follow.
  QuorrelCLIRequest query = rawRequest("query.execute", path("scanned/sub"));
  query.investigationQuery = InvestigationQuery{};
  // These give three different refusals: no scan with that root, no scan that contains the path,
  // and a path outside the named root.
  const std::vector<Ask> refused{query, std::vector<std::string>{"rescan", path("other/x")},
                                 std::vector<std::string>{"rescan", path("other/x"), "--root", scanned}};
  for (const Ask& question : refused) {
    const Json reply = ask(question);
    // The query refusal carries its advice in the message and has no remediation, so the message
    // is the fallback.
    const std::string advice = textField(reply, "remediation").value_or(textField(reply, "message").value_or(""));
    const auto open = advice.find("`quorrel ");
    ASSERT_NE(open, std::string::npos) << advice;
    // The opening backtick, "quorrel" and a space make nine characters. From "`quorrel volumes
    // --json`" the closing backtick is at open + 23, so 14 characters remain: "volumes --json".
    const std::string named = advice.substr(open + 9, advice.find('`', open + 1) - open - 9);
    std::vector<std::string> words;
    for (const auto word : std::views::split(named, ' ')) {
      // ask() adds "--json" itself, so it is dropped here to avoid passing it twice.
      if (std::string_view(word.begin(), word.end()) != "--json") words.emplace_back(word.begin(), word.end());
    }
    const Json listing = ask(words);
    // The advice may name `scans` or `volumes`, which put their entries under different keys.
    const Json roots = listing.contains("scans") ? listing["scans"] : listing.value("volumes", Json::array());
    // Being listed is not enough: the entry must also show a complete scan, since a volume can be
    // listed without a `scanState`.
    EXPECT_TRUE(std::ranges::any_of(roots, [&](const Json& root) {
      return root.value("rootPath", "") == scanned && root.value("scanState", "") == "complete";
    })) << "`quorrel " << named << "` does not list " << scanned;
  }
}

TEST_F(QuorrelServiceCommandsTest, ReportsAndActionsAnswerForTheExactRoot) {
  start();
  const std::string scanned = path("scanned");
  // One and two trailing slashes must both find the scan, and the reply must give the root without
  // them.
  for (const std::string& spelling : {scanned + "/", scanned + "//"}) {
    const Json status = ask(std::vector<std::string>{"status", "--root", spelling});
    ASSERT_EQ(status.value("volumes", Json::array()).size(), 1u) << spelling;
    EXPECT_EQ(status["volumes"][0].value("rootPath", ""), scanned) << spelling << " names the same root";
  }

  const Json scans = ask(rawRequest("scans.list"));
  // The default is null, which differs from an empty array, so `volumes` must be present and
  // empty; the entries are under `scans`.
  EXPECT_EQ(scans.value("volumes", Json()), Json::array());
  ASSERT_TRUE(scans.contains("scans"));

  // A folder inside a finished scan can be started as a root of its own, so the service then holds
  // two scans.
  const Json started = ask(std::vector<std::string>{"scan", "start", path("scanned/sub")});
  EXPECT_EQ(started.value("code", ""), "accepted");
  ASSERT_EQ(started.value("volumes", Json::array()).size(), 1u);
  // Defaulting to true makes a missing field fail, so the service has to state both values.
  EXPECT_EQ(started["volumes"][0].value("hasViewer", true), false) << "no window here";
  EXPECT_EQ(started["volumes"][0].value("isWatching", true), false) << "no Watch unless asked";

  EXPECT_EQ(ask(std::vector<std::string>{"watch", "start", scanned}).value("code", ""), "accepted");
  const Json watched = ask(rawRequest("watch.performance"));
  // Two scans are held by now but just one is watched, and only that one may be reported.
  ASSERT_EQ(watched.value("volumes", Json::array()).size(), 1u);
  EXPECT_EQ(watched["volumes"][0].value("rootPath", ""), scanned);
  EXPECT_EQ(ask(rawRequest("watch.performance", path("other")))["volumes"].size(), 1u) << "its root is ignored";

  // Starting the watch reconciles what changed unwatched by a full recovery, which covers a rescan
  // asked while it runs (on a loaded machine it may still run here).
  Json rescan;
  ASSERT_TRUE(eventually([&] {
    // Each try sends the rescan again and keeps its reply outside the lambda, so the checks below
    // read the answer that ended the wait.
    rescan = ask(std::vector<std::string>{"rescan", scanned});
    return rescan.value("code", "") != "covered_by_in_flight_rescan";
  })) << "the volume becomes idle";
  EXPECT_EQ(rescan.value("ok", false), true) << rescan.dump();
  // Naming the scan root itself leaves nothing narrower to re-scan, so the request becomes a full
  // one. It still counts as a success and so carries no remediation.
  EXPECT_EQ(rescan.value("code", ""), "escalated_to_full_rescan");
  EXPECT_EQ(rescan.value("message", ""), scanned + " is the scan root, so a full re-scan was started.");
  EXPECT_FALSE(rescan.contains("remediation"));
}

TEST_F(QuorrelServiceCommandsTest, ViewerDiagnosticsCheckTheRequestBeforeSayingThereAreNoWindows) {
  // Diagnostics must be on, because while they are off the command is refused before its root or
  // options are looked at. The value is wrapped in its type, {"bool": true}, as the settings file
  // stores it.
  start({}, {{"quorrel.debug.diagnosticsEnabled", {{"bool", true}}}});
  const std::string scanned = path("scanned");
  // The root is always valid here, so a refusal can only come from the three options. An empty
  // optional leaves its field out of the request.
  const auto diagnosticsOf = [&](std::optional<std::string> kind, std::optional<bool> close,
                                 std::optional<double> timeout) {
    QuorrelCLIRequest built = rawRequest("viewer.diagnostics", scanned);
    built.viewerVisualization = std::move(kind);
    built.closeViewer = close;
    built.viewerTimeoutSeconds = timeout;
    return built;
  };
  const std::string timeoutRange = "viewerTimeoutSeconds must be from 0.1 through 120";
  // The time-out row asks to close and names no visualization, which shows that a time-out belongs
  // to selecting a view and not to closing one.
  std::vector<RefusalCase> cases = {
      {"no root", rawRequest("viewer.diagnostics"), {"missing_root", "rootPath is required for viewer.diagnostics"}},
      {"capitalised kind",
       diagnosticsOf("Treemap", {}, {}),
       {"invalid_visualization",
        "viewerVisualization must be treemap, sunburst, leaderboard, columns, heatmap, or growth"}},
      {"close and select",
       diagnosticsOf("treemap", true, {}),
       {"invalid_viewer_diagnostics_options", "closeViewer and viewerVisualization are mutually exclusive"}},
      {"time-out with close alone",
       diagnosticsOf({}, true, 5),
       {"invalid_viewer_diagnostics_options", "viewerTimeoutSeconds requires viewerVisualization"}},
  };
  // The first two values lie just outside the range of 0.1 to 120. Zero checks that a time-out
  // which is set but zero is refused and not treated as absent.
  for (const double timeout : {0.09, 120.5, 0.0}) {
    cases.push_back({"time-out " + std::to_string(timeout),
                     diagnosticsOf("treemap", {}, timeout),
                     {"invalid_viewer_timeout", timeoutRange}});
  }
  expectRefusals(cases);
  // This request is valid: closeViewer set to false does not clash with a visualization, and 120
  // is still within range. Only then does the service answer that the command is unavailable,
  // having no windows.
  EXPECT_EQ(ask(diagnosticsOf("treemap", false, 120)).value("code", ""), "command_unavailable");

  const Json status = ask(std::vector<std::string>{"status", "--root", scanned, "--diagnostics"});
  EXPECT_EQ(status.value("code", ""), "ok");
  // The same `status --diagnostics` is refused while the setting is off.
  EXPECT_TRUE(status["volumes"][0].contains("performanceDiagnostics"));
}

TEST_F(QuorrelServiceCommandsTest, AnalysisCommandsRefuseWhatTheyCannotAnswer) {
  start();
  const std::string scanned = path("scanned");
  const auto with = [](QuorrelCLIRequest built, auto set) {
    set(built);
    return built;
  };
  // Fills in a default query and lets `set` change it, so a row shows only what makes its request
  // wrong. With no query at all, the refusal would be missing_query.
  const auto query = [&](std::optional<std::string> root, auto set) {
    QuorrelCLIRequest built = rawRequest("query.execute", std::move(root));
    built.investigationQuery = InvestigationQuery{};
    set(*built.investigationQuery);
    return built;
  };
  // For rows where the root is at fault: the query keeps its defaults.
  const auto keep = [](auto&) {};
  const std::string analyticsLimit = "analyticsLimit must be an integer from 1 through 100";
  const std::string scanNotFound =
      "No active Quorrel scan has that exact root path. Use `quorrel volumes --json` to discover the roots Quorrel "
      "holds a scan of: those with a `scanState`.";
  const std::string invalidCursor = "cursor is not a valid duplicate-results continuation token";
  const std::string foreign = "That duplicate-analysis option is not valid for this command.";
  // An empty root counts as given, so it gets query_scan_not_found and not missing_root.
  // "scanned/sub" gets the same answer because a query needs the exact root of a scan. To look at
  // a subfolder, a query names the scan's root and sets a scope; a scope that is missing from the
  // scan and one that lies outside it are told apart.
  std::vector<RefusalCase> cases = {
      {"status with a limit", with(rawRequest("analytics.status"), [](auto& r) { r.analyticsLimit = 5; }),
       {"invalid_analytics_options", "analyticsState and analyticsLimit are only valid for analytics.inspect"}},
      {"query without a root", query(std::nullopt, keep), {"missing_root", "rootPath is required for query.execute"}},
      {"query without a query", rawRequest("query.execute", scanned),
       {"missing_query", "investigationQuery is required for query.execute"}},
      {"10001 results", query(scanned, [](auto& q) { q.maximumResults = 10'001; }),
       {"invalid_query", "The investigation query is invalid for the local CLI."}},
      {"an empty root", query("", keep), {"query_scan_not_found", scanNotFound}},
      {"a folder inside a scan", query(path("scanned/sub"), keep), {"query_scan_not_found", scanNotFound}},
      {"a missing scope",
       query(scanned, [&](auto& q) { q.scope = {InvestigationScope::CurrentSubtree{path("scanned/gone")}}; }),
       {"query_scope_not_found", "The requested scope path is not present in the snapshot."}},
      {"a scope outside",
       query(scanned, [&](auto& q) { q.scope = {InvestigationScope::CurrentSubtree{path("other")}}; }),
       {"query_scope_outside_snapshot", "The requested scope is outside the supplied snapshot root."}},
      {"a cursor for another command",
       with(rawRequest("volumes.list"), [](auto& r) { r.duplicateCursor = "g:0"; }),
       {"invalid_duplicate_options", "Duplicate-analysis options are only valid for duplicates commands."}},
      {"status with a limit",
       with(rawRequest("duplicates.status", scanned), [](auto& r) { r.duplicateLimit = 5; }),
       {"invalid_duplicate_options", foreign}},
      {"a negative minimum",
       with(rawRequest("duplicates.start", scanned), [](auto& r) { r.duplicateMinimumLogicalBytes = -1; }),
       {"invalid_duplicate_minimum_size", "minimum size must be zero or greater"}},
      {"no job", std::vector<std::string>{"duplicates", "status", "--root", scanned},
       {"duplicate_not_found", "No duplicate-analysis job exists for that exact root.",
        "Start one with `quorrel duplicates start --root ROOT --json`."}},
      {"a root that is no scan", rawRequest("duplicates.start", path("other")),
       {"duplicate_scan_not_found", "No active Quorrel scan has that exact root path.",
        "Use Quorrel to scan this exact volume or directory, then retry."}},
  };
  // 0 and 101 are the nearest values outside 1 to 100, and -1 covers negative input.
  for (const std::int64_t limit : {0, -1, 101}) {
    cases.push_back({"inspect " + std::to_string(limit),
                     with(rawRequest("analytics.inspect"), [limit](auto& r) { r.analyticsLimit = limit; }),
                     {"invalid_analytics_limit", analyticsLimit}});
  }
  for (const std::int64_t limit : {0, 501}) {
    cases.push_back({"page of " + std::to_string(limit),
                     with(rawRequest("duplicates.results", scanned),
                          [limit](auto& r) {
                            r.duplicateLimit = limit;
                            // The cursor is invalid as well. Since invalid_duplicate_limit is
                            // expected, the limit has to be checked before the cursor.
                            r.duplicateCursor = "x";
                          }),
                     {"invalid_duplicate_limit", "limit must be between 1 and 500"}});
  }
  // These break the form in different ways: nothing after the prefix, a negative number, letters,
  // another prefix, no prefix, and a number too large for 64 bits. The last one must be refused
  // and not wrap round to some valid position.
  for (const char* cursor : {"g:", "g:-1", "g:x", "x:1", "5", "g:99999999999999999999"}) {
    cases.push_back({cursor, with(rawRequest("duplicates.results", scanned), [cursor](auto& r) { r.duplicateCursor = cursor; }),
                     {"invalid_duplicate_cursor", invalidCursor}});
  }
  expectRefusals(cases);
}

TEST_F(QuorrelServiceCommandsTest, AnalysisCommandsAnswerFromTheLiveTree) {
  start();
  const std::string scanned = path("scanned");
  const Json status = ask(std::vector<std::string>{"analytics", "status"});
  EXPECT_EQ(status.value("code", ""), "analytics_status");
  EXPECT_FALSE(status.contains("refreshRate"));
  EXPECT_EQ(status["analytics"].value("environment", ""), "unconfigured");
  EXPECT_EQ(status["analytics"].value("configurationState", ""), "notConfigured");

  const Json exported = ask(std::vector<std::string>{"diagnostics", "export"});
  EXPECT_EQ(exported.value("code", ""), "diagnostics_export");
  // dump() does not escape slashes, so the scanned path would be found wherever it stood in the
  // reply.
  EXPECT_EQ(exported.dump().find(scanned), std::string::npos) << "no path leaves in an export";
  EXPECT_EQ(ask(rawRequest("updates.status")).value("code", ""), "updates_status");

  // The root is given with a trailing slash, and the result must name it without one.
  QuorrelCLIRequest sized = rawRequest("query.execute", scanned + "/");
  sized.investigationQuery = InvestigationQuery{};
  const Json found = ask(sized);
  EXPECT_EQ(found.value("code", ""), "query_ok") << found.dump();
  EXPECT_EQ(found["investigationQueryResult"].value("rootPath", ""), scanned);

  QuorrelCLIRequest startDuplicates = rawRequest("duplicates.start", scanned + "/");
  // Zero is the smallest minimum accepted; the table of refusals above has -1 turned down.
  startDuplicates.duplicateMinimumLogicalBytes = 0;
  EXPECT_EQ(ask(startDuplicates).value("code", ""), "duplicate_started");
  // `duplicates.start` answers before the analysis is done, so the results are read only once the
  // state is "completed".
  ASSERT_TRUE(eventually([&] {
    return ask(rawRequest("duplicates.status", scanned))["duplicateAnalysis"].value("state", "") == "completed";
  }));
  const Json page = ask(rawRequest("duplicates.results", scanned));
  EXPECT_EQ(page.value("code", ""), "duplicate_results");
  // A null default makes a missing `groups` fail; the list must be there and be empty.
  EXPECT_EQ(page["duplicateAnalysis"].value("groups", Json()), Json::array()) << "one file has no copy";
  // Cancelling a finished job is answered with a code of its own, not as a missing job.
  EXPECT_EQ(ask(rawRequest("duplicates.cancel", scanned + "/")).value("code", ""), "duplicate_already_terminal");
}

TEST_F(QuorrelServiceCommandsTest, ARecoveryLaunchHasNoAnalyticsButChecksOptionsFirst) {
  // start() also waits for the first scan here, so a recovery launch must still scan.
  start({"--recovery"});
  std::vector<RefusalCase> cases;
  for (const char* command : {"analytics.status", "analytics.inspect", "analytics.enable", "analytics.disable",
                              "analytics.clear-local-history"}) {
    cases.push_back({command, rawRequest(command), {"analytics_unavailable", "analytics service is unavailable"}});
  }
  // Without the limit this command gets analytics_unavailable, as in the loop above. With it the
  // options error must win, so options are checked before the service looks for its analytics.
  QuorrelCLIRequest limited = rawRequest("analytics.status");
  limited.analyticsLimit = 5;
  cases.push_back({"a limit where none is taken", limited,
                   {"invalid_analytics_options", "analyticsState and analyticsLimit are only valid for analytics.inspect"}});
  expectRefusals(cases);
  const Json exported = ask(rawRequest("diagnostics.export"));
  EXPECT_EQ(exported.value("code", ""), "diagnostics_export");
  // The export still succeeds and simply leaves out the analytics section.
  EXPECT_FALSE(exported["diagnosticsExport"].contains("analytics"));
}

// A script killed while its command runs: the service drops the reply and serves the next one.
TEST_F(QuorrelServiceCommandsTest, AClientThatLeavesMidCommandLeavesTheServiceServing) {
  start();
  // The descriptor file gives the port to connect to and the authorization value from which the
  // proof is made.
  const Json descriptor = Json::parse(textOfFile(place.descriptor()), nullptr, false);
  const auto port = descriptor.value("port", std::uint16_t{0});
  // The request is put together by hand because ServiceClient waits for the reply, and this client
  // must leave before it comes.
  QuorrelCLIRequest abort = rawRequest("scan.abort", path("scanned"));
  abort.nonce = QuorrelCLIExchangeProof::newNonce();
  // The proof is computed from the authorization value, the port and the nonce, so the nonce has
  // to be set first and the port must be the one connected to.
  abort.authorization =
      QuorrelCLIExchangeProof::requestProof(descriptor.value("authorization", ""), port, *abort.nonce);
  // toJson() runs after the nonce and the proof are set, so both are in the text; the newline ends
  // the request.
  const std::string line = jsonText(abort.toJson()) + "\n";
  for (int client = 0; client < 20; ++client) {
    const int socket = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    // The descriptor's port is in host byte order and the socket address needs network order.
    address.sin6_port = htons(port);
    ASSERT_EQ(::connect(socket, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // MSG_NOSIGNAL turns a closed connection into a failed send; without it, SIGPIPE would end the
    // test program.
    ASSERT_EQ(::send(socket, line.data(), line.size(), MSG_NOSIGNAL), static_cast<ssize_t>(line.size()));
    // Lingering for zero seconds makes close() reset the connection at once instead of shutting it
    // down in order, so the service can meet an error when it reads or replies.
    const linger resetOnClose{1, 0};
    ::setsockopt(socket, SOL_SOCKET, SO_LINGER, &resetOnClose, sizeof resetOnClose);
    ::close(socket);
  }
  // An ordinary request must still be answered after twenty such clients, and the scan must still
  // be complete, as a finished scan cannot be aborted.
  const Json status = ask(std::vector<std::string>{"status", "--root", path("scanned")});
  EXPECT_EQ(status.value("code", ""), "ok");
  EXPECT_EQ(status["volumes"][0].value("scanState", ""), "complete");
}

TEST_F(QuorrelServiceCommandsTest, ARecoveryLaunchRefusesFileOperationsEvenAfterDisable) {
  start({"--recovery"});
  // The setting really is switched off, as the next status confirms. The refusal below therefore
  // comes from the recovery launch and not from the stored value.
  EXPECT_EQ(ask(std::vector<std::string>{"safe-mode", "disable"}).value("code", ""), "safe_mode_disabled");
  EXPECT_EQ(ask(std::vector<std::string>{"safe-mode", "status"}).value("safeModeEnabled", true), false);
  QuorrelCLIRequest check = rawRequest("settings.safe-mode.check");
  check.safeModeOperation = "delete";
  const Json refused = ask(check);
  // The code is the same as for Read-Only Mode, so a script has to read `safeModeEnabled` to tell
  // the two apart.
  EXPECT_EQ(refused.value("code", ""), "safe_mode_enabled");
  EXPECT_EQ(refused.value("safeModeEnabled", true), false) << "the reply shows the stored setting";
}

}  // namespace
}  // namespace quorrel::testing
