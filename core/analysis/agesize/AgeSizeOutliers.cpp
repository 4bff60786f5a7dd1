/*
 * Fills two bounded lists in step with a tree walk. The walk must announce a folder before
 * offering the files inside it, because each file looks up the mark its parent left one level
 * above. A file that neither list could keep is turned away before its path is built.
 */
#include "core/analysis/agesize/AgeSizeOutliers.h"

#include <utility>

#include "core/analysis/query/InvestigationQueryEvaluator.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

AgeSizeOutliers::AgeSizeOutliers(std::int64_t limit)
    : largest_(limit, {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}}),
      oldest_(limit, {{InvestigationSortField::modifiedAt, InvestigationSortDirection::ascending}}) {}

void AgeSizeOutliers::keepMarksCurrent() {
  const InvestigationMatch* last = largest_.lastKeptWhenFull();
  // Marks survive a new last kept file of the same size: it sorts earlier by path than the one it
  // replaces, so a marked folder still comes after it.
  if (last != nullptr && last->sizeBytes != markedSize_) {
    sortsAfterLargest_.assign(sortsAfterLargest_.size(), false);
    markedSize_ = last->sizeBytes;
  }
}

bool AgeSizeOutliers::insideMarkedFolder(const IndexSubtreeWalk& walk) const {
  if (walk.depth() == 0) {  // the start itself
    return false;
  }
  // A file at depth 3 reads the mark its folder left at level 2.
  const std::size_t parentLevel = walk.depth() - 1;
  return parentLevel < sortsAfterLargest_.size() && sortsAfterLargest_[parentLevel];
}

void AgeSizeOutliers::enterDirectory(IndexSubtreeWalk& walk) {
  keepMarksCurrent();
  const std::size_t level = walk.depth();
  // Also cuts off marks left by deeper folders of a branch already walked.
  sortsAfterLargest_.resize(level + 1);
  const InvestigationMatch* last = largest_.lastKeptWhenFull();
  // Below a folder whose path sorts after the last kept path, every path does too.
  sortsAfterLargest_[level] =
      (level > 0 && sortsAfterLargest_[level - 1]) ||
      (last != nullptr && compareText(walk.path(), last->path, CaseSensitivity::insensitive) > 0);
}

void AgeSizeOutliers::offerFile(IndexNodeView node, InvestigationMatchView measured, bool dated,
                                IndexSubtreeWalk& walk) {
  keepMarksCurrent();
  // Until the largest list first fills, markedSize_ is -1, which no analysed file has.
  const bool tiesInMarkedFolder = measured.sizeBytes == markedSize_ && insideMarkedFolder(walk);
  const bool offerLargest = !largest_.dropsByFirstKey(measured) && !tiesInMarkedFolder;
  const bool offerOldest = dated && !oldest_.dropsByFirstKey(measured);
  if (!offerLargest && !offerOldest) {
    return;
  }
  InvestigationQueryEvaluator::addName(measured, node);
  measured.path = walk.path();
  if (offerLargest) {
    largest_.insert(measured);
  }
  if (offerOldest) {
    oldest_.insert(measured);
  }
}

std::vector<InvestigationMatch> AgeSizeOutliers::largestFiles() && { return std::move(largest_).sortedMatches(); }

std::vector<InvestigationMatch> AgeSizeOutliers::oldestFiles() && { return std::move(oldest_).sortedMatches(); }

}  // namespace quorrel
