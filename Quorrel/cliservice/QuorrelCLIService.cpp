/*
 * Ties the local command service together: folder preparation, the listener, the registrar and the
 * routing of commands to their handlers. Starting prepares the folder on the file queue, then
 * returns to the main queue to start the registrar and its supervision; once a listener is up, its
 * port is passed to the registrar. A routed request hops to the main queue, goes through the
 * dispatcher, and its reply passes the usage recorder, if there is one, on its way back to the
 * connection. Work posted between threads holds the service weakly, so a pending task does not
 * keep it alive.
 */
#include "Quorrel/cliservice/QuorrelCLIService.h"

#include <chrono>
#include <utility>

#include "Quorrel/cliservice/FileLockCLIServiceOwnership.h"
#include "Quorrel/cliservice/QuorrelCLIReplies.h"
#include "Quorrel/cliservice/QuorrelCLIUsageRecording.h"
#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FilePath.h"
#include "platform/random/Uuid.h"

namespace quorrel {
namespace {

// Why the service folder could not be prepared: the log's code and a sentence for people.
struct ServiceDirectoryFailure {
  DiagnosticsError error;
  std::string reason;
};

// Creates the service folder's parents and the folder itself (0700), and checks that it is a real
// folder of this user that no one else may enter.
std::optional<ServiceDirectoryFailure> prepareServiceDirectory(const std::string& directory) {
  const std::string parent(deletingLastPathComponent(directory));
  if (!parent.empty()) {
    if (auto created = createDirectories(parent, 0700); !created) {
      return ServiceDirectoryFailure{DiagnosticsError::of(created.error()), created.error().message()};
    }
  }
  // Comes after the parents exist; a failure in either step ends the preparation with its own code
  // and sentence.
  if (auto prepared = QuorrelCLIEndpointFiles::prepareDirectory(directory); !prepared) {
    return ServiceDirectoryFailure{DiagnosticsError::of(prepared.error().code), prepared.error().message};
  }
  return std::nullopt;
}

// Stamps the instance on a routed reply and, with a recorder, marks the tool as used and counts
// the command before the reply goes out. Runs on whichever thread the handler replied from.
void finishRoutedReply(QuorrelCLIResponse response, std::string command, Clock::TimePoint start, Clock& clock,
                       const std::shared_ptr<QuorrelCLIActivityRecording>& activity,
                       const QuorrelCLIInstanceIdentity& instance, QuorrelCLIReply reply) {
  // Stamped before the paths split, so that counted, uncounted and unrecorded replies all carry
  // the instance.
  response = response.withInstance(instance);
  if (!activity) {
    reply(std::move(response));
    return;
  }
  // The reply travels inside the recorder's callbacks: first the tool is marked as used, then the
  // command is counted, then the reply goes out. With a recorder present, the client is answered
  // only when those callbacks run. `clock` is captured by reference and must outlive them.
  activity->recordCLIUsed([activity, command = std::move(command), start, &clock, response = std::move(response),
                           reply = std::move(reply)]() mutable {
    const auto kind = QuorrelCLIUsageRecording::countedKind(command, response);
    // Commands without a counted kind still mark the tool as used, but add no count or duration.
    if (!kind) {
      reply(std::move(response));
      return;
    }
    const double seconds = std::chrono::duration<double>(clock.now() - start).count();
    const AnalyticsEvent::CLIOutcome outcome = QuorrelCLIUsageRecording::outcome(response);
    activity->recordCLICommand(*kind, outcome, AnalyticsEvent::durationBucket(seconds),
                               [response = std::move(response), reply = std::move(reply)]() mutable {
                                 reply(std::move(response));
                               });
  });
}

}  // namespace

std::shared_ptr<QuorrelCLIService> QuorrelCLIService::create(Dependencies dependencies) {
  std::shared_ptr<QuorrelCLIService> service(new QuorrelCLIService(std::move(dependencies)));
  // Done here and not in the constructor, because the delegate is passed as a shared pointer,
  // which exists only once construction is complete.
  service->registrar_->setDelegate(service);
  return service;
}

// The dispatcher's initializer reads `fastState_` and `instance_`, and members are initialized in
// the order of their declaration, so both must stay declared before it. The authorization is a
// fresh random value for each service object.
QuorrelCLIService::QuorrelCLIService(Dependencies dependencies)
    : authorization_(Uuid::random().text()),
      instance_(dependencies.instance),
      serviceDirectory_(dependencies.serviceDirectory),
      analyticsActivity_(std::move(dependencies.analyticsActivity)),
      mainQueue_(dependencies.mainQueue),
      clock_(dependencies.clock),
      events_(dependencies.events ? std::move(dependencies.events) : std::make_shared<QuorrelCLIServiceEvents>()),
      fastState_(dependencies.fastState ? std::move(dependencies.fastState) : &QuorrelCLIFastState::current),
      listenerLimits_(dependencies.listenerLimits),
      dispatcher_({std::move(dependencies.handlers), dependencies.analyticsAvailable, fastState_, instance_}),
      fileQueue_("ca.norrick.Quorrel.cli.files") {
  auto ownership = dependencies.ownership
                       ? std::move(dependencies.ownership)
                       : std::make_shared<FileLockCLIServiceOwnership>(
                             QuorrelCLIEndpoint::lockPath(QuorrelCLIEndpoint::descriptorPath(serviceDirectory_)));
  // Receives the same authorization that makeConnectionProcessor gives to the processor; the two
  // must not differ.
  registrar_ = std::make_shared<QuorrelCLIServiceRegistrar>(
      instance_, serviceDirectory_, authorization_, std::move(ownership),
      QuorrelCLIServiceRegistrar::Environment{mainQueue_, fileQueue_, clock_, events_});
}

// Ends the listener before any other member is destroyed, whatever order they are declared in. Its
// destructor waits for the reactor to shut the connections down.
QuorrelCLIService::~QuorrelCLIService() { listener_.reset(); }

// `prepared` runs on the main queue, with nothing on success or with the reason on failure. A call
// made while preparation is pending or supervision is on returns at once and its `prepared` is
// dropped.
void QuorrelCLIService::start(FolderPrepared prepared) {
  if (registrar_->isSupervising() || folderPending_) {
    return;
  }
  folderPending_ = true;
  fileQueue_.post([directory = serviceDirectory_, self = weak_from_this(), &mainQueue = mainQueue_,
                   prepared = std::move(prepared)]() mutable {
    auto failure = prepareServiceDirectory(directory);
    mainQueue.post([self, failure = std::move(failure), prepared = std::move(prepared)]() mutable {
      const auto service = self.lock();
      if (!service) {
        return;
      }
      // Cleared before `prepared` is called, so that a callback told of a failure can call start()
      // again at once.
      service->folderPending_ = false;
      if (failure) {
        service->events_->record(DiagnosticsEvent::cliServiceStartFailed, failure->error);
        if (prepared) {
          prepared(std::move(failure->reason));
        }
        return;
      }
      if (prepared) {
        prepared(std::nullopt);
      }
      // Asked again because supervision may have begun since the check at the top, for instance
      // through a second start() made from `prepared`.
      if (!service->registrar_->isSupervising()) {
        service->registrar_->start();
        service->registrar_->startSupervision();
      }
    });
  });
}

void QuorrelCLIService::stop() {
  listener_.reset();
  listenerHasFailed_ = false;
}

// A listener that failed after starting still counts as present here, so stop() has to come before
// a replacement can be started.
void QuorrelCLIService::startListener() {
  if (listener_) {
    return;
  }
  // Tells listeners apart in tasks that arrive late: if listener 1 was replaced by listener 2, a
  // failure posted by 1 compares 1 with 2 and is ignored. The number is stored only after a
  // successful start, so a failed attempt does not use it up.
  const std::uint64_t serial = listenerSerial_ + 1;
  auto listener = QuorrelCLIListener::start(
      makeConnectionProcessor(), listenerLimits_, clock_,
      [self = weak_from_this(), serial, &mainQueue = mainQueue_](const FileError& error) {
        mainQueue.post([self, serial, error] {
          if (auto service = self.lock(); service && service->listenerSerial_ == serial) {
            service->listenerDidFail(error);
          }
        });
      });
  if (!listener) {
    listenerHasFailed_ = true;
    events_->record(DiagnosticsEvent::cliServiceStartFailed, DiagnosticsError::of(listener.error()));
    return;
  }
  listener_ = std::move(*listener);
  listenerSerial_ = serial;
  listenerHasFailed_ = false;
  // Posted, so the registrar hears of the port after this method has returned. By then the
  // listener may be stopped, which leaves the serial unchanged, or replaced, which changes it;
  // hence both checks.
  mainQueue_.post([self = weak_from_this(), serial, port = listener_->port()] {
    if (auto service = self.lock(); service && service->listener_ && service->listenerSerial_ == serial) {
      service->registrar_->listenerBecameReady(port);
    }
  });
}

bool QuorrelCLIService::isListenerHealthy() const { return listener_ && !listenerHasFailed_; }

// Leaves the listener object in place: health turns false, while listenerPort still gives the old
// port until stop().
void QuorrelCLIService::listenerDidFail(const FileError& error) {
  listenerHasFailed_ = true;
  events_->record(DiagnosticsEvent::cliServiceStartFailed, DiagnosticsError::of(error));
}

std::optional<std::uint16_t> QuorrelCLIService::listenerPort() const {
  return listener_ ? std::optional(listener_->port()) : std::nullopt;
}

std::shared_ptr<QuorrelCLIConnectionProcessor> QuorrelCLIService::makeConnectionProcessor() {
  // Holds its own copies of the instance and the state getter, so that a request arriving after
  // the service is gone can still be answered with a refusal instead of leaving the client
  // waiting.
  auto router = [self = weak_from_this(), &mainQueue = mainQueue_, instance = instance_, fastState = fastState_](
                    QuorrelCLIRequest request, std::stop_token cancelled, QuorrelCLIReply reply) {
    mainQueue.post([self, instance, fastState, request = std::move(request), cancelled = std::move(cancelled),
                    reply = std::move(reply)]() mutable {
      const auto service = self.lock();
      if (!service) {
        reply(QuorrelCLIReplies::refusal(request.requestID, "service_stopped", "Quorrel's local CLI bridge is stopping",
                                         fastState(), instance));
        return;
      }
      service->handleRouted(request, std::move(cancelled), std::move(reply));
    });
  };
  // Marks the tool as used with an empty continuation and ignores the measured value; unlike a
  // routed reply, nothing here waits for the recorder.
  auto observeHealth = [activity = analyticsActivity_](double) {
    if (activity) {
      activity->recordCLIUsed({});
    }
  };
  return std::make_shared<QuorrelCLIConnectionProcessor>(authorization_, instance_, std::move(router), fastState_,
                                                         std::move(observeHealth), clock_);
}

void QuorrelCLIService::handleRouted(const QuorrelCLIRequest& request, std::stop_token cancelled,
                                     QuorrelCLIReply reply) {
  // The command is copied because the reply may come after `request` is gone. The start time is
  // taken just before dispatching, so time spent queued for the main queue is not part of the
  // recorded duration.
  dispatcher_.dispatch(request, std::move(cancelled),
                       [command = request.command, start = clock_.now(), &clock = clock_,
                        activity = analyticsActivity_, instance = instance_,
                        reply = std::move(reply)](QuorrelCLIResponse response) mutable {
                         finishRoutedReply(std::move(response), std::move(command), start, clock, activity, instance,
                                           std::move(reply));
                       });
}

}  // namespace quorrel
