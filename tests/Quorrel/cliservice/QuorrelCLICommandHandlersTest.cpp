/*
 * Sends CLI requests through the dispatcher and checks the code, wording, root paths and volumes
 * of the replies. A test scripts its directories, calls serve() to build the coordinator, handlers
 * and dispatcher, puts roots under watch, and then sends requests with ask(). Preferences live in
 * one process-wide session, which the fixture replaces before and after each test so that no
 * setting leaks into the next. Tests that care about timing or cancellation skip ask() and drive
 * the queue, the clock and the fake actor by hand. The last test needs none of this, because it
 * checks how viewer diagnostics options are parsed from the request alone.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/cliservice/QuorrelCLICommandDispatcher.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "tests/Quorrel/cliservice/CLIServiceTestSupport.h"
#include "tests/Quorrel/coordinator/CommandLineFixture.h"
#include "tests/Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel::testing {
namespace {

using Rejection = CLIVolumeActionRejection;
using Outcome = VolumeTargetedRescanOutcome;
using namespace std::chrono_literals;

QuorrelCLIRequest rootRequest(std::string command, std::string rootPath) {
  QuorrelCLIRequest built = request(std::move(command));
  built.rootPath = std::move(rootPath);
  return built;
}

// Without a root, the request leaves the choice of scan to the coordinator; with one, the rescan
// is aimed at that root.
QuorrelCLIRequest rescanRequest(std::string path, std::optional<std::string> rootPath = std::nullopt) {
  QuorrelCLIRequest built = request("rescan");
  built.rescanPath = std::move(path);
  built.rootPath = std::move(rootPath);
  return built;
}

// Keeps the order of the statuses, so comparing the result with a vector checks the order of the
// reply as well as its contents.
std::vector<std::string> rootPaths(const std::vector<QuorrelCLIVolumeStatus>& statuses) {
  std::vector<std::string> paths;
  for (const QuorrelCLIVolumeStatus& status : statuses) {
    paths.push_back(status.rootPath);
  }
  return paths;
}

// Compares a refusal field by field, so that a failure names the field that differs. It also
// requires an empty volume list. The checks are EXPECTs, so a table-driven test goes on to its
// remaining cases, and the name tells which case failed.
void expectRejection(const QuorrelCLIResponse& reply, const Rejection& expected, const std::string& name) {
  EXPECT_FALSE(reply.ok) << name;
  EXPECT_EQ(reply.code, expected.code) << name;
  EXPECT_EQ(reply.message, expected.message) << name;
  EXPECT_EQ(reply.remediation, expected.remediation) << name;
  EXPECT_EQ(reply.requestedRootPath, expected.requestedRootPath) << name;
  EXPECT_EQ(reply.candidateRootPath, expected.candidateRootPath) << name;
  EXPECT_TRUE(reply.volumes.empty()) << name;
}

// The handlers behind the real dispatcher, on a coordinator with fake actors and a scripted file
// system, and a preference session of the test's own.
class QuorrelCLICommandHandlersTest : public CommandLineFixture {
 protected:
  // Gives each test an empty in-memory store. The services must point at the same defaults object
  // as the session, because tests write settings through the session and expect the running code
  // to see them.
  QuorrelCLICommandHandlersTest() {
    PreferenceSession::configureAtLaunch(false, UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{}));
    services.defaults = PreferenceSession::defaults();
  }
  void TearDown() override {
    // The session outlives the fixture, so it is put back to a non-recovery launch with empty
    // defaults. Without this, a test that enabled diagnostics or launched in recovery would change
    // the tests after it.
    PreferenceSession::configureAtLaunch(false, UserDefaults::open("ca.norrick.Quorrel", UserDefaultsStorage{}));
  }

  // Must run before watch() or ask(). The order inside matters too: make() creates the coordinator
  // that the handlers are given, and the dispatcher is then given those handlers. Pass false to
  // act as an app that can't show viewer windows.
  void serve(bool viewerWindows = true) {
    make().start();
    handlers = QuorrelCLICommandHandlers::make({coordinator, viewerWindows, &clock});
    dispatcher.emplace(QuorrelCLICommandDispatcher::Dependencies{handlers, false, &QuorrelCLIFastState::current, {}});
  }

  // Waits for the reply before returning, so it can't be used while an actor holds its replies;
  // those tests call dispatch() themselves. The default token has no stop source and so never
  // cancels.
  QuorrelCLIResponse ask(const QuorrelCLIRequest& sent, std::stop_token cancelled = {}) {
    return await<QuorrelCLIResponse>(
        [&](auto reply) { dispatcher->dispatch(sent, std::move(cancelled), std::move(reply)); });
  }

  // Writes to whichever defaults the session holds at the time of the call, so a test that
  // configures the session again has to do that first.
  static void enableDiagnostics() { SettingsStore::setDebugDiagnosticsEnabled(true, *PreferenceSession::defaults()); }

  std::shared_ptr<QuorrelCLICommandHandlers> handlers;
  // Empty until serve() fills it; ask() dereferences it without a check.
  std::optional<QuorrelCLICommandDispatcher> dispatcher;
};

// The refusals that a real file system and scanner give only by chance (a slow abort, a recovery
// pass, a network mount, an actor whose Watch was already off) come with the coordinator's five fields
// unchanged.
TEST_F(QuorrelCLICommandHandlersTest, CoordinatorRefusalsReachTheReplyWithAllTheirFields) {
  using AbortOutcome = CoordinatedVolumeActor::ScanAbortOutcome;
  directory("/recovering", "/recovering");
  directory("/stuck", "/stuck");
  directory("/net", "/net", "nfs4");
  directory("/stopped", "/stopped");
  serve();
  // The actor answers that there was no Watch to turn off, which is what turns watch.stop into the
  // "already stopped" refusal.
  watch("/stopped").disableWatchAnswer = false;
  FakeVolumeActor& recovering = watch("/recovering");
  // Two facts are needed for this refusal: the actor says there is no scan to abort, and its last
  // report shows a full recovery under way. The report has to be sent before the request, since
  // the abort answer alone doesn't mention recovery.
  recovering.abortOutcome = AbortOutcome::notActive;
  report(recovering, VolumeTier::liveLocal, VolumeScanState::complete, VolumeScanActivity::fullRecovery);
  watch("/stuck").abortOutcome = AbortOutcome::timedOut;

  struct Case {
    std::string name;
    QuorrelCLIRequest sent;
    Rejection expected;
  };
  // Where a root is known, the refusal carries both the path as sent and the resolved one:
  // "/recovering/" is requested and "/recovering" is the candidate. The "/stuck-old" case guards
  // against matching roots by plain text prefix, since "/stuck" begins that string but is not its
  // parent directory.
  const std::vector<Case> cases = {
      {"recovery running", rootRequest("scan.abort", "/recovering/"),
       Rejection::scanRecoveryActive("/recovering/", "/recovering")},
      {"abort past its deadline", rootRequest("scan.abort", "/stuck"), Rejection::scanAbortTimeout("/stuck", "/stuck")},
      {"network file system", rootRequest("watch.start", "/net"), Rejection::watchUnsupported("/net", "/net")},
      {"live updates already off", rootRequest("watch.stop", "/stopped"),
       Rejection::liveUpdatesAlreadyStopped("/stopped", "/stopped")},
      {"a sibling of a scan root", rootRequest("scan.abort", "/stuck-old"), Rejection::scanRootNotFound("/stuck-old")},
      {"rescan outside every scan", rescanRequest("/elsewhere/x"),
       Rejection::rescanScanNotFound("/elsewhere/x", std::nullopt)},
  };
  for (const Case& tested : cases) {
    const QuorrelCLIResponse reply = ask(tested.sent);
    expectRejection(reply, tested.expected, tested.name);
    // Abort replies carry a duration even when refused, including the case where no root was
    // found. The watch and rescan refusals must leave it unset.
    EXPECT_EQ(reply.operationDurationMilliseconds.has_value(), tested.sent.command == "scan.abort") << tested.name;
  }
}

TEST_F(QuorrelCLICommandHandlersTest, AbortTimesTheWholeRequestOnTheMonotonicClock) {
  directory("/r", "/r");
  serve();
  FakeVolumeActor& actor = watch("/r");
  // Holding the actor's answer opens a gap between request and reply in which the clock can be
  // moved by a known amount.
  actor.holdReplies = true;
  std::optional<QuorrelCLIResponse> reply;
  dispatcher->dispatch(rootRequest("scan.abort", "/r"), {}, [&](QuorrelCLIResponse given) { reply = given; });
  // Draining first lets the request start and reach the actor. If the clock moved before that, the
  // added time could fall outside the measured span.
  queue.drain();
  // 1500 microseconds must come out as 1.5 milliseconds, so the duration keeps its fraction and is
  // not cut to whole milliseconds.
  clock.advance(1500us);
  actor.releaseHeldReplies();
  ASSERT_TRUE(queue.drainUntil([&] { return reply.has_value(); }, 20s));
  EXPECT_EQ(reply->code, "accepted");
  EXPECT_EQ(reply->operationDurationMilliseconds, 1.5);
  EXPECT_EQ(rootPaths(reply->volumes), (std::vector<std::string>{"/r"})) << "the root's status after the abort";

  const QuorrelCLIResponse refused = ask(rootRequest("scan.abort", "/nowhere"));
  EXPECT_EQ(refused.code, "scan_root_not_found");
  // The clock is manual and nobody advances it during this request, so the duration is present and
  // exactly zero.
  EXPECT_EQ(refused.operationDurationMilliseconds, 0.0) << "a refusal is timed too";
}

TEST_F(QuorrelCLICommandHandlersTest, RescanOutcomesQuoteThePathAsSentAndOnlyRefusalsSayWhatToDo) {
  struct Case {
    Outcome outcome;
    bool ok;
    std::string message;
    std::optional<std::string> remediation;
  };
  // A deliberately untidy spelling. Messages must quote it as typed, while the actor must be asked
  // about "/r/sub", the path that the scripted file system resolves it to.
  const std::string sent = "/r/./sub//";
  const std::vector<Case> cases = {
      {Outcome::started, true, "Re-scanning /r/./sub//.", std::nullopt},
      {Outcome::queuedUntilScanCompletes, true,
       "Accepted. /r/./sub// will be re-scanned when the current scan finishes.", std::nullopt},
      {Outcome::coveredByInFlightRescan, true, "/r/./sub// is already covered by a re-scan in progress.", std::nullopt},
      {Outcome::escalatedToFullRescan, true, "/r/./sub// is the scan root, so a full re-scan was started.",
       std::nullopt},
      {Outcome::rejectedExcluded, false, "/r/./sub// matches an exclusion rule, so the scan would skip it.",
       "Remove the matching rule in Quorrel Settings > Exclusions, then retry."},
      {Outcome::rejectedOutsideRoot, false, "/r/./sub// is not inside that scan root.",
       "Use `quorrel volumes --json` to find the exact root that contains this path."},
      {Outcome::rejectedUnavailable, false, "That scan is shutting down or its volume is gone.",
       "Start a scan with `quorrel scan start ROOT`, then retry."},
  };
  directory("/r", "/r");
  directory(sent, "/r/sub");
  serve();
  FakeVolumeActor& actor = watch("/r");
  // One actor serves all the cases; only its scripted answer changes between requests. The reply
  // code is the outcome's own raw value, so renaming a raw value changes what clients receive.
  for (const Case& tested : cases) {
    actor.rescanOutcome = tested.outcome;
    const QuorrelCLIResponse reply = ask(rescanRequest(sent, "/r/"));
    const std::string name(rawValue(tested.outcome));
    EXPECT_EQ(reply.code, name);
    EXPECT_EQ(reply.ok, tested.ok) << name;
    EXPECT_EQ(reply.message, tested.message) << name;
    EXPECT_EQ(reply.remediation, tested.remediation) << name;
    EXPECT_EQ(reply.requestedRootPath, "/r/") << name << ": the root as sent";
    EXPECT_EQ(reply.candidateRootPath, std::nullopt) << name;
    EXPECT_TRUE(reply.volumes.empty()) << name;
  }
  // Seven is the number of cases above, one actor call for each. A new case in the table needs
  // this count raised.
  EXPECT_EQ(actor.count("rescanSubtree /r/sub"), 7) << "the actor is asked about the resolved path";

  // An absent path and an empty one are the same mistake and get the same reply. Nothing is sent
  // on to the actor's scan in place of the missing path.
  for (const std::optional<std::string>& missing : {std::optional<std::string>(), std::optional<std::string>("")}) {
    QuorrelCLIRequest without = request("rescan");
    without.rescanPath = missing;
    const QuorrelCLIResponse reply = ask(without);
    EXPECT_EQ(reply.code, "missing_rescan_path");
    EXPECT_EQ(reply.message, "rescanPath is required for rescan");
    EXPECT_FALSE(reply.ok);
  }
}

// The path lies inside both roots, so either scan could take it. The inner one must win, and the
// zero count on the outer actor shows that the request is not sent to both.
TEST_F(QuorrelCLICommandHandlersTest, RescanWithoutARootGoesToTheDeeperOfTwoNestedScans) {
  directory("/outer", "/outer");
  directory("/outer/inner", "/outer/inner");
  directory("/outer/inner/deep", "/outer/inner/deep");
  serve();
  FakeVolumeActor& outer = watch("/outer");
  FakeVolumeActor& inner = watch("/outer/inner");
  EXPECT_EQ(ask(rescanRequest("/outer/inner/deep")).code, "started");
  EXPECT_EQ(inner.count("rescanSubtree /outer/inner/deep"), 1);
  EXPECT_EQ(outer.count("rescanSubtree /outer/inner/deep"), 0);
}

TEST_F(QuorrelCLICommandHandlersTest, ScanStartWatchesOnlyWhenAskedAndOpensTheViewerUnlessDeclined) {
  directory("/plain/", "/plain");
  directory("/live", "/live");
  serve();
  // Neither watch nor openViewer is set here, so this pins the defaults: a snapshot scan without
  // live updates, and a viewer opened for the resolved "/plain" and not the "/plain/" that was
  // sent.
  const QuorrelCLIResponse plain = ask(rootRequest("scan.start", "/plain/"));
  EXPECT_EQ(plain.code, "accepted");
  EXPECT_TRUE(plain.ok);
  EXPECT_EQ(rootPaths(plain.volumes), (std::vector<std::string>{"/plain"}));
  EXPECT_EQ(coordinator->handles().at("/plain").tier, VolumeTier::snapshot);
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/plain"}));

  QuorrelCLIRequest live = rootRequest("scan.start", "/live");
  live.watch = true;
  live.openViewer = false;
  EXPECT_EQ(ask(live).code, "accepted");
  EXPECT_EQ(coordinator->handles().at("/live").tier, VolumeTier::liveLocal);
  // Still just the first viewer: the list grows with each viewer presented, so an unchanged list
  // proves that openViewer = false was honoured.
  EXPECT_EQ(presentedViewers, (std::vector<std::string>{"/plain"}));
}

TEST_F(QuorrelCLICommandHandlersTest, ReportsListWhatTheCoordinatorKnows) {
  directory("/w", "/w");
  directory("/snap", "/snap");
  serve();
  // Gives the coordinator one root of each kind, watched "/w" and snapshot "/snap", so that the
  // reports below can be told apart by what they include.
  watch("/w");
  ASSERT_EQ(ask(rootRequest("scan.start", "/snap")).code, "accepted");

  const QuorrelCLIResponse scans = ask(request("scans.list"));
  ASSERT_TRUE(scans.scans.has_value());
  // "/snap" comes first although "/w" was started first, so the list doesn't follow the order of
  // starting. Scans arrive in their own field and volumes stays empty.
  EXPECT_EQ(rootPaths(*scans.scans), (std::vector<std::string>{"/snap", "/w"}));
  EXPECT_TRUE(scans.volumes.empty());

  const QuorrelCLIResponse watched = ask(request("watch.performance"));
  EXPECT_EQ(rootPaths(watched.volumes), (std::vector<std::string>{"/w"}));
  // Naming the snapshot root neither adds it to the report nor narrows the report to nothing.
  EXPECT_EQ(ask(rootRequest("watch.performance", "/snap")).volumes, watched.volumes) << "its root is ignored";

  // The trailing slashes don't stop the filter from finding the root, and the status shows its
  // plain form.
  EXPECT_EQ(rootPaths(ask(rootRequest("volumes.list", "/w//")).volumes), (std::vector<std::string>{"/w"}));
  const QuorrelCLIResponse unknown = ask(rootRequest("volumes.list", "/neither"));
  EXPECT_TRUE(unknown.ok) << "never refused";
  EXPECT_EQ(unknown.code, "ok");
}

TEST_F(QuorrelCLICommandHandlersTest, StatusResolvesTheRootBeforeAskingForDiagnostics) {
  directory("/w", "/w");
  serve();
  watch("/w");
  QuorrelCLIRequest diagnostics = rootRequest("status", "/missing");
  diagnostics.includeDiagnostics = true;
  // Both conditions for a refusal hold here, an unknown root and disabled diagnostics. Getting the
  // root error proves which check comes first.
  EXPECT_EQ(ask(diagnostics).code, "scan_root_not_found");
  diagnostics.rootPath = "/w";
  const QuorrelCLIResponse disabled = ask(diagnostics);
  EXPECT_EQ(disabled.code, "diagnostics_disabled");
  EXPECT_EQ(disabled.remediation,
            "Enable Settings > Advanced > Developer Diagnostics > Enable debug diagnostics, then retry.");

  enableDiagnostics();
  const QuorrelCLIResponse enabled = ask(diagnostics);
  ASSERT_EQ(rootPaths(enabled.volumes), (std::vector<std::string>{"/w"}));
  EXPECT_TRUE(enabled.volumes[0].performanceDiagnostics.has_value());
  // The setting only permits diagnostics. The request must still ask for them, or the status comes
  // without them.
  diagnostics.includeDiagnostics = false;
  EXPECT_FALSE(ask(diagnostics).volumes.at(0).performanceDiagnostics.has_value());
}

TEST_F(QuorrelCLICommandHandlersTest, ViewerDiagnosticsSampleTheRootAndRunAtMostOneViewerAction) {
  directory("/v", "/v");
  directory("/bare", "/bare");
  directory("/idle//", "/idle");
  serve();
  QuorrelCLIRequest sampled = rootRequest("viewer.diagnostics", "/v");
  EXPECT_EQ(ask(sampled).code, "diagnostics_disabled");
  enableDiagnostics();

  // The root has a viewer and the request names no action, so the reply is a plain sample with no
  // control record.
  openFakeViewer("/v");
  const QuorrelCLIResponse only = ask(sampled);
  EXPECT_EQ(only.code, "viewer_diagnostics");
  ASSERT_EQ(only.volumes.size(), 1u);
  ASSERT_TRUE(only.volumes[0].developerDiagnostics.has_value());
  EXPECT_FALSE(only.volumes[0].developerDiagnostics->control.has_value()) << "no option: no action record";

  // This root is scanned but has no viewer. Asking it to select a visualization is still a
  // successful command; the failure to find a viewer is reported in the control record's outcome,
  // next to the kind that was asked for.
  watch("/bare");
  QuorrelCLIRequest select = rootRequest("viewer.diagnostics", "/bare");
  select.viewerVisualization = "sunburst";
  const QuorrelCLIResponse absent = ask(select);
  ASSERT_EQ(absent.code, "viewer_diagnostics");
  const auto control = absent.volumes.at(0).developerDiagnostics.value().control.value();
  EXPECT_EQ(control.outcome, QuorrelCLIViewerPublicationState::absent);
  EXPECT_EQ(control.requestedKind, "sunburst");

  // "/idle" exists on disk but was never watched or scanned. Unlike the coordinator refusals, this
  // one gives the resolved path in both root fields, so the slashes that were sent don't appear.
  expectRejection(
      ask(rootRequest("viewer.diagnostics", "/idle//")),
      Rejection::make("scan_unavailable", "No active scan runtime exists for that exact root.",
                      "Open or start that exact scan, then retry the viewer diagnostic command.", "/idle", "/idle"),
      "a root without a runtime");
}

TEST_F(QuorrelCLICommandHandlersTest, WithoutWindowsTheViewerCommandsAreUnavailableAfterTheRequestChecks) {
  directory("/v", "/v");
  serve(false);
  watch("/v");
  enableDiagnostics();
  EXPECT_EQ(ask(rootRequest("viewer.open", "/v")).code, "command_unavailable");
  EXPECT_EQ(ask(rootRequest("viewer.diagnostics", "/v")).code, "command_unavailable");
  QuorrelCLIRequest misspelt = rootRequest("viewer.diagnostics", "/v");
  // Kinds are case-sensitive. The malformed option is reported even though no window could be
  // shown, so a client learns of its own mistake before it learns of the app's state.
  misspelt.viewerVisualization = "Treemap";
  EXPECT_EQ(ask(misspelt).code, "invalid_visualization");

  // Starting a scan doesn't depend on windows: it is accepted as usual and the viewer step is left
  // out.
  EXPECT_EQ(ask(rootRequest("scan.start", "/v")).code, "accepted");
  EXPECT_TRUE(presentedViewers.empty());
}

TEST_F(QuorrelCLICommandHandlersTest, RefreshRateIsStoredAndAnnouncedEvenWhenUnchanged) {
  serve();
  // An unknown stored value is read back as "standard" and doesn't make the get command fail.
  PreferenceSession::defaults()->set(settings::uiRefreshRate.key, std::string("turbo"));
  EXPECT_EQ(ask(request("settings.refresh-rate.get")).refreshRate, "standard") << "a stored garbage rate";

  // Collects notifications from here on, so the write of "turbo" above is not counted.
  PostedNotifications posted({settings::uiRefreshRate.notification});
  QuorrelCLIRequest set = request("settings.refresh-rate.set");
  // The first has the wrong case and the second is empty. Both must be refused before anything is
  // posted, as the empty list below shows.
  for (const std::string refused : {"Fast", ""}) {
    set.refreshRate = refused;
    EXPECT_EQ(ask(set).code, "invalid_refresh_rate") << refused;
  }
  EXPECT_TRUE(posted.posted.empty());
  set.refreshRate = "standard";
  const QuorrelCLIResponse first = ask(set);
  // The second request changes nothing, yet it must post again: two sets, two notifications.
  // Skipping the post when the value is equal would break this.
  const QuorrelCLIResponse again = ask(set);
  EXPECT_EQ(first.code, "updated");
  EXPECT_EQ(again.refreshRate, "standard");
  EXPECT_EQ(posted.posted.size(), 2u) << "the current rate posts again";
  EXPECT_EQ(PreferenceSession::defaults()->stringValue(settings::uiRefreshRate.key), "standard");
}

TEST_F(QuorrelCLICommandHandlersTest, AClientThatLeftGetsNoReplyAndTheNextOneIsServed) {
  directory("/r", "/r");
  serve();
  FakeVolumeActor& actor = watch("/r");
  actor.holdReplies = true;
  std::stop_source leaving;
  bool replied = false;
  dispatcher->dispatch(rootRequest("scan.abort", "/r"), leaving.get_token(),
                       [&](QuorrelCLIResponse) { replied = true; });
  // The request must be under way and waiting on the actor before the client leaves. The stop then
  // comes before the actor's answer is released, so the answer arrives for someone who is gone.
  queue.drain();
  leaving.request_stop();
  actor.releaseHeldReplies();
  queue.drain();
  EXPECT_FALSE(replied);
  // The abandoned request must not block the dispatcher, so a new request without a stop still
  // gets its reply.
  EXPECT_EQ(ask(request("settings.safe-mode.get")).code, "safe_mode_status");
}

class QuorrelCLICommandHandlersRecoveryTest : public QuorrelCLICommandHandlersTest {
 protected:
  // Destroyed after TearDown() has switched the session to other defaults, so the folder outlasts
  // its use as the session's store.
  SettingsFolder folder;
};

// A Recovery launch holds Read-Only Mode on whatever the stored setting says, and every reply
// still shows the stored setting.
TEST_F(QuorrelCLICommandHandlersRecoveryTest, RecoveryKeepsFileOperationsRefusedAfterDisable) {
  // The base constructor has already configured an ordinary launch, so the session is configured
  // again in recovery. services.defaults has to be pointed at the new store before serve(), or the
  // services would keep the earlier one.
  PreferenceSession::configureAtLaunch(true, folder.open());
  services.defaults = PreferenceSession::defaults();
  serve();
  QuorrelCLIRequest set = request("settings.safe-mode.set");
  set.safeModeOperation = "disable";
  // The disable request succeeds and is stored. What recovery overrides is the effect on file
  // operations, checked below.
  EXPECT_EQ(ask(set).code, "safe_mode_disabled");
  EXPECT_EQ(ask(request("settings.safe-mode.get")).safeModeEnabled, false);

  QuorrelCLIRequest check = request("settings.safe-mode.check");
  check.safeModeOperation = "delete";
  const QuorrelCLIResponse refused = ask(check);
  EXPECT_EQ(refused.code, "safe_mode_enabled");
  EXPECT_EQ(refused.message, "Read-Only Mode rejects this filesystem operation.");
  EXPECT_EQ(refused.remediation,
            "Turn off Read-Only Mode in Quorrel Settings > Safety, then retry the filesystem action.");
  // The refusal's code says the mode is on while this field says false: the code follows the mode
  // in force, the field the stored setting.
  EXPECT_EQ(refused.safeModeEnabled, false);
  // Revealing a file is allowed even while deletion is refused.
  check.safeModeOperation = "reveal";
  EXPECT_EQ(ask(check).code, "action_allowed");

  // Operations are matched with exact case, so the capitalised word is refused and the stored
  // setting stays as it was until the next request.
  set.safeModeOperation = "Enable";
  EXPECT_EQ(ask(set).code, "invalid_safe_mode_value");
  set.safeModeOperation = "enable";
  EXPECT_EQ(ask(set).code, "safe_mode_on");
  EXPECT_EQ(ask(request("settings.safe-mode.get")).safeModeEnabled, true);
}

TEST(CLIViewerDiagnosticParametersTest, ChecksInOrderAndRoundsTheTimeOutUp) {
  struct Case {
    std::string name;
    std::optional<std::string> visualization;
    std::optional<bool> closeViewer;
    std::optional<double> timeout;
    std::string expected;  // a code, or the time-out in milliseconds
  };
  const double nan = std::nan("");
  // The accepted time-out runs from 0.1 to 120 seconds inclusive, and 30000 ms applies when none
  // is sent. Fractions round up: 1.0004 s is 1000.4 ms and becomes 1001. Rounding can't rescue a
  // value that is too short: 0.09 s is 90 ms and is refused. NaN compares false with everything,
  // so a range check must be written to reject it. A time-out needs a kind to wait for, and
  // closing excludes selecting, though closeViewer = false beside a kind is fine.
  const std::vector<Case> cases = {
      {"no option", {}, {}, {}, "30000"},
      {"shortest", "treemap", {}, 0.1, "100"},
      {"longest", "treemap", {}, 120, "120000"},
      {"rounded up", "growth", false, 1.0004, "1001"},
      {"capitalised kind", "Treemap", {}, {}, "invalid_visualization"},
      {"close and select", "columns", true, {}, "invalid_viewer_diagnostics_options"},
      {"just too short", "treemap", {}, 0.09, "invalid_viewer_timeout"},
      {"far too short", "treemap", {}, 0.0001, "invalid_viewer_timeout"},
      {"zero", "treemap", {}, 0, "invalid_viewer_timeout"},
      {"too long", "treemap", {}, 120.5, "invalid_viewer_timeout"},
      {"not a number", "treemap", {}, nan, "invalid_viewer_timeout"},
      {"time-out without a kind", {}, true, 5, "invalid_viewer_diagnostics_options"},
      {"close alone", {}, true, {}, "30000"},
  };
  for (const Case& tested : cases) {
    QuorrelCLIRequest sent = rootRequest("viewer.diagnostics", "/r");
    sent.viewerVisualization = tested.visualization;
    sent.closeViewer = tested.closeViewer;
    sent.viewerTimeoutSeconds = tested.timeout;
    const auto made = CLIViewerDiagnosticParameters::make(sent);
    // Folds both results into one string, so a single column can expect either a time-out or an
    // error code.
    EXPECT_EQ(made ? std::to_string(made->timeout.count()) : made.error().code, tested.expected) << tested.name;
  }
  EXPECT_EQ(CLIViewerDiagnosticParameters::make(request("viewer.diagnostics")).error(),
            (CLIViewerDiagnosticRequestError{"missing_root", "rootPath is required for viewer.diagnostics"}));
}

}  // namespace
}  // namespace quorrel::testing
