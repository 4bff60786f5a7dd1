#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "core/analysis/duplicates/jobs/DuplicateAnalysisJobSnapshot.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// What a duplicates window needs of the viewer open on its root. The viewer's model sits above
// this folder, so the window reaches it through this face alone.
class DuplicateAnalysisViewer {
 public:
  virtual ~DuplicateAnalysisViewer() = default;

  // Unique to one model for its whole life; compared instead of addresses, which are reused.
  virtual const Uuid& viewerInstanceID() const = 0;
  // Announces before every change of the viewer's state.
  virtual ObjectWillChange& viewerWillChange() = 0;
  // How complete the job's result is for what the viewer shows now: the viewer's own evidence
  // with the job's content verification added.
  virtual SecondaryCompletenessStatus duplicateCompletenessStatus(
      const std::optional<DuplicateAnalysisJobSnapshot>& job) = 0;
  // The version of the tree the viewer shows; a change means the files may have changed.
  virtual std::uint64_t shownIndexVersion() const = 0;
  // Selects the item at `path`, leaving the viewer's history as it is.
  virtual void selectDuplicatePath(const std::string& path) = 0;
};

}  // namespace quorrel
