/*
 * Turns a viewer's state into the notices to show, always in the order volume unavailable, saved
 * scan, read-only, each added only when its condition holds, so a plain viewer gets an empty list.
 * The overload taking a model only gathers the values and passes them to the other, which does not
 * need a model.
 */
#include "Quorrel/viewer/ViewerNotices.h"

#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::vector<ViewerNotice> ViewerNotices::of(const std::optional<std::string>& volumeUnavailableReason,
                                            const std::optional<std::string>& savedScanSource, bool readOnly) {
  std::vector<ViewerNotice> notices;
  if (volumeUnavailableReason) {
    notices.push_back({ViewerNotice::Kind::volumeUnavailable, "externaldrive.badge.xmark", "Volume unavailable",
                       "\u2014 " + *volumeUnavailableReason, "Volume unavailable. " + *volumeUnavailableReason});
  }
  if (savedScanSource) {
    notices.push_back({ViewerNotice::Kind::savedScan, "doc.text.magnifyingglass", "Saved Scan",
                       "\u2014 read-only local document from " + *savedScanSource,
                       "Saved scan \u2014 read-only local document from " + *savedScanSource});
  }
  if (readOnly) {
    notices.push_back({ViewerNotice::Kind::readOnly, "lock.shield.fill", "Read-Only Mode",
                       "\u2014 scanned content is read-only", "Read-Only Mode is on. Scanned content is read-only."});
  }
  return notices;
}

std::vector<ViewerNotice> ViewerNotices::of(const ViewerViewModel& model, bool readOnly) {
  std::optional<std::string> source;
  if (const auto& saved = *model.importedSavedScan) {
    // The label goes in as its display form; without an imported scan `source` stays empty and no
    // saved scan notice is made.
    source = displayedName(saved->sourceLabel);
  }
  return of(*model.volumeUnavailableReason, source, readOnly);
}

}  // namespace quorrel
