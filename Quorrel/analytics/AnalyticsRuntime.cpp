/*
 * Puts the analytics parts together at launch. makeComponents() reads the configuration and the
 * collecting flag, settles the folder, prepares the store under a deadline, picks a transport and
 * then joins service, controller and recorder. No transport or service is made until the store is
 * ready; a missing folder, a timeout or a storage failure ends in an error whose message() says
 * why analytics is off. The flag is worked out once and handed to all three parts, so they start
 * in agreement.
 */
#include "Quorrel/analytics/AnalyticsRuntime.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include "Quorrel/analytics/AnalyticsIngestTransport.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/RemoveTree.h"

namespace quorrel {
namespace {

// Passes isValidNamespace(), so make() can fail with it only over the ingest host.
constexpr const char* kUnconfiguredNamespace = "not-configured";
constexpr std::array<const char*, 3> kEarlierLayoutFiles{"pending.jsonl", "recently-sent.jsonl",
                                                         AnalyticsIdentityStore::fileName};

// A test process's transport: nothing leaves the machine, so every upload fails as retryable.
class NoNetworkAnalyticsTransport final : public AnalyticsTransport {
 public:
  // Drops the signals and calls `done` before returning, on the caller's thread.
  void send(std::vector<std::string>, Completion done) override {
    done(std::unexpected(
        AnalyticsTransportError{AnalyticsTransportErrorCode::network, AnalyticsNetworkCode::dataNotAllowed}));
  }
};

// Deletes the earlier layout's files in `root` and the folders of `environments` below it, never
// through a symbolic link; every error, a missing entry included, is ignored.
void purgeAnalyticsStores(const std::string& root, std::span<const AnalyticsDeploymentEnvironment> environments) {
  // O_NOFOLLOW refuses a `root` that is itself a symbolic link. The files are then removed
  // relative to this descriptor, so they go from the folder opened here even if its path comes to
  // name another one meanwhile.
  const FileDescriptor folder(::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.isOpen()) {
    return;
  }
  for (const char* name : kEarlierLayoutFiles) {
    ::unlinkat(folder.get(), name, 0);
  }
  for (const auto environment : environments) {
    const std::string name(rawValue(environment));
    (void)removeTreeAt(folder.get(), name, root + "/" + name);
  }
}

// The environments whose stores go at launch: the others while collecting in a configured
// environment, none while collecting unconfigured, all when not collecting.
std::vector<AnalyticsDeploymentEnvironment> analyticsStoresToPurgeAtLaunch(AnalyticsDeploymentEnvironment active,
                                                                           bool collecting) {
  std::vector<AnalyticsDeploymentEnvironment> purged;
  for (const auto environment : allCases<AnalyticsDeploymentEnvironment>()) {
    // `unconfigured` is an environment like the others here: its store goes too once a configured
    // environment collects.
    if (!collecting || (active != AnalyticsDeploymentEnvironment::unconfigured && environment != active)) {
      purged.push_back(environment);
    }
  }
  return purged;
}

// What the storage work hands back; `identityHash` is empty when the run is not collecting.
struct PreparedAnalyticsStore {
  std::shared_ptr<AnalyticsSpool> spool;
  std::optional<std::string> identityHash;
};

std::expected<PreparedAnalyticsStore, AnalyticsRuntimeError> prepareAnalyticsStore(
    const std::optional<std::string>& root, AnalyticsDeploymentEnvironment environment,
    const std::string& environmentFolder, bool collecting) {
  // Has to come before open(): when not collecting, the active environment's folder is purged as
  // well, and doing that later would delete the files beneath the new spool. Without a root
  // nothing is purged.
  if (root) {
    const auto purged = analyticsStoresToPurgeAtLaunch(environment, collecting);
    purgeAnalyticsStores(*root, purged);
  }
  auto spool = AnalyticsSpool::open(environmentFolder, {}, currentTimestamp);
  if (!spool) {
    return std::unexpected(
        AnalyticsRuntimeError{AnalyticsRuntimeErrorCode::spoolUnavailable, std::move(spool.error()), std::nullopt});
  }
  PreparedAnalyticsStore prepared{std::make_shared<AnalyticsSpool>(std::move(*spool)), std::nullopt};
  // A run that starts without collecting neither reads nor creates an identity here.
  if (collecting) {
    auto identity = AnalyticsIdentityStore(environmentFolder).loadOrCreate();
    if (!identity) {
      return std::unexpected(AnalyticsRuntimeError{AnalyticsRuntimeErrorCode::identityUnavailable, std::nullopt,
                                                   std::move(identity.error())});
    }
    prepared.identityHash = std::move(*identity);
  }
  return prepared;
}

// An explicit input decides alone. Otherwise both settings must be true, so collection that is
// enabled but whose disclosure was not acknowledged counts as off; without a settings store their
// default values are combined in the same way.
bool effectiveCollectionFlag(const AnalyticsRuntime::Inputs& inputs) {
  if (inputs.collectionEnabled) {
    return *inputs.collectionEnabled;
  }
  if (!inputs.defaults) {
    return settings::analyticsCollectionEnabled.defaultValue && settings::analyticsDisclosureAcknowledged.defaultValue;
  }
  return SettingsStore::read(*inputs.defaults, settings::analyticsCollectionEnabled) &&
         SettingsStore::read(*inputs.defaults, settings::analyticsDisclosureAcknowledged);
}

// Runs the purge after collection was switched off off the main queue, under a deadline.
std::function<void()> inactiveStorePurge(std::string root, AnalyticsDeploymentEnvironment active, Executor& mainQueue,
                                         double deadlineSeconds) {
  // Holds the queue by reference, so the queue must outlive the returned function. Each call makes
  // a broker of its own.
  return [root = std::move(root), active, &mainQueue, deadlineSeconds] {
    auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(deadlineSeconds));
    // The completion ignores the result but captures the broker, which keeps the broker alive for
    // as long as the completion exists.
    broker->performThen(
        std::stop_token{},
        [root, active](const ScanIOControl&) {
          std::vector<AnalyticsDeploymentEnvironment> inactive;
          for (const auto environment : allCases<AnalyticsDeploymentEnvironment>()) {
            // Spares the active store even when it is the unconfigured one, where the launch purge
            // while collecting would have spared them all. The earlier layout's files in `root` go
            // as well.
            if (environment != active) {
              inactive.push_back(environment);
            }
          }
          purgeAnalyticsStores(root, inactive);
        },
        mainQueue, [broker](ScanIOResult<void>) {});
  };
}

}  // namespace

std::string AnalyticsRuntimeError::message() const {
  // The last two codes add the message of the error they carry, or nothing if it is absent. The
  // return after the switch is reached only by a value outside the enumerators.
  switch (code) {
    case AnalyticsRuntimeErrorCode::noDataFolder:
      return "Analytics is off for this run: there is no data folder to keep its records in.";
    case AnalyticsRuntimeErrorCode::storageTimedOut:
      return "Analytics is off for this run: its folder did not answer in time.";
    case AnalyticsRuntimeErrorCode::spoolUnavailable:
      return fmt::format("Analytics is off for this run. {}", spoolError ? spoolError->message() : "");
    case AnalyticsRuntimeErrorCode::identityUnavailable:
      return fmt::format("Analytics is off for this run. {}", fileError ? fileError->message() : "");
  }
  return {};
}

namespace AnalyticsRuntime {

std::expected<Components, AnalyticsRuntimeError> makeComponents(Inputs inputs) {
  // The controller gets a pointer to this queue and the later purge a reference, so a queue given
  // by the caller must outlive both.
  Executor& mainQueue = inputs.mainQueue ? *inputs.mainQueue : MainQueue::shared();
  Clock& clock = inputs.clock ? *inputs.clock : Clock::system();
  // The bundle has no fallback as queue and clock do: `inputs.bundle` must not be null.
  auto configuration =
      AnalyticsServiceConfiguration::fromBundle(*inputs.bundle, inputs.isTestProcess, AnalyticsSystem::current());
  const bool collecting = effectiveCollectionFlag(inputs);
  const auto environment = configuration.deploymentEnvironment;

  // Stays empty when the caller names the store directory, which turns off both the purge at
  // launch and the one after disabling. Otherwise the environment's folder lies directly below it.
  std::optional<std::string> root;
  std::string environmentFolder;
  if (inputs.storeDirectory) {
    environmentFolder = *inputs.storeDirectory;
  } else {
    const auto support = productDirectory(ProductDirectory::support, inputs.xdg);
    if (!support) {
      return std::unexpected(AnalyticsRuntimeError{AnalyticsRuntimeErrorCode::noDataFolder, {}, {}});
    }
    root = *support + "/Analytics";
    environmentFolder = fmt::format("{}/{}", *root, rawValue(environment));
  }
  ScanIOBroker broker(ScanIOPolicy::protectedTimeout(inputs.storageDeadlineSeconds));
  // Captures copies because the work may still be running after a timeout, when this function has
  // returned and its locals are gone.
  auto prepared =
      broker.perform(std::stop_token{}, [root, environment, environmentFolder, collecting](const ScanIOControl&) {
        return prepareAnalyticsStore(root, environment, environmentFolder, collecting);
      });
  // Two results are nested: the outer one tells whether the broker delivered an answer, the inner
  // one whether the store could be prepared. A missing answer is reported as a timeout whatever
  // its cause.
  if (!prepared.hasValue()) {
    return std::unexpected(AnalyticsRuntimeError{AnalyticsRuntimeErrorCode::storageTimedOut, {}, {}});
  }
  if (!prepared.value()) {
    return std::unexpected(std::move(prepared.value().error()));
  }

  // The order decides: an injected transport is used even in a test process, and only a process
  // that has neither gets the network.
  TransportMode mode = TransportMode::network;
  std::shared_ptr<AnalyticsTransport> transport = inputs.transport;
  if (transport) {
    mode = TransportMode::injected;
  } else if (inputs.isTestProcess) {
    mode = TransportMode::disabledForTests;
    transport = std::make_shared<NoNetworkAnalyticsTransport>();
  } else {
    const auto endpoint = configuration.transportConfiguration();
    // A transport is made even without a usable configuration. It then holds an endpoint under the
    // placeholder namespace, or the error make() gave for the ingest host, so the launch itself
    // does not fail over this.
    transport = std::make_shared<AnalyticsIngestTransport>(
        endpoint ? std::expected<AnalyticsIngestEndpoint, AnalyticsTransportError>(*endpoint)
                 : AnalyticsIngestEndpoint::make(kUnconfiguredNamespace, configuration.ingestHost),
        AnalyticsIngestTransport::Options{});
  }

  // `identityHash` has a value exactly when `enabled` is true, because preparing the store while
  // collecting either fills it or fails.
  auto service = AnalyticsService::make({
      .configuration = configuration,
      .spool = prepared.value()->spool,
      .transport = std::move(transport),
      .identityStore = AnalyticsIdentityStore(environmentFolder),
      .retryPolicy = {},
      .clock = clock,
      .now = currentTimestamp,
      .enabled = collecting,
      .identityHash = prepared.value()->identityHash,
      .storageDeadlineSeconds = inputs.storageDeadlineSeconds,
      .uploadStateChanged = {},
  });
  // The permission check below captures this pointer and reads the setting at each call, so an
  // acknowledgement given later counts without a restart. Without a settings store it answers no,
  // whatever the default value is.
  const auto defaults = inputs.defaults;
  auto controller = AnalyticsController::make({
      .service = service,
      .defaults = defaults,
      .notifications = inputs.notifications,
      .mainQueue = &mainQueue,
      .purgeInactiveStoresOnDisable =
          root ? inactiveStorePurge(*root, environment, mainQueue, inputs.storageDeadlineSeconds) : nullptr,
      .collectionPermitted =
          [defaults] { return defaults && SettingsStore::read(*defaults, settings::analyticsDisclosureAcknowledged); },
      .isEnabled = collecting,
  });
  // The recorder's summaries go to the service's record, refused once the service is gone.
  auto sink = [weakService = std::weak_ptr<AnalyticsService>(service)](const AnalyticsEvent& event,
                                                                       std::function<void(bool)> reply) {
    // A strong pointer in the sink would let the recorder keep the service alive. lock() holds the
    // service only for this call, and `reply` may be empty, hence the test before it is called.
    if (const auto alive = weakService.lock()) {
      alive->record(event, std::move(reply));
    } else if (reply) {
      reply(false);
    }
  };
  auto activity = std::make_shared<AnalyticsActivityRecorder>(std::make_shared<SerialQueue>("analytics.activity"),
                                                              collecting, std::move(sink));
  return Components{std::move(service), std::move(controller), std::move(activity), mode, collecting};
}

}  // namespace AnalyticsRuntime

}  // namespace quorrel
