#pragma once

#include <cstdint>
#include <string>

#include "core/index/tree/HardlinkID.h"

namespace quorrel {

// A directory whose entries have all been reported; its consumer seals it in the index builder.
struct ScanDirectoryCompletion {
  std::string path;
  HardlinkID filesystemIdentity;
  std::int64_t representedNodeCount;  // index nodes the directory stands for, at least 1

  // A count below 1 is the producer's programming error and stops the process.
  ScanDirectoryCompletion(std::string directoryPath, HardlinkID identity, std::int64_t nodeCount);

  // The same over this one for another directory, but for the path: the caller writes that in
  // the room it has.
  void reuseFor(HardlinkID identity, std::int64_t nodeCount);

  friend bool operator==(const ScanDirectoryCompletion&, const ScanDirectoryCompletion&) = default;
};

}  // namespace quorrel
