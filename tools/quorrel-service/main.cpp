// Runs the app's local CLI service without the app's windows, with the real app coordinator
// scanning one folder, so that the `quorrel` tool can be tried end to end:
//
//   quorrel-service [--recovery] FOLDER
//
// The commands are answered as the app answers them, less what needs a window: "viewer.open" and
// "viewer.diagnostics" are refused as not served here. With --recovery it runs as a Recovery
// launch: settings in a fresh recovery store, Read-Only Mode held on, no analytics. SIGINT or SIGTERM
// removes the endpoint descriptor, gives the owner lock up and shuts the scan down (a second
// signal ends the process at once). Exit status 0 after a signal, 1 when the folder cannot be
// opened or no safe service folder can be named or made, 2 on a usage error.

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/StandardUserDefaults.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/scanner/ParallelTreeWalk.h"
#include "platform/dispatch/MainQueue.h"
#include "tools/quorrel-service/HeadlessService.h"

namespace quorrel {
namespace {

constexpr const char* kUsage = "usage: quorrel-service [--recovery] FOLDER\n";

// How often the signal thread looks up from its wait to see whether it should end.
constexpr timespec kSignalWaitSlice{0, 200'000'000};

sigset_t stopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

int run(int argc, char** argv) {
  const bool recovery = argc == 3 && std::string_view(argv[1]) == "--recovery";
  if (argc != 2 + (recovery ? 1 : 0) || std::string_view(argv[argc - 1]).starts_with("-")) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  // Blocked before any thread starts, so that every thread inherits the mask and only the signal
  // thread below takes them.
  const sigset_t signals = stopSignals();
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  PreferenceSession::configureAtLaunch(recovery, standardUserDefaults());

  const auto serviceDirectory = QuorrelCLIEndpoint::serviceDirectory();
  if (!serviceDirectory) {
    std::fputs("quorrel-service: neither XDG_RUNTIME_DIR nor a data folder names a place for the endpoint\n", stderr);
    return 1;
  }
  MainQueue& mainQueue = MainQueue::shared();
  HeadlessService service(mainQueue, *serviceDirectory, recovery);
  std::optional<int> exitStatus;
  bool stopping = false;
  const auto finish = [&](int status) {
    if (std::exchange(stopping, true)) {
      return;
    }
    service.shutDown([&exitStatus, status] { exitStatus = status; });
  };

  std::jthread signalThread([&](std::stop_token stop) {
    bool signalled = false;
    while (!stop.stop_requested()) {
      if (sigtimedwait(&signals, nullptr, &kSignalWaitSlice) < 0) {
        continue;
      }
      if (signalled) {
        std::_Exit(1);
      }
      signalled = true;
      mainQueue.post([&finish] { finish(0); });
    }
  });

  const std::string folder = argv[argc - 1];
  service.start(folder, [&finish, folder](std::optional<std::string> failure) {
    if (failure) {
      std::fprintf(stderr, "quorrel-service: %s\n", failure->c_str());
      finish(1);
      return;
    }
    std::fprintf(stderr, "quorrel-service: scanning %s; try `quorrel health`\n", folder.c_str());
  });
  while (!exitStatus) {
    mainQueue.drainUntil([&exitStatus] { return exitStatus.has_value(); }, std::chrono::hours(1));
  }
  PreferenceSession::discardRecoveryPreferences();
  return *exitStatus;
}

}  // namespace
}  // namespace quorrel

int main(int argc, char** argv) {
  quorrel::ParallelTreeWalk::reserveDescriptorsForWalks();  // while the process has one thread
  return quorrel::run(argc, argv);
}
