// QuorrelApp [FOLDER | SAVED-SCAN]... [--recovery-mode] [--menu-bar-only] [--login-item]
//
// The app. One runs per user: a later launch hands its folders and saved scans to the running app
// and exits 0 (2 when it asked for Recovery Mode, which needs a fresh start). SIGTERM and SIGINT
// quit in order, as the status menu's "Quit Quorrel" does.

#include <QApplication>
#include <QGuiApplication>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "Quorrel/AppComposition.h"
#include "Quorrel/app/AppInstanceChannel.h"
#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/app/LaunchRequest.h"
#include "Quorrel/app/RecoveryLaunch.h"
#include "Quorrel/app/UITestLaunchConfiguration.h"
#include "Quorrel/app/ui/HelpOpenFailureAlert.h"
#include "Quorrel/app/ui/MainQueueEventLoop.h"
#include "Quorrel/app/ui/QuitSignalPipe.h"
#include "Quorrel/app/ui/ToolTipDelayStyle.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/StandardUserDefaults.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "Quorrel/widgets/ui/FontDatabaseLoad.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/scanner/ParallelTreeWalk.h"
#include "platform/dispatch/ComputeExecutor.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

std::string currentWorkingDirectory() {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? std::string("/") : path.string();
}

// Either this process becomes the one app (its listening socket returned), or it hands `request`
// to the running app and the process should exit with the returned status.
struct InstanceOutcome {
  std::optional<AppInstanceChannel::Claim> claim;
  std::optional<int> exitStatus;
};

InstanceOutcome claimTheInstance(const LaunchRequest& request, bool recoveryRequested) {
  const auto directory = QuorrelCLIEndpoint::serviceDirectory();
  if (!directory) {
    std::fputs("QuorrelApp: no private folder for the instance socket; later launches cannot reach this one\n", stderr);
    return {};
  }
  auto claim = AppInstanceChannel::claim(*directory);
  if (!claim) {
    std::fprintf(stderr, "QuorrelApp: %s; later launches cannot reach this one\n", claim.error().message.c_str());
    return {};
  }
  if (!claim->runningInstance.isOpen()) {
    return {std::move(*claim), std::nullopt};
  }
  if (recoveryRequested) {
    std::fputs("QuorrelApp: Quorrel is already running; quit it before starting in Recovery Mode\n", stderr);
    return {std::nullopt, 2};
  }
  if (const auto forwarded = AppInstanceChannel::forward(claim->runningInstance, request); !forwarded) {
    std::fprintf(stderr, "QuorrelApp: %s\n", forwarded.error().message.c_str());
    return {std::nullopt, 1};
  }
  return {std::nullopt, 0};
}

// The toolkit's fonts, read in the background, its style (the tool-tip delay's, around the one the
// user chose, inside the app's own), and the app's identity on the desktop.
void configureToolkit() {
  loadFontDatabaseInBackground();
  AppStyle::install(new ToolTipDelayStyle(standardUserDefaults(), QApplication::style()->name()));
  QApplication::setQuitOnLastWindowClosed(false);
  QGuiApplication::setDesktopFileName(QStringLiteral("ca.norrick.Quorrel"));
}

// Holding Ctrl at launch asks for Recovery Mode, read once before any setting is.
bool ctrlHeldAtLaunch() {
  return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0 &&
         !UITestLaunchConfiguration::isPresentInEnvironment();
}

// Later launches hand their folders and saved scans to this one, through `claim`; none when the
// instance socket could not be had.
std::unique_ptr<AppInstanceListener> listenForLaterLaunches(std::optional<AppInstanceChannel::Claim> claim,
                                                            MainQueue& mainQueue, std::weak_ptr<AppDelegate> delegate) {
  if (!claim) {
    return nullptr;
  }
  auto listener = AppInstanceListener::start(
      std::move(*claim), Clock::system(), mainQueue,
      [delegate](LaunchRequest request) {
        if (const auto alive = delegate.lock()) {
          alive->handleLaunchRequest(request);
        }
      },
      AppInstanceListener::Options{});
  if (!listener) {
    std::fprintf(stderr, "QuorrelApp: %s; later launches cannot reach this one\n", listener.error().message.c_str());
    return nullptr;
  }
  return std::move(*listener);
}

int run(int argc, char** argv) {
  // First, so that a signal arriving during start-up is a quit request rather than a kill.
  auto quitSignals = QuitSignalPipe::install();
  const LaunchEnvironment launchEnvironment = LaunchEnvironment::current(argc, argv);
  const LaunchRequest launchRequest =
      launchRequestFromArguments(launchEnvironment.arguments, currentWorkingDirectory(), &launchPathKindOnDisk);
  const bool recoveryByRequest = isRecoveryLaunchRequested(argc, argv);
  InstanceOutcome instance = claimTheInstance(launchRequest, recoveryByRequest);
  if (instance.exitStatus) {
    return *instance.exitStatus;
  }

  // The one default registered for the whole process: the wait before a tool tip shows.
  standardUserDefaults()->registerDefaults(
      {{std::string(settings::initialToolTipDelay.key), settings::initialToolTipDelay.defaultValue}});
  QApplication application(argc, argv);
  configureToolkit();
  PreferenceSession::configureAtLaunch(recoveryByRequest || ctrlHeldAtLaunch(), standardUserDefaults());
  MainQueue& mainQueue = MainQueue::shared();
  bindMainQueueToEventLoop(mainQueue);
  showHelpOpenFailuresInAlerts(mainQueue);

  const AppComposition app(mainQueue, launchEnvironment);
  const std::unique_ptr<AppInstanceListener> laterLaunches =
      listenForLaterLaunches(std::move(instance.claim), mainQueue, app.weakDelegate());
  if (quitSignals) {
    (*quitSignals)->listen([&app] { app.delegate().requestQuit(); });
  }
  QObject::connect(&application, &QCoreApplication::aboutToQuit, [&] {
    if (laterLaunches) {
      laterLaunches->stop();
    }
    app.delegate().applicationWillTerminate();
  });

  app.delegate().applicationDidFinishLaunching(launchRequest);
  QApplication::exec();
  // Whatever posts after the loop ended finds no loop to wake.
  mainQueue.setWakeHandler(nullptr);
  // A picture still being drawn would paint with a toolkit about to go away.
  ComputeExecutor::shared().waitUntilIdle();
  return 0;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  quorrel::ParallelTreeWalk::reserveDescriptorsForWalks();  // while the process has one thread
  return quorrel::run(argc, argv);
}
