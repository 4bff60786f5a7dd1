#pragma once

#include <cstdint>
#include <string_view>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/KeptStat.h"

namespace quorrel {

// A step that a walk made on its own thread, read in place: an entry it already settled and
// described, or a directory's completion. Its path is `folder` (through its last '/') followed by
// `name`, both in the walk's page. It comes without a step value of its own, and an entry needs no
// settleCurrentEntry.
struct WalkedStep {
  enum class Kind { entry, completion };

  Kind kind = Kind::entry;
  std::string_view folder;
  std::string_view name;
  // An entry's: its lstat record, in the page, and settlement (an excluded entry has
  // tracksCompletion off).
  const KeptStat* stat = nullptr;
  bool descend = false;
  bool tracksCompletion = false;
  // A completion's, as in FilesystemDirectoryCompletionCandidate.
  HardlinkID identity;
  std::int64_t representedNodeCount = 1;
};

}  // namespace quorrel
