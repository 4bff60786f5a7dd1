#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/cliservice/CLIServiceOwnership.h"
#include "Quorrel/cliservice/QuorrelCLIActivityRecording.h"
#include "Quorrel/cliservice/QuorrelCLICommandDispatcher.h"
#include "Quorrel/cliservice/QuorrelCLICommandHandling.h"
#include "Quorrel/cliservice/QuorrelCLIConnectionProcessor.h"
#include "Quorrel/cliservice/QuorrelCLIFastState.h"
#include "Quorrel/cliservice/QuorrelCLIListener.h"
#include "Quorrel/cliservice/QuorrelCLIServiceEvents.h"
#include "Quorrel/cliservice/QuorrelCLIServiceRegistrar.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/SerialQueue.h"

namespace quorrel {

// The app's local CLI service: the one place the command-line tool reaches the running app. It
// owns the loopback listener and the registrar that makes this instance the single owner, and
// routes each authorised request to the command dispatcher on the main queue, stamping the
// instance on the reply and counting the command's use. Lives on the main queue; nothing it
// does there waits on the disk or the network.
class QuorrelCLIService final : public QuorrelCLIServiceRegistrarDelegate,
                                public std::enable_shared_from_this<QuorrelCLIService> {
 public:
  struct Dependencies {
    // Carry out the commands: the app coordinator and what lies behind it.
    std::shared_ptr<QuorrelCLICommandHandling> handlers;
    // Whether the app started analytics (the analytics commands need it).
    bool analyticsAvailable = false;
    // Receives the tool's usage; absent when analytics was not started.
    std::shared_ptr<QuorrelCLIActivityRecording> analyticsActivity;
    QuorrelCLIInstanceIdentity instance;
    // The folder of the descriptor and the lock (QuorrelCLIEndpoint::serviceDirectory()).
    std::string serviceDirectory;
    // The owner lock; the lock file in the service folder when absent.
    std::shared_ptr<CLIServiceOwnership> ownership;
    Executor& mainQueue;
    Clock& clock;
    // The app's diagnostics log when absent.
    std::shared_ptr<QuorrelCLIServiceEvents> events;
    // The settings as the preference session holds them when absent.
    std::function<QuorrelCLIFastState()> fastState;
    QuorrelCLIListenerLimits listenerLimits;
  };

  static std::shared_ptr<QuorrelCLIService> create(Dependencies dependencies);
  ~QuorrelCLIService() override;

  // Told on the main queue whether the private service folder was made safe: nothing when it was,
  // else why not, as a sentence for people.
  using FolderPrepared = std::move_only_function<void(std::optional<std::string> failure)>;

  // Prepares the private service folder, then registers and supervises; once per launch (a call
  // while supervising does nothing). A folder that cannot be made safe leaves the service off.
  void start(FolderPrepared prepared = {});

  // Stops the listener; requests in flight get no reply. Supervision goes on (see registrar()).
  void stop() override;
  void startListener() override;
  bool isListenerHealthy() const override;

  // The listener could no longer accept connections: supervision restarts it.
  void listenerDidFail(const FileError& error);

  // Builds the connection processor of a new listener; its router holds the service weakly.
  std::shared_ptr<QuorrelCLIConnectionProcessor> makeConnectionProcessor();

  // The main-queue part of routing: dispatch, stamp the instance, record the tool's use.
  void handleRouted(const QuorrelCLIRequest& request, std::stop_token cancelled, QuorrelCLIReply reply);

  QuorrelCLIServiceRegistrar& registrar() { return *registrar_; }
  const QuorrelCLICommandDispatcher& dispatcher() const { return dispatcher_; }
  const std::string& authorization() const { return authorization_; }
  const QuorrelCLIInstanceIdentity& instance() const { return instance_; }
  // The listener's port while one runs.
  std::optional<std::uint16_t> listenerPort() const;

 private:
  explicit QuorrelCLIService(Dependencies dependencies);

  std::string authorization_;
  QuorrelCLIInstanceIdentity instance_;
  std::string serviceDirectory_;
  std::shared_ptr<QuorrelCLIActivityRecording> analyticsActivity_;
  Executor& mainQueue_;
  Clock& clock_;
  std::shared_ptr<QuorrelCLIServiceEvents> events_;
  std::function<QuorrelCLIFastState()> fastState_;
  QuorrelCLIListenerLimits listenerLimits_;
  QuorrelCLICommandDispatcher dispatcher_;
  // The service folder's calls; declared before the registrar, which posts to it.
  SerialQueue fileQueue_;
  std::shared_ptr<QuorrelCLIServiceRegistrar> registrar_;

  std::unique_ptr<QuorrelCLIListener> listener_;
  std::uint64_t listenerSerial_ = 0;
  bool listenerHasFailed_ = false;
  bool folderPending_ = false;
};

}  // namespace quorrel
