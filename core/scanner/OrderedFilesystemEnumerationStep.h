#pragma once

#include <string>
#include <variant>

#include "core/scanner/DirectoryReadIssue.h"
#include "core/scanner/FilesystemDirectoryCompletionCandidate.h"
#include "core/scanner/FilesystemEnumerationEntry.h"

namespace quorrel {

// A blocking read exceeded its deadline. `path` is the directory (or the root) being read.
struct EnumerationTimedOut {
  std::string path;
  bool isScanRoot = false;

  friend bool operator==(const EnumerationTimedOut&, const EnumerationTimedOut&) = default;
};

// The read was cancelled while it was pending.
struct EnumerationCancelled {
  friend bool operator==(const EnumerationCancelled&, const EnumerationCancelled&) = default;
};

// No worker could be obtained for the read.
struct EnumerationWorkerBudgetExhausted {
  friend bool operator==(const EnumerationWorkerBudgetExhausted&, const EnumerationWorkerBudgetExhausted&) = default;
};

// The walk is over; every further call yields this again.
struct EnumerationFinished {
  friend bool operator==(const EnumerationFinished&, const EnumerationFinished&) = default;
};

// What one call of FilesystemEnumerating::next() yields. The alternatives' order is fixed:
// entry (settle it before the next call), directory completion, issue (the walk goes on),
// timed out, cancelled, worker budget exhausted, finished.
using OrderedFilesystemEnumerationStep =
    std::variant<FilesystemEnumerationEntry, FilesystemDirectoryCompletionCandidate, DirectoryReadIssue,
                 EnumerationTimedOut, EnumerationCancelled, EnumerationWorkerBudgetExhausted, EnumerationFinished>;

}  // namespace quorrel
