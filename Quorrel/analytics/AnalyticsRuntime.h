#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/analytics/AnalyticsActivityRecorder.h"
#include "Quorrel/analytics/AnalyticsController.h"
#include "Quorrel/analytics/AnalyticsService.h"
#include "platform/dispatch/Clock.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {

class BundleInfo;

enum class AnalyticsRuntimeErrorCode {
  noDataFolder,     // there is no data folder to keep the store in
  storageTimedOut,  // preparing the store did not finish in time
  spoolUnavailable,
  identityUnavailable,
};

template <>
struct RawValueNames<AnalyticsRuntimeErrorCode> {
  static constexpr std::array<std::string_view, 4> names{"no_data_folder", "storage_timed_out", "spool_unavailable",
                                                         "identity_unavailable"};
};

// Why the analytics components could not be made; the app goes on with a controller without a
// service.
struct AnalyticsRuntimeError {
  AnalyticsRuntimeErrorCode code = AnalyticsRuntimeErrorCode::spoolUnavailable;
  std::optional<AnalyticsSpoolError> spoolError;
  std::optional<FileError> fileError;

  std::string_view codeText() const noexcept { return rawValue(code); }
  std::string message() const;
};

// Assembles analytics once per launch: the configuration from the bundle, the user's choice from
// the preferences, the active environment's store (the others purged), the transport, and the
// service, controller and activity recorder wired together.
namespace AnalyticsRuntime {

enum class TransportMode { network, disabledForTests, injected };

struct Inputs {
  const BundleInfo* bundle = nullptr;             // required
  std::shared_ptr<UserDefaults> defaults;         // the preference store; none reads as the defaults
  std::optional<std::string> storeDirectory;      // used as the environment folder itself: no purging
  std::shared_ptr<AnalyticsTransport> transport;  // wins over every built-in transport
  bool isTestProcess = false;                     // test data, sent nowhere
  std::optional<bool> collectionEnabled;          // overrides the preferences
  XdgEnvironment xdg = XdgEnvironment::current();
  Clock* clock = nullptr;         // the waits between uploads; the system clock when none
  Executor* mainQueue = nullptr;  // the controller's; the process's main queue when none
  NotificationCenter* notifications = &NotificationCenter::defaultCenter();
  double storageDeadlineSeconds = 10;
};

struct Components {
  std::shared_ptr<AnalyticsService> service;
  std::shared_ptr<AnalyticsController> controller;
  std::shared_ptr<AnalyticsActivityRecorder> activity;
  TransportMode transportMode = TransportMode::network;
  bool collectionEnabledAtCreation = false;
};

// Blocks the caller at most `storageDeadlineSeconds` while the store is prepared.
std::expected<Components, AnalyticsRuntimeError> makeComponents(Inputs inputs);

}  // namespace AnalyticsRuntime

}  // namespace quorrel
