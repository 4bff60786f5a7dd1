#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::setShowFileKindStats(bool open) {
  if (open && !*showFileKindStats) {
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) {
      recorder.recordPanelOpened(AnalyticsEvent::Panel::fileKinds, 1);
    });
  }
  showFileKindStats.set(open);
  services_.settings->set(settings::viewerStatsPanelKey, DefaultsValue(open));
}

bool ViewerViewModel::showLargeOldFiles(std::int64_t minimumBytes, double notModifiedForDays) {
  return applyReadyMadeSearch(largeOldFilesSearch(minimumBytes, notModifiedForDays));
}

bool ViewerViewModel::showRecentlyModifiedFiles(double withinDays) {
  return applyReadyMadeSearch(recentlyModifiedFilesSearch(withinDays));
}

bool ViewerViewModel::showFilesInAgeSizeBins(const std::optional<FileAgeBinDefinition>& age,
                                             const std::optional<FileSizeBinDefinition>& size) {
  return applyReadyMadeSearch(ageSizeBinSearch(age, size));
}

bool ViewerViewModel::applyReadyMadeSearch(std::optional<ViewerReadyMadeSearch> search) {
  if (!search) {
    return false;
  }
  if (search->presetID && quickFilter_) {
    if (std::optional<ViewerReadyMadeSearch> preset = quickFilter_(*search->presetID)) {
      search = std::move(preset);
    }
  }
  applyInvestigationFilter(search->filter, InvestigationFilterMode::includeMatches, true, true,
                           std::move(search->sort));
  return true;
}

}  // namespace quorrel
