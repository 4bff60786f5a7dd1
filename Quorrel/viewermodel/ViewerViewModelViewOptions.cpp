/*
 * Keeps the in-memory flag and the stored setting in step by writing the same value to both.
 */
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

void ViewerViewModel::setShowFileKindStats(bool open) {
  showFileKindStats.set(open);
  services_.settings->set(settings::viewerStatsPanelKey, DefaultsValue(open));
}

}  // namespace quorrel
