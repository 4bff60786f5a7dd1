#pragma once

#include <memory>
#include <optional>

#include "Quorrel/duplicates/DuplicateAnalysisViewer.h"
#include "platform/observation/ObservationToken.h"
#include "platform/observation/Published.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// Connects one duplicates window to the current viewer of its root, which may open, close or be
// replaced while the window stays. It holds the viewer weakly, so a window never keeps a closed
// viewer alive, and re-announces each of the viewer's changes as its own. Main queue only.
class DuplicateAnalysisViewerLink {
 public:
  DuplicateAnalysisViewerLink() = default;
  DuplicateAnalysisViewerLink(const DuplicateAnalysisViewerLink&) = delete;
  DuplicateAnalysisViewerLink& operator=(const DuplicateAnalysisViewerLink&) = delete;

  ObjectWillChange objectWillChange;

  // Binding the viewer already bound (or none again) changes nothing and announces nothing.
  void bind(const std::shared_ptr<DuplicateAnalysisViewer>& viewer);

  // Absent once the viewer is gone, without a notification.
  std::shared_ptr<DuplicateAnalysisViewer> viewer() const { return viewer_.lock(); }
  // The viewer last bound, kept after it went, until the next bind.
  const std::optional<Uuid>& boundIdentity() const { return boundIdentity_; }
  bool isForwarding() const { return forwarding_.has_value(); }

 private:
  std::weak_ptr<DuplicateAnalysisViewer> viewer_;
  std::optional<Uuid> boundIdentity_;
  // Ends with the link, so the viewer never calls into a link that went.
  std::optional<ObservationToken> forwarding_;
};

}  // namespace quorrel
