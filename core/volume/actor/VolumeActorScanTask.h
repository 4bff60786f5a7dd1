#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>

#include "core/index/metadata/FilesystemMetadataContext.h"
#include "core/scanner/ScanTerminalResultStore.h"
#include "core/volume/actor/TaskCompletion.h"
#include "core/volume/actor/VolumeActor.h"
#include "core/volume/actor/VolumeActorLogger.h"

namespace quorrel {

// One scan of a volume, from its start to its stream being drained: the generation it serves, the
// stop that cancels it and the completion that an abort waits for. Shared by the actor's queue and
// the scan's own thread.
struct VolumeActor::ScanTask {
  std::int64_t generation = 0;
  bool isRescan = false;
  std::stop_source stop;
  std::shared_ptr<TaskCompletion> completion = std::make_shared<TaskCompletion>();
  // Set once the scan has a stream.
  std::optional<FilesystemMetadataContext> previousContext;
  std::shared_ptr<ScanTerminalResultStore> terminalResultStore;
  std::optional<Uuid> diagnosticsIdentifier;
};

}  // namespace quorrel
