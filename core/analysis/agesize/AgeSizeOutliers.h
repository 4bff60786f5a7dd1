#pragma once

#include <cstdint>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/InvestigationMatchAccumulator.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The two outlier lists of the age-and-size analysis, fed as its walk goes: the largest files
// (size descending) and the oldest (modification date ascending), each at most `limit` long,
// ties in path order. A file's name and path are read only when a list may keep it.
//
// Many files of one size are common (empty files, or a file system that reports no blocks), and
// then every one of them ties with the last kept largest file and would need its path compared.
// So the lists remember, level by level of the walk, whether the folder being walked sorts after
// that last kept file by path: nothing of that size inside it can be kept, and the walk passes
// over it without building a path. The mark is good only for the size it was made for, since a
// new last kept file of another size orders the ties differently.
class AgeSizeOutliers {
 public:
  explicit AgeSizeOutliers(std::int64_t limit);

  // Called for each directory the walk visits, before what lies inside it.
  void enterDirectory(IndexSubtreeWalk& walk);
  // Offers a file that is being analysed; `dated` tells whether its age is known, without which
  // it is no candidate for the oldest.
  void offerFile(IndexNodeView node, InvestigationMatchView measured, bool dated, IndexSubtreeWalk& walk);

  std::vector<InvestigationMatch> largestFiles() &&;
  std::vector<InvestigationMatch> oldestFiles() &&;

 private:
  // Clears the marks when the last kept largest file no longer has the size they were made for.
  void keepMarksCurrent();
  bool insideMarkedFolder(const IndexSubtreeWalk& walk) const;

  InvestigationMatchAccumulator largest_;
  InvestigationMatchAccumulator oldest_;
  std::vector<bool> sortsAfterLargest_;  // by walk level of the folders on the current branch
  std::int64_t markedSize_ = -1;
};

}  // namespace quorrel
