#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "Quorrel/cliservice/CLIServiceOwnership.h"
#include "Quorrel/cliservice/QuorrelCLIServiceEvents.h"
#include "core/cliprotocol/QuorrelCLIInstanceIdentity.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// What the registrar asks of the service it registers.
class QuorrelCLIServiceRegistrarDelegate {
 public:
  virtual ~QuorrelCLIServiceRegistrarDelegate() = default;

  virtual void startListener() = 0;
  virtual void stop() = 0;
  // False without a listener or after it failed.
  virtual bool isListenerHealthy() const = 0;
};

// Makes one running app per user the owner of the local CLI service: takes the owner lock, has
// the service start its listener, publishes the endpoint descriptor once the listener has a port,
// and every supervision period repairs what it finds broken (a failed listener, a missing or
// foreign descriptor). An instance that finds another owner defers and tries again each period,
// so it takes over when the owner quits or dies.
//
// Lives on the main queue. The lock and descriptor calls touch the service folder, which may sit
// on a slow file system, so they run on the file queue and their outcome is posted back: the main
// queue never waits on the disk. Steps of an earlier generation (before stop()) are dropped.
class QuorrelCLIServiceRegistrar : public std::enable_shared_from_this<QuorrelCLIServiceRegistrar> {
 public:
  static constexpr std::chrono::seconds supervisionPeriod{5};

  struct Idle {
    friend bool operator==(const Idle&, const Idle&) = default;
  };
  // Another instance owns the service; the one its descriptor names, when it could be read.
  struct Deferred {
    std::optional<QuorrelCLIInstanceIdentity> incumbent;
    friend bool operator==(const Deferred&, const Deferred&) = default;
  };
  // This instance holds the lock; the port once the listener is ready.
  struct Owning {
    std::optional<std::uint16_t> port;
    friend bool operator==(const Owning&, const Owning&) = default;
  };
  using State = std::variant<Idle, Deferred, Owning>;

  // What the last start or supervision step did.
  enum class SupervisionOutcome {
    none,
    deferredToIncumbent,
    acquiredOwnership,
    ownershipUnavailable,
    awaitingListener,
    descriptorVerified,
    descriptorReclaimed,
    listenerRestarted,
  };

  // `mainQueue`, `fileQueue` and `clock` outlive the registrar and its posted work.
  struct Environment {
    Executor& mainQueue;
    Executor& fileQueue;
    Clock& clock;
    std::shared_ptr<QuorrelCLIServiceEvents> events;
  };

  QuorrelCLIServiceRegistrar(QuorrelCLIInstanceIdentity identity, std::string serviceDirectory,
                             std::string authorization, std::shared_ptr<CLIServiceOwnership> ownership,
                             Environment environment);

  void setDelegate(std::weak_ptr<QuorrelCLIServiceRegistrarDelegate> delegate) { delegate_ = std::move(delegate); }

  // One attempt to become the owner; defers to another owner when there is one.
  void start();
  // Runs a supervision step one period from now, and after each step the next.
  void startSupervision();
  bool isSupervising() const { return supervising_; }

  // The listener is ready on `port`: while owning, records it and publishes the descriptor.
  void listenerBecameReady(std::uint16_t port);
  // Writes the descriptor naming this instance, `port` and the secret.
  void publishDescriptor(std::uint16_t port);

  // Ends supervision, removes the descriptor while it still names this instance, gives the lock
  // up and becomes idle. `done` runs on the main queue once the lock is given up. A second call
  // changes nothing.
  void stop(Task done = {});

  const State& state() const { return state_; }
  SupervisionOutcome lastSupervisionOutcome() const { return outcome_; }

 private:
  struct DescriptorCheck;

  void attemptOwnership(bool thenSupervise);
  void applyAcquisition(CLIServiceOwnershipAcquisition acquisition,
                        std::optional<QuorrelCLIInstanceIdentity> incumbent);
  void supervise();
  void restartListener();
  void verifyDescriptor(std::uint16_t port);
  void applyDescriptorCheck(const DescriptorCheck& check);
  void cancelSupervision();
  // Runs `work` on the file queue and `then` with its result on the main queue, unless stop()
  // came in between.
  template <typename Work, typename Then>
  void onFileQueue(Work work, Then then);

  QuorrelCLIInstanceIdentity identity_;
  std::string serviceDirectory_;
  std::string authorization_;
  std::shared_ptr<CLIServiceOwnership> ownership_;
  Environment environment_;
  std::weak_ptr<QuorrelCLIServiceRegistrarDelegate> delegate_;

  State state_ = Idle{};
  SupervisionOutcome outcome_ = SupervisionOutcome::none;
  bool supervising_ = false;
  std::uint64_t supervisionTicket_ = 0;
  DelayedTask supervisionTimer_;
  bool stepInFlight_ = false;
  std::uint64_t generation_ = 0;
};

}  // namespace quorrel
