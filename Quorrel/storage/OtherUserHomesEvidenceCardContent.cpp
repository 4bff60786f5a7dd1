#include "Quorrel/storage/OtherUserHomesEvidenceCardContent.h"

#include "platform/fs/FilePath.h"

namespace quorrel {

std::optional<OtherUserHomesEvidenceCardContent> OtherUserHomesEvidenceCardContent::of(
    const std::optional<ScanCoverageSnapshot>& coverage, const std::string& currentUserHomePath) {
  if (!coverage) {
    return std::nullopt;
  }
  const std::optional<ScanUnreadableReport>& report = coverage->unreadableReport();
  auto presentation = OtherUserHomesEvidencePresentation::of(
      coverage->accessPreflightReport().observations,
      report ? report->observations : std::vector<ScanUnreadableObservation>{}, coverage->outcome(),
      currentUserHomePath);
  if (!presentation) {
    return std::nullopt;
  }
  const std::int64_t bareCount = coverage->bestKnownProgress() ? coverage->bestKnownProgress()->unreadableCount : 0;
  UnreadableItemsSnapshot snapshot = UnreadableItemsSnapshot::make(report, bareCount)
                                         .addingEarlyAccessCheckHomes(presentation->earlyAccessCheckHomePaths);
  return OtherUserHomesEvidenceCardContent{std::move(*presentation), std::move(snapshot)};
}

std::string OtherUserHomesEvidenceCardContent::title() const {
  return presentation.homePaths.size() == 1 ? "Other user home not fully measured"
                                            : "Other user homes not fully measured";
}

std::string ownHomeForStorageEvidence() { return currentUserHomeDirectoryPath().value_or(homeDirectory()); }

}  // namespace quorrel
