/*
 * Seeds the File Kinds panel's state from the stored setting, closed if none is stored, and
 * publishes and stores each later change.
 */
#include "Quorrel/viewer/model/ViewerViewOptions.h"

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/model/ViewerAnalytics.h"
#include "platform/defaults/UserDefaults.h"

namespace quorrel {

ViewerViewOptions::ViewerViewOptions(ObjectWillChange& willChange, UserDefaults& settings, ViewerAnalytics& analytics)
    : showFileKindStats(willChange, settings.boolValue(settings::viewerStatsPanelKey).value_or(false)),
      settings_(settings),
      analytics_(analytics) {}

void ViewerViewOptions::setShowFileKindStats(bool open) {
  // Compared before the flag is set below; afterwards an opening could not be told apart, and
  // setting true twice records one opening.
  if (open && !*showFileKindStats) {
    analytics_.recordActivity([](AnalyticsActivityRecorder& recorder) {
      recorder.recordPanelOpened(AnalyticsEvent::Panel::fileKinds, 1);
    });
  }
  showFileKindStats.set(open);
  settings_.set(settings::viewerStatsPanelKey, DefaultsValue(open));
}

}  // namespace quorrel
