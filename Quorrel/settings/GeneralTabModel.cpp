/*
 * Mirrors three stored preferences and keeps them in step in both directions. A user's choice and
 * a store notification both end in the same private method, which returns early if the value is
 * already shown. Otherwise it updates the field, emits `changed` and writes to the store as
 * needed. Because the field is updated first, the notification caused by a write finds nothing
 * left to do.
 */
#include "Quorrel/settings/GeneralTabModel.h"

#include <array>
#include <cstddef>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

struct PresentationModeText {
  std::string_view title;
  std::string_view explanation;
};

// Rows are picked by the mode's numeric value, so their order must follow the enum. Adding a mode
// needs a row here as well, since the lookups do no range check.
constexpr std::array<PresentationModeText, 3> kPresentationModeTexts{{
    {"Taskbar and Tray",
     "Quorrel appears in the taskbar, the application launcher, and Alt-Tab, and keeps a tray icon for "
     "quick access."},
    {"Tray Only", "Quorrel runs from the tray only. No taskbar icon and no Alt-Tab entry while it's running."},
    {"Taskbar Only", "Quorrel behaves like a standard taskbar application. No tray icon."},
}};

}  // namespace

std::string_view presentationModeTitle(PresentationMode mode) {
  return kPresentationModeTexts[static_cast<std::size_t>(mode)].title;
}

std::string_view presentationModeExplanation(PresentationMode mode) {
  return kPresentationModeTexts[static_cast<std::size_t>(mode)].explanation;
}

GeneralTabModel::GeneralTabModel(std::shared_ptr<UserDefaults> defaults, ViewerWindowModeActions coordinator)
    : defaults_(std::move(defaults)),
      coordinator_(std::move(coordinator)),
      presentationMode_(SettingsStore::presentationMode(*defaults_)),
      dockIconBackground_(SettingsStore::dockIconBackground(*defaults_)),
      separateViewerWindowPerVolume_(SettingsStore::separateWindowPerVolume(*defaults_)) {
  // The callbacks ignore the notification's content and read the store again. They capture a bare
  // `this`, so their tokens are kept in this object, which must not move while they are
  // registered.
  auto& center = NotificationCenter::defaultCenter();
  observers_.push_back(center.addObserver(std::string(settings::presentationMode.notification), [this](const Notification&) {
    presentationModeChanged(SettingsStore::presentationMode(*defaults_));
  }));
  observers_.push_back(center.addObserver(std::string(settings::separateWindowPerVolume.notification),
                                          [this](const Notification&) {
                                            viewerWindowModeChanged(SettingsStore::separateWindowPerVolume(*defaults_));
                                          }));
  observers_.push_back(center.addObserver(std::string(settings::dockIconBackground.notification),
                                          [this](const Notification&) {
                                            dockIconBackgroundChanged(SettingsStore::dockIconBackground(*defaults_));
                                          }));
}

void GeneralTabModel::choosePresentationMode(PresentationMode mode) { presentationModeChanged(mode); }
void GeneralTabModel::chooseDockIconBackground(DockIconBackground background) { dockIconBackgroundChanged(background); }
void GeneralTabModel::setSeparateViewerWindowPerVolume(bool separate) { viewerWindowModeChanged(separate); }

// The mode is written without comparing with the stored one: the echo of this write finds the
// shown mode unchanged, which ends the exchange.
void GeneralTabModel::presentationModeChanged(PresentationMode mode) {
  if (mode == presentationMode_) {
    return;
  }
  presentationMode_ = mode;
  changed.emit();
  SettingsStore::setPresentationMode(mode, *defaults_);
}

void GeneralTabModel::dockIconBackgroundChanged(DockIconBackground background) {
  if (background == dockIconBackground_) {
    return;
  }
  dockIconBackground_ = background;
  changed.emit();
  // Tells the two sources of a change apart. After a user's choice the store still holds the old
  // background and is written; after a change made elsewhere it already holds this one, and a
  // second write is avoided.
  if (SettingsStore::dockIconBackground(*defaults_) != background) {
    SettingsStore::setDockIconBackground(background, *defaults_);
  }
}

void GeneralTabModel::viewerWindowModeChanged(bool separate) {
  if (separate == separateViewerWindowPerVolume_) {
    return;
  }
  // Field and store are both updated before the actions run, so an action reading either one sees
  // the new mode. The actions also run when the change came from elsewhere, such as restored
  // defaults.
  separateViewerWindowPerVolume_ = separate;
  changed.emit();
  SettingsStore::setSeparateWindowPerVolume(separate, *defaults_);
  // Either action may be left empty, and calling an empty `std::function` would throw. The windows
  // are re-arranged first, so that the list is rebuilt from the new arrangement.
  if (coordinator_.applyViewerWindowMode) {
    coordinator_.applyViewerWindowMode();
  }
  if (coordinator_.refreshOpenViewers) {
    coordinator_.refreshOpenViewers();
  }
}

std::string GeneralTabModel::dockIconBackgroundCaption() const {
  std::string caption(displayName(dockIconBackground_));
  // The suffix goes between the name and the full stop, so midnight reads as its display name
  // followed by " (original). Applies while Quorrel is running."
  if (dockIconBackground_ == DockIconBackground::midnight) {
    caption += " (original)";
  }
  return caption + ". Applies while Quorrel is running. When it isn\u2019t, the taskbar and File Manager show the original "
                   "icon.";
}

std::string_view GeneralTabModel::viewerWindowModeCaption() const {
  // Follows the shown value, so the caption is already right when `changed` is emitted, before the
  // store is written.
  return separateViewerWindowPerVolume_ ? "Selecting a volume brings that volume\u2019s window forward."
                                        : "Selecting a volume switches the one viewer window to that volume.";
}

}  // namespace quorrel
