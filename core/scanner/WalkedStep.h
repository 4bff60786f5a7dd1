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

  // Which run of steps of one folder part, on which page, a step is in. Steps in a row of one
  // folder share it, so an entry whose identity is the last record's lies in that record's folder;
  // the same folder met again after another, or on another page, has another. Page 0 is none.
  struct FolderIdentity {
    std::uint64_t page = 0;
    std::uint32_t run = 0;

    friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
  };

  Kind kind = Kind::entry;
  std::string_view folder;
  std::string_view name;
  FolderIdentity folderIdentity;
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
