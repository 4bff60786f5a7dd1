#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <unordered_set>
#include <variant>
#include <vector>

#include "core/scanner/DirectoryPageToken.h"
#include "core/scanner/DirectoryReading.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FilesystemPathNamespace.h"

namespace quorrel {

// Walks a scan root one directory page at a time through a DirectoryReading, depth first: each
// priority path first, in a phase of its own (its root handed out as an entry without metadata,
// for the caller to describe), then the whole root with the priority paths left out. Every
// blocking call happens inside the reader, under its deadlines; settling does no I/O.
//
// The root is listed by its resolved form, since a reader does not follow a final symbolic link;
// entry paths are as the reader forms them, so map them with the namespace's selectedPath.
class OrderedFilesystemEnumerator final : public FilesystemEnumerating {
 public:
  // `priorityPaths` are standardised directories strictly inside the root, in the selected form.
  OrderedFilesystemEnumerator(FilesystemPathNamespace pathNamespace, std::shared_ptr<DirectoryReading> reader,
                              const std::vector<std::string>& priorityPaths);

  OrderedFilesystemEnumerationStep next(const std::stop_token& stop) override;
  void settleCurrentEntry(const std::stop_token& stop, bool descend, bool tracksCompletion,
                          std::optional<HardlinkID> filesystemIdentity) override;

 private:
  struct Phase {
    std::string rootPath;
    // Selected-form paths whose entries are left out during this phase.
    std::unordered_set<std::string> blockedRoots;
    // Whether the phase root itself is handed out as an entry.
    bool emitsRoot = false;
  };

  // A directory being walked, shared by its pending work and the entries found in it.
  struct DirectoryFrame {
    std::string path;
    bool isScanRoot = false;  // never completed
    std::shared_ptr<DirectoryFrame> parent;
    std::optional<HardlinkID> filesystemIdentity;  // a frame without one is never completed
    // 1 for itself once tracked, plus the counts of its tracked contents so far.
    std::int64_t representedNodeCount = 0;

    // Releases the chain of ancestors that only it holds in a loop, not by recursion.
    ~DirectoryFrame();
  };

  struct EntryWork {
    FilesystemEnumerationEntry entry;
    std::shared_ptr<DirectoryFrame> parent;
  };
  // A page still to read: the first one without a continuation.
  struct PageWork {
    std::shared_ptr<DirectoryFrame> frame;
    std::shared_ptr<DirectoryPageToken> continuation;
  };
  // Due once everything above it on the stack is done.
  struct CompletionWork {
    std::shared_ptr<DirectoryFrame> frame;
  };
  using PendingWork = std::variant<EntryWork, DirectoryReadIssue, PageWork, CompletionWork>;

  struct CurrentEntry {
    std::string path;
    std::shared_ptr<DirectoryFrame> parent;
  };

  std::optional<OrderedFilesystemEnumerationStep> perform(PendingWork work, const std::stop_token& stop);
  std::optional<OrderedFilesystemEnumerationStep> startNextPhase();
  std::optional<OrderedFilesystemEnumerationStep> readPage(const std::shared_ptr<DirectoryFrame>& frame,
                                                           std::shared_ptr<DirectoryPageToken> continuation,
                                                           const std::stop_token& stop);
  std::optional<OrderedFilesystemEnumerationStep> complete(const DirectoryFrame& frame);
  bool isBlocked(const std::string& path) const;

  const FilesystemPathNamespace pathNamespace_;
  const std::shared_ptr<DirectoryReading> reader_;
  std::vector<Phase> phases_;
  std::size_t phaseIndex_ = 0;
  const Phase* activePhase_ = nullptr;
  // A stack: taken from the end.
  std::vector<PendingWork> pendingWork_;
  std::optional<CurrentEntry> currentEntry_;
};

}  // namespace quorrel
