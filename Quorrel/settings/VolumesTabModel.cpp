/*
 * Joins three inputs for the Volumes tab: a stored flag, the volume list pulled from its source,
 * and notices of changed icons. Each updates the state held here before emitting `changed`; the
 * list is replaced whole, while icon changes are merely counted.
 */
#include "Quorrel/settings/VolumesTabModel.h"

#include <string>
#include <utility>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

// A source without a `volumes` function gives an empty list.
VolumesTabModel::VolumesTabModel(std::shared_ptr<UserDefaults> defaults, VolumeListSource source)
    : defaults_(std::move(defaults)),
      source_(std::move(source)),
      autoScanUnscannedSelection_(SettingsStore::volumeRailAutoScanUnscannedSelection(*defaults_)),
      volumes_(source_.volumes ? source_.volumes() : std::vector<VolumeInfo>{}) {
  auto& center = NotificationCenter::defaultCenter();
  observers_.push_back(
      center.addObserver(std::string(settings_notifications::volumeIconsChanged), [this](const Notification&) {
        ++iconRevision_;
        changed.emit();
      }));
  observers_.push_back(center.addObserver(std::string(settings::volumeRailAutoScanUnscannedSelection.notification),
                                          [this](const Notification&) {
                                            // Going through the setter takes over a value stored
                                            // elsewhere and writes it back once; the echo of the
                                            // model's own write finds the flag equal and stops.
                                            setAutoScanUnscannedSelection(
                                                SettingsStore::volumeRailAutoScanUnscannedSelection(*defaults_));
                                          }));
  // The signal carries no list, so following it also needs the function that fetches one.
  if (source_.changed && source_.volumes) {
    volumesChanged_ = source_.changed->subscribe([this] {
      volumes_ = source_.volumes();
      changed.emit();
    });
  }
}

std::string_view VolumesTabModel::autoScanCaption() const {
  return autoScanUnscannedSelection_ ? "Rail selection may start a first scan for a volume with no retained data."
                                     : "Rail selection only switches to volumes that already have retained scan data.";
}

void VolumesTabModel::setAutoScanUnscannedSelection(bool enabled) {
  if (enabled == autoScanUnscannedSelection_) {
    return;
  }
  autoScanUnscannedSelection_ = enabled;
  changed.emit();
  SettingsStore::setVolumeRailAutoScanUnscannedSelection(enabled, *defaults_);
}

// Neither counts nor emits; `iconRevision_` moves only in the volumeIconsChanged observer.
void VolumesTabModel::resetIcon(const VolumeInfo& volume) { VolumeIconStore::resetIcon(volume, *defaults_); }

}  // namespace quorrel
