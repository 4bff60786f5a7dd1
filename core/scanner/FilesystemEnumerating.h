#pragma once

#include <optional>
#include <stop_token>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/OrderedFilesystemEnumerationStep.h"
#include "core/scanner/WalkedStep.h"

namespace quorrel {

// How the scanner drives an enumerator. Calling order, which every enumerator relies on:
// 1. Calls never overlap.
// 2. After every entry step, settleCurrentEntry exactly once before the next next(); no other
//    step is settled.
// 3. No next() after finished, cancelled, workerBudgetExhausted, or a timedOut for the scan
//    root; after a timedOut for another directory the walk may go on.
//
// Represented-node counting, the same in every enumerator: a directory settled with descend and
// tracksCompletion starts at 1 and, once its whole subtree has been handed out, is completed with
// its final count, which is then added to its parent. Any other entry settled with
// tracksCompletion adds 1 to its directory; a directory among them (identity given, no descend)
// is completed at once with a count of 1. Entries settled without tracksCompletion are neither
// counted nor completed. The scan root is never an entry and never completed.
class FilesystemEnumerating {
 public:
  virtual ~FilesystemEnumerating() = default;

  virtual OrderedFilesystemEnumerationStep next(const std::stop_token& stop) = 0;

  // The next step, when it is an entry settled and described on the walk's own thread or a
  // directory's completion, and is here already: read in place (valid until the next call), and
  // already settled. Else nothing, and next() hands out that step. A caller that makes its own
  // records and completions is spared a step value for each, with its copies of the path and the
  // lstat record. Only the fast local walk has them.
  virtual const WalkedStep* nextWalkedStep() { return nullptr; }

  // `filesystemIdentity` present: the entry is a directory (or stands for one). `descend` is
  // meaningful only with `tracksCompletion`. An abandoned entry is settled with all three off.
  virtual void settleCurrentEntry(const std::stop_token& stop, bool descend, bool tracksCompletion,
                                  std::optional<HardlinkID> filesystemIdentity) = 0;
};

}  // namespace quorrel
