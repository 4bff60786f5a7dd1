/*
 * Opens or closes the File Kinds panel: a change from closed to open is recorded in analytics,
 * then the flag is published and stored.
 */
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

}  // namespace quorrel
