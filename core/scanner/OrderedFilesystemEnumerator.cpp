/*
 * Drives a depth-first walk from an explicit stack of pending work instead of recursion. Each call
 * of next() pops work until some of it yields a step, and starts the next phase when the stack
 * runs empty. An entry handed out stays current until the caller settles it, which may push a
 * completion and a first page for it. Node counts gather in the directory frames and move to the
 * parent as each frame completes, so an entry has to be settled before the next call or it is
 * neither counted nor walked.
 */
#include "core/scanner/OrderedFilesystemEnumerator.h"

#include <iterator>
#include <utility>

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {

// Each ancestor's own parent is moved out before that ancestor is released, so its destructor
// finds nothing left to follow and the stack stays flat however deep the tree is. The loop stops
// at the first ancestor that something else still holds.
OrderedFilesystemEnumerator::DirectoryFrame::~DirectoryFrame() {
  std::shared_ptr<DirectoryFrame> ancestor = std::move(parent);
  while (ancestor && ancestor.use_count() == 1) {
    std::shared_ptr<DirectoryFrame> next = std::move(ancestor->parent);
    ancestor = std::move(next);
  }
}

OrderedFilesystemEnumerator::OrderedFilesystemEnumerator(FilesystemPathNamespace pathNamespace,
                                                         std::shared_ptr<DirectoryReading> reader,
                                                         const std::vector<std::string>& priorityPaths)
    : pathNamespace_(std::move(pathNamespace)), reader_(std::move(reader)) {
  const std::unordered_set<std::string> allPriorityPaths(priorityPaths.begin(), priorityPaths.end());
  phases_.reserve(priorityPaths.size() + 1);
  for (const std::string& path : priorityPaths) {
    // Each priority phase leaves out the other priority paths but not its own. With "/r/a" and
    // "/r/a/b", the phase of "/r/a" skips "/r/a/b", which has its own phase, and the last phase
    // skips both.
    std::unordered_set<std::string> others = allPriorityPaths;
    others.erase(path);
    phases_.push_back({path, std::move(others), true});
  }
  phases_.push_back({pathNamespace_.selectedRootPath, allPriorityPaths, false});
}

OrderedFilesystemEnumerationStep OrderedFilesystemEnumerator::next(const std::stop_token& stop) {
  while (true) {
    std::optional<OrderedFilesystemEnumerationStep> step;
    if (!pendingWork_.empty()) {
      PendingWork work = std::move(pendingWork_.back());
      pendingWork_.pop_back();
      step = perform(std::move(work), stop);
    } else if (phaseIndex_ == phases_.size()) {
      // The stack and the phase index stay as they are, so later calls end here again.
      return EnumerationFinished{};
    } else {
      step = startNextPhase();
    }
    if (step) {
      return std::move(*step);
    }
  }
}

void OrderedFilesystemEnumerator::settleCurrentEntry(const std::stop_token&, bool descend, bool tracksCompletion,
                                                     std::optional<HardlinkID> filesystemIdentity) {
  // Nothing is current before the first entry or after an earlier settle, so such a call changes
  // nothing.
  if (!currentEntry_) {
    return;
  }
  CurrentEntry current = std::move(*currentEntry_);
  currentEntry_.reset();
  // Without an identity the entry gets no frame and no completion: it adds at most 1 to its
  // parent, and `descend` has no effect.
  if (!filesystemIdentity) {
    if (tracksCompletion) {
      current.parent->representedNodeCount =
          checkedAdd<std::int64_t>(current.parent->representedNodeCount, 1, "a represented-node count overflowed");
    }
    return;
  }
  if (!tracksCompletion) {
    return;  // neither counted nor walked, even when asked to descend
  }
  const bool isScanRoot = current.path == pathNamespace_.selectedRootPath;
  auto frame = std::make_shared<DirectoryFrame>(std::move(current.path), isScanRoot, std::move(current.parent),
                                                filesystemIdentity, 1);
  // Pushed before the page, so it is popped only after everything found below the directory. An
  // entry that is not descended completes at once, with a count of 1.
  pendingWork_.emplace_back(CompletionWork{frame});
  if (descend) {
    pendingWork_.emplace_back(PageWork{std::move(frame), nullptr});
  }
}

std::optional<OrderedFilesystemEnumerationStep> OrderedFilesystemEnumerator::perform(PendingWork work,
                                                                                     const std::stop_token& stop) {
  if (auto* completion = std::get_if<CompletionWork>(&work)) {
    return complete(*completion->frame);
  }
  if (auto* page = std::get_if<PageWork>(&work)) {
    return readPage(page->frame, std::move(page->continuation), stop);
  }
  if (auto* issue = std::get_if<DirectoryReadIssue>(&work)) {
    return std::move(*issue);
  }
  auto& entryWork = std::get<EntryWork>(work);
  // A blocked entry is dropped before it becomes current, so it adds nothing to its parent's count
  // and nothing below it is listed.
  if (activePhase_ == nullptr || isBlocked(entryWork.entry.path)) {
    return std::nullopt;
  }
  // The path is copied here because the next line moves the entry out.
  currentEntry_ = CurrentEntry{entryWork.entry.path, std::move(entryWork.parent)};
  return std::move(entryWork.entry);
}

std::optional<OrderedFilesystemEnumerationStep> OrderedFilesystemEnumerator::startNextPhase() {
  // The pointer stays valid because `phases_` does not grow after construction.
  activePhase_ = &phases_[phaseIndex_++];
  auto scanRoot = std::make_shared<DirectoryFrame>(pathNamespace_.resolvedRootPath, true, nullptr, std::nullopt, 0);
  if (!activePhase_->emitsRoot) {
    // The scan root's own phase: list it, by its resolved form.
    pendingWork_.emplace_back(PageWork{std::move(scanRoot), nullptr});
    return std::nullopt;
  }
  // A priority root: the caller describes and settles it; its frame then hangs below one that
  // stands for the scan root, which is never completed.
  currentEntry_ = CurrentEntry{activePhase_->rootPath, std::move(scanRoot)};
  return FilesystemEnumerationEntry{activePhase_->rootPath, std::nullopt, std::nullopt, std::nullopt};
}

std::optional<OrderedFilesystemEnumerationStep> OrderedFilesystemEnumerator::readPage(
    const std::shared_ptr<DirectoryFrame>& frame, std::shared_ptr<DirectoryPageToken> continuation,
    const std::stop_token& stop) {
  DirectoryReadOutcome outcome = reader_->read(stop, frame->path, std::move(continuation));
  switch (outcome.outcome()) {
    // The page's work is already off the stack, so a further call goes on with what lies below it
    // and does not read this page again.
    case ScanIOOutcome::timedOut: return EnumerationTimedOut{frame->path, frame->isScanRoot};
    case ScanIOOutcome::cancelled: return EnumerationCancelled{};
    case ScanIOOutcome::workerBudgetExhausted: return EnumerationWorkerBudgetExhausted{};
    case ScanIOOutcome::value: break;
  }
  DirectoryReadResult page = std::move(outcome).value();
  // Pushed so that the page's issues come out first, then its entries, both in the reader's
  // order, and only then its next page.
  if (page.continuation) {
    pendingWork_.emplace_back(PageWork{frame, std::move(page.continuation)});
  }
  // Pushed in reverse, since the stack is taken from the end: entries A and B come out as A, then
  // everything settling A pushed, then B.
  for (auto entry = page.entries.rbegin(); entry != page.entries.rend(); ++entry) {
    pendingWork_.emplace_back(EntryWork{FilesystemEnumerationEntry{std::move(entry->path), entry->metadata.statBuffer,
                                                                   entry->metadata.statError, std::nullopt},
                                        frame});
  }
  for (auto issue = page.issues.rbegin(); issue != page.issues.rend(); ++issue) {
    pendingWork_.emplace_back(std::move(*issue));
  }
  return std::nullopt;
}

std::optional<OrderedFilesystemEnumerationStep> OrderedFilesystemEnumerator::complete(const DirectoryFrame& frame) {
  requireInvariant(frame.representedNodeCount >= 1, "completed a directory that stands for no node");
  if (frame.parent) {
    // The parent's completion lies deeper in the stack, so this count arrives before it is
    // reported. A directory with two tracked plain files completes with 1 + 1 + 1 = 3 and adds 3
    // here.
    frame.parent->representedNodeCount = checkedAdd(frame.parent->representedNodeCount, frame.representedNodeCount,
                                                    "a represented-node count overflowed");
  }
  if (frame.isScanRoot || !frame.filesystemIdentity) {
    return std::nullopt;
  }
  return FilesystemDirectoryCompletionCandidate{frame.path, *frame.filesystemIdentity, frame.representedNodeCount};
}

// Only while the active phase leaves something out: normalising costs a standardisation and a
// namespace mapping per entry.
bool OrderedFilesystemEnumerator::isBlocked(const std::string& path) const {
  // The set holds selected-form paths while the listing may use the resolved form: with "/link"
  // resolving to "/data", the entry "/data/a" is looked up as "/link/a". An exact match is enough,
  // since a blocked directory is never descended.
  return !activePhase_->blockedRoots.empty() &&
         activePhase_->blockedRoots.contains(pathNamespace_.selectedPath(standardizePath(path)));
}

}  // namespace quorrel
