#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/storage/StorageCapacityObservation.h"
#include "Quorrel/storage/StorageCapacityRead.h"
#include "core/coverage/ScanRootKind.h"
#include "core/scanner/ScanIOBroker.h"
#include "core/scanner/ScanIOControl.h"

namespace quorrel {

// The file-system facts a viewer window reads about its scan root, each through a deadline broker
// of its own so that a capacity read stuck on a dead mount never holds up the root's identity:
// the capacity of the root's volume and the root's identity for the starting-scan store.
class ViewerFilesystemReader {
 public:
  using CapacityRequest = StorageCapacityRequest;
  // Blocking; run by the capacity broker. Gives up when the control says it is no longer active.
  using CapacityRead = std::function<StorageCapacityObservation(const CapacityRequest&, const ScanIOControl&)>;
  using RootIdentityRead =
      std::function<std::optional<BaselineStore::RootIdentity>(const std::string& rootPath, const ScanIOControl&)>;

  static constexpr double deadlineSeconds = 10.0;

  ViewerFilesystemReader(std::shared_ptr<ScanIOBroker> capacity, std::shared_ptr<ScanIOBroker> rootIdentity,
                         CapacityRead readCapacity, RootIdentityRead readRootIdentity)
      : capacityBroker(std::move(capacity)),
        rootIdentityBroker(std::move(rootIdentity)),
        capacityRead(std::move(readCapacity)),
        rootIdentityRead(std::move(readRootIdentity)) {}

  // A window's reader: two new brokers with the 10-second deadline, the given capacity read (the
  // volume's statfs figures by default) and the starting-scan store's root identity.
  static std::shared_ptr<ViewerFilesystemReader> make(CapacityRead capacityRead = systemCapacityRead(),
                                                      Clock& clock = Clock::system()) {
    return std::make_shared<ViewerFilesystemReader>(
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(deadlineSeconds), clock),
        std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(deadlineSeconds), clock),
        std::move(capacityRead), [](const std::string& rootPath, const ScanIOControl& control) {
          return BaselineStore::RootIdentity::make(rootPath, [&control] { return control.active(); });
        });
  }

  // The capacity read of the running system.
  static CapacityRead systemCapacityRead() {
    return [](const CapacityRequest& request, const ScanIOControl& control) { return readVolumeCapacity(request, control); };
  }

  // Each read runs on its broker and answers on `replyQueue`: the value, or `timedOut` after 10
  // seconds, or `workerBudgetExhausted` while the broker is busy. Nothing is retried.
  void readCapacity(CapacityRequest request, std::stop_token stop, Executor& replyQueue,
                    std::move_only_function<void(ScanIOResult<StorageCapacityObservation>)> reply) const;
  void readRootIdentity(std::string rootPath, std::stop_token stop, Executor& replyQueue,
                        std::move_only_function<void(ScanIOResult<std::optional<BaselineStore::RootIdentity>>)> reply) const;

  const std::shared_ptr<ScanIOBroker> capacityBroker;
  const std::shared_ptr<ScanIOBroker> rootIdentityBroker;
  const CapacityRead capacityRead;
  const RootIdentityRead rootIdentityRead;
};

}  // namespace quorrel
