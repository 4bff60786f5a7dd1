// The real app, killed twice while it scans one folder, pauses that folder at its third launch.

#include <nlohmann/json.hpp>

#include "tests/tools/ServiceHarness.h"

namespace quorrel::testing {
namespace {

// A folder big enough that its scan is still running when the test sees its attempt on disk.
constexpr std::string_view kScannedFolder = "/usr";

// The id of the session whose open attempts include one of `rootPath`, as the state file says.
std::optional<std::string> sessionScanning(const std::string& stateFile, std::string_view rootPath) {
  const nlohmann::json state = nlohmann::json::parse(textOfFile(stateFile), nullptr, false);
  if (!state.is_object() || !state.contains("currentSession")) {
    return std::nullopt;
  }
  const nlohmann::json& session = state["currentSession"];
  for (const nlohmann::json& attempt : session.value("activeAttempts", nlohmann::json::array())) {
    if (attempt["target"].value("rootPath", "") == rootPath) {
      return session.value("id", "");
    }
  }
  return std::nullopt;
}

TEST(CrashLoopIntegration, AFolderWhoseScanEndedTwoLaunchesIsRefusedToTheCommandLine) {
  TemporaryDirectory place;
  ASSERT_EQ(mkdir((place / "run").c_str(), 0700), 0);
  std::vector<std::string> environment = privateEnvironment(place);
  environment.push_back("QT_QPA_PLATFORM=offscreen");  // protection is on: no harness variable
  const std::string stateFile = place / "home/state/Quorrel/scan-crash-guard/v1/state.json";
  const std::string log = place / "app.log";
  const int logFd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  ASSERT_GE(logFd, 0);

  std::string previousSession;
  for (int launch = 1; launch <= 2; ++launch) {
    const pid_t app = spawnProgram({QUORREL_APP_PATH, std::string(kScannedFolder)}, environment, logFd, logFd);
    ASSERT_GT(app, 0);
    ChildReaper reaper{app};
    std::optional<std::string> session;
    EXPECT_TRUE(eventually([&] {
      session = sessionScanning(stateFile, kScannedFolder);
      return session && *session != previousSession;
    })) << "launch " << launch << " left no open attempt; its log:\n"
        << textOfFile(log);
    kill(app, SIGKILL);
    waitpid(app, nullptr, 0);
    ASSERT_TRUE(session);
    previousSession = *session;
  }

  const pid_t app = spawnProgram({QUORREL_APP_PATH}, environment, logFd, logFd);
  close(logFd);
  ASSERT_GT(app, 0);
  ChildReaper reaper{app};
  ASSERT_TRUE(eventually([&] { return runTool({"health"}, environment, place).exitStatus == 0; }))
      << "the third launch never served the command line; its log:\n"
      << textOfFile(log);
  const ToolRun refused = runTool({"scan", "start", std::string(kScannedFolder)}, environment, place);
  EXPECT_NE(refused.exitStatus, 0);
  EXPECT_NE((refused.output + refused.errors).find("scan_paused_after_repeated_exit"), std::string::npos)
      << refused.output << refused.errors;
  // A window asked for is refused the same way, not reported opened (the app asks its user).
  const ToolRun noViewer = runTool({"viewer", "open", std::string(kScannedFolder)}, environment, place);
  EXPECT_NE(noViewer.exitStatus, 0);
  EXPECT_NE((noViewer.output + noViewer.errors).find("scan_paused_after_repeated_exit"), std::string::npos)
      << noViewer.output << noViewer.errors;
  kill(app, SIGTERM);
  EXPECT_EQ(exitStatusOf(app), 0);
}

}  // namespace
}  // namespace quorrel::testing
