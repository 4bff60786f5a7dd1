/*
 * Moves the registrar between Idle, Deferred and Owning: a start or a supervision step tries the
 * lock, and the result decides whether the delegate's listener is started. Lock and descriptor
 * calls go through the file queue and their results come back to the main queue, where the members
 * are read and changed. While supervising, a timer leads to one step, and that step arms the next
 * timer when it ends. Stopping raises the generation, so late results are dropped, and posts the
 * cleanup as file work of its own.
 */
#include "Quorrel/cliservice/QuorrelCLIServiceRegistrar.h"

#include <unistd.h>

#include <utility>

#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"

namespace quorrel {
namespace {

using EndpointCode = QuorrelCLIEndpointError::Code;

// A descriptor that cannot be read and one that names no instance both give nothing; callers
// cannot tell the two apart.
std::optional<QuorrelCLIInstanceIdentity> namedInstance(const std::string& serviceDirectory) {
  auto descriptor = QuorrelCLIEndpointFiles::readDescriptor(serviceDirectory);
  return descriptor ? descriptor->instance : std::nullopt;
}

// Writes the descriptor. Something other than our private file at its name (a link, a file
// others may read) can only have been put in the private folder by this user, and the lock holder
// is the one writer, so it is removed and the write tried once more.
std::expected<void, QuorrelCLIEndpointError> writeOwnDescriptor(const std::string& serviceDirectory,
                                                                const QuorrelCLIEndpointDescriptor& descriptor) {
  auto written = QuorrelCLIEndpointFiles::writeDescriptor(serviceDirectory, descriptor);
  // Only the unsafe-file error earns a second try. Its result replaces the first, so the caller
  // sees an error only if the last write failed.
  if (!written && written.error().code == EndpointCode::descriptorUnsafe) {
    ::unlink(QuorrelCLIEndpoint::descriptorPath(serviceDirectory).c_str());
    written = QuorrelCLIEndpointFiles::writeDescriptor(serviceDirectory, descriptor);
  }
  return written;
}

}  // namespace

// Carries one verification from the file queue to the main queue. The instance in it is the one
// read before any rewrite, and the error is set only when a rewrite was tried and failed.
struct QuorrelCLIServiceRegistrar::DescriptorCheck {
  bool matched = false;
  std::optional<QuorrelCLIInstanceIdentity> found;
  std::optional<QuorrelCLIEndpointError> writeError;
};

QuorrelCLIServiceRegistrar::QuorrelCLIServiceRegistrar(QuorrelCLIInstanceIdentity identity,
                                                       std::string serviceDirectory, std::string authorization,
                                                       std::shared_ptr<CLIServiceOwnership> ownership,
                                                       Environment environment)
    : identity_(std::move(identity)),
      serviceDirectory_(std::move(serviceDirectory)),
      authorization_(std::move(authorization)),
      ownership_(std::move(ownership)),
      environment_(std::move(environment)) {}

// The generation is captured when the step is posted and compared when its result returns: a step
// posted in generation 0 is dropped if stop() has made it 1 meanwhile. The weak pointer lets the
// registrar go while work is pending, so the work must use only its own captures, not the
// registrar's members.
template <typename Work, typename Then>
void QuorrelCLIServiceRegistrar::onFileQueue(Work work, Then then) {
  environment_.fileQueue.post([work = std::move(work), then = std::move(then), self = weak_from_this(),
                               generation = generation_, &mainQueue = environment_.mainQueue]() mutable {
    auto result = work();
    mainQueue.post([result = std::move(result), then = std::move(then), self, generation]() mutable {
      if (auto registrar = self.lock(); registrar && registrar->generation_ == generation) {
        then(*registrar, std::move(result));
      }
    });
  });
}

void QuorrelCLIServiceRegistrar::start() { attemptOwnership(false); }

// A supervision step passes true, so the next period is counted from the moment the result has
// been applied, not from the moment the attempt was posted.
void QuorrelCLIServiceRegistrar::attemptOwnership(bool thenSupervise) {
  stepInFlight_ = true;
  struct Attempt {
    CLIServiceOwnershipAcquisition acquisition;
    std::optional<QuorrelCLIInstanceIdentity> incumbent;
  };
  onFileQueue(
      [ownership = ownership_, directory = serviceDirectory_] {
        Attempt attempt{ownership->acquire(), std::nullopt};
        // Only a deferral reports who the owner is, so the other results skip the read.
        if (attempt.acquisition.kind == CLIServiceOwnershipAcquisition::Kind::ownedByAnotherInstance) {
          attempt.incumbent = namedInstance(directory);
        }
        return attempt;
      },
      [thenSupervise](QuorrelCLIServiceRegistrar& registrar, Attempt attempt) {
        registrar.stepInFlight_ = false;
        registrar.applyAcquisition(attempt.acquisition, std::move(attempt.incumbent));
        if (thenSupervise) {
          registrar.startSupervision();
        }
      });
}

void QuorrelCLIServiceRegistrar::applyAcquisition(CLIServiceOwnershipAcquisition acquisition,
                                                  std::optional<QuorrelCLIInstanceIdentity> incumbent) {
  auto& events = *environment_.events;
  switch (acquisition.kind) {
    case CLIServiceOwnershipAcquisition::Kind::failed:
      state_ = Idle{};
      outcome_ = SupervisionOutcome::ownershipUnavailable;
      events.record(DiagnosticsEvent::cliServiceOwnershipUnavailable, acquisition.errorNumber);
      return;
    case CLIServiceOwnershipAcquisition::Kind::acquired:
      // Set before the listener is started, because listenerBecameReady() ignores a port that
      // arrives in any other state.
      state_ = Owning{};
      outcome_ = SupervisionOutcome::acquiredOwnership;
      events.record(DiagnosticsEvent::cliServiceOwnershipAcquired, identity_.processID);
      if (auto delegate = delegate_.lock()) {
        delegate->startListener();
      }
      return;
    case CLIServiceOwnershipAcquisition::Kind::ownedByAnotherInstance: {
      Deferred deferred{std::move(incumbent)};
      // Recorded only when the state changes: several periods behind the same owner log one event,
      // and a different incumbent logs another. The code is 0 when the owner could not be read.
      if (state_ != State(deferred)) {
        events.record(DiagnosticsEvent::cliServiceOwnershipDeferred,
                      deferred.incumbent ? deferred.incumbent->processID : 0);
      }
      state_ = std::move(deferred);
      outcome_ = SupervisionOutcome::deferredToIncumbent;
      return;
    }
  }
}

void QuorrelCLIServiceRegistrar::startSupervision() {
  cancelSupervision();
  supervising_ = true;
  // Cancelling has just raised the ticket. A timer that already fired may have a step waiting on
  // the main queue, which can no longer be cancelled; it carries the older number, say 3 against
  // 4, and is ignored.
  const std::uint64_t ticket = supervisionTicket_;
  supervisionTimer_ = environment_.clock.scheduleAfter(
      supervisionPeriod, [self = weak_from_this(), ticket, &mainQueue = environment_.mainQueue] {
        mainQueue.post([self, ticket] {
          if (auto registrar = self.lock(); registrar && registrar->supervising_ && registrar->supervisionTicket_ == ticket) {
            registrar->supervise();
          }
        });
      });
}

void QuorrelCLIServiceRegistrar::cancelSupervision() {
  supervisionTimer_.tryCancel();
  supervising_ = false;
  ++supervisionTicket_;
}

void QuorrelCLIServiceRegistrar::supervise() {
  if (stepInFlight_) {  // the file system is slow: look again next period
    startSupervision();
    return;
  }
  if (const auto* owning = std::get_if<Owning>(&state_)) {
    const auto delegate = delegate_.lock();
    // When the delegate has gone, the health test is skipped and the port alone decides the step.
    if (delegate && !delegate->isListenerHealthy()) {
      restartListener();
    } else if (!owning->port) {
      outcome_ = SupervisionOutcome::awaitingListener;
    } else {
      verifyDescriptor(*owning->port);
      // Returns without arming the timer, since the check does so once its result is back.
      return;
    }
    startSupervision();
    return;
  }
  // Idle and Deferred end up here alike, so a failed lock attempt is retried each period just as a
  // deferral is.
  attemptOwnership(true);
}

void QuorrelCLIServiceRegistrar::restartListener() {
  outcome_ = SupervisionOutcome::listenerRestarted;
  environment_.events->record(DiagnosticsEvent::cliServiceListenerRestarted, identity_.processID);
  // Forgets the old listener's port, so that supervision waits for the new one instead of
  // verifying a descriptor against a port no longer served.
  state_ = Owning{};
  if (auto delegate = delegate_.lock()) {
    delegate->stop();
  }
  if (auto delegate = delegate_.lock()) {
    delegate->startListener();
  }
}

void QuorrelCLIServiceRegistrar::verifyDescriptor(std::uint16_t port) {
  stepInFlight_ = true;
  const QuorrelCLIEndpointDescriptor own{QuorrelCLIEndpointDescriptor::currentVersion, port, authorization_, identity_};
  onFileQueue(
      [directory = serviceDirectory_, own] {
        DescriptorCheck check;
        auto found = QuorrelCLIEndpointFiles::readDescriptor(directory);
        if (found) {
          check.found = found->instance;
          // The instance alone is not enough, since a restarted listener can have another port: a
          // file naming this instance with port 5000 is rewritten when the listener is on 5001.
          // The own descriptor's instance needs no test because it was filled from the identity
          // above.
          check.matched = found->instance && found->instance->instanceID == own.instance->instanceID &&
                          found->port == own.port && found->authorization == own.authorization;
        }
        if (!check.matched) {
          if (auto written = writeOwnDescriptor(directory, own); !written) {
            check.writeError = written.error();
          }
        }
        return check;
      },
      [](QuorrelCLIServiceRegistrar& registrar, DescriptorCheck check) {
        registrar.stepInFlight_ = false;
        registrar.applyDescriptorCheck(check);
        registrar.startSupervision();
      });
}

void QuorrelCLIServiceRegistrar::applyDescriptorCheck(const DescriptorCheck& check) {
  if (check.matched) {
    outcome_ = SupervisionOutcome::descriptorVerified;
    return;
  }
  auto& events = *environment_.events;
  if (check.writeError) {
    events.record(DiagnosticsEvent::cliEndpointWriteFailed, DiagnosticsError::of(check.writeError->code));
  }
  outcome_ = SupervisionOutcome::descriptorReclaimed;
  // The code is the process named in the file before the rewrite, or 0 when none could be read.
  events.record(DiagnosticsEvent::cliServiceRegistrationReclaimed, check.found ? check.found->processID : 0);
}

void QuorrelCLIServiceRegistrar::listenerBecameReady(std::uint16_t port) {
  // A port reported after stop() finds the state Idle, so no descriptor is published without the
  // lock.
  if (!std::holds_alternative<Owning>(state_)) {
    return;
  }
  state_ = Owning{port};
  publishDescriptor(port);
}

void QuorrelCLIServiceRegistrar::publishDescriptor(std::uint16_t port) {
  const QuorrelCLIEndpointDescriptor own{QuorrelCLIEndpointDescriptor::currentVersion, port, authorization_, identity_};
  onFileQueue(
      [directory = serviceDirectory_, own]() -> std::optional<QuorrelCLIEndpointError> {
        auto written = writeOwnDescriptor(directory, own);
        return written ? std::nullopt : std::optional(written.error());
      },
      [](QuorrelCLIServiceRegistrar& registrar, std::optional<QuorrelCLIEndpointError> error) {
        // A failed write is only recorded here; while supervision runs, a later check finds the
        // mismatch and writes again.
        if (error) {
          registrar.environment_.events->record(DiagnosticsEvent::cliEndpointWriteFailed,
                                                DiagnosticsError::of(error->code));
        }
      });
}

void QuorrelCLIServiceRegistrar::stop(Task done) {
  cancelSupervision();
  const bool wasOwning = std::holds_alternative<Owning>(state_);
  state_ = Idle{};
  // The result of a step still under way will be dropped with its generation and cannot clear this
  // flag. Left set, it would make every later supervision step do nothing but wait.
  stepInFlight_ = false;
  ++generation_;
  // Posted directly because onFileQueue() would drop the completion if the registrar were gone.
  // The captures keep the lock object alive, so it is released and the callback posted even then.
  environment_.fileQueue.post([ownership = ownership_, directory = serviceDirectory_, instanceID = identity_.instanceID,
                               wasOwning, done = std::move(done), &mainQueue = environment_.mainQueue]() mutable {
    if (wasOwning) {
      const auto named = namedInstance(directory);
      if (named && named->instanceID == instanceID) {
        ::unlink(QuorrelCLIEndpoint::descriptorPath(directory).c_str());
      }
    }
    // Released only after the descriptor is dealt with: a successor holding the lock could publish
    // its own descriptor between the check and the removal, and lose it.
    ownership->release();
    if (done) {
      mainQueue.post(std::move(done));
    }
  });
}

}  // namespace quorrel
