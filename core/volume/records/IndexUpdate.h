#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/coverage/records/ScanProgress.h"
#include "core/volume/records/FileChange.h"

namespace quorrel {

// One event of a volume's index, as its index-update subscribers receive it. Producers leave
// `revision` at 0: the broadcast stamps the volume's new presentation revision into it.
struct IndexUpdate {
  enum class Kind {
    scanBatch,       // the tree under construction was published again, or a scan reported progress
    scanComplete,    // a scan finished and its tree is the index
    scanAborted,     // a scan ended without a complete tree
    fsEventDelta,    // file-system changes were applied to the index
    targetedRescan,  // a recovery rescan of subtrees, or of the whole root, finished
    streamDegraded,  // the live watch stopped; the index is no longer kept current
    volumeShutdown,  // the volume shut down; no further updates follow
  };

  Kind kind = Kind::scanBatch;
  std::vector<std::string> changedPaths{};  // paths whose subtrees changed or were rescanned
  std::vector<FileChange> changes{};        // the changes a watch batch applied, in order
  std::optional<ScanProgress> progress{};   // only for a scan's progress events
  std::optional<std::string> reason{};      // why a scan ended or the watch stopped, for people
  std::uint64_t revision = 0;
  std::uint64_t indexVersion = 0;  // the volume's index version when the update was built

  // The kinds that end or change the lifecycle of the volume's tree or watch; broadcasting one
  // advances the lifecycle revision.
  static bool isLifecycle(Kind kind) noexcept {
    return kind == Kind::scanComplete || kind == Kind::scanAborted || kind == Kind::streamDegraded ||
           kind == Kind::volumeShutdown;
  }

  friend bool operator==(const IndexUpdate&, const IndexUpdate&) = default;
};

}  // namespace quorrel
