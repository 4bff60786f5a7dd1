#pragma once

#include <cstdint>

#include "Quorrel/app/DockIconBackground.h"
#include "Quorrel/app/Setting.h"
#include "Quorrel/menubar/FilesystemAccessMode.h"
#include "Quorrel/menubar/PresentationMode.h"
#include "Quorrel/menubar/SoftwareUpdateChannel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// Typed reads and writes of the app's settings (the keys are in SettingKeys.h). Every read
// returns a value of the setting's type: an absent, mistyped, non-finite or out-of-range stored
// value reads as the default (clamped where the key clamps), and the store is not rewritten.
// Every write first normalises the value the way the read would, stores it, and only then posts
// the key's notification on the default centre, without user information. Callers pass the
// store of the preference session. Safe from any thread.
class SettingsStore {
 public:
  SettingsStore() = delete;

  static bool read(const UserDefaults& defaults, const BoolSetting& setting);
  static std::int64_t read(const UserDefaults& defaults, const IntegerSetting& setting);
  static double read(const UserDefaults& defaults, const DoubleSetting& setting);
  template <RawValueEnum E>
  static E read(const UserDefaults& defaults, const EnumSetting<E>& setting) {
    auto text = defaults.stringValue(setting.key);
    auto value = text ? fromRawValue<E>(*text) : std::nullopt;
    return value.value_or(setting.defaultValue);
  }

  static void write(UserDefaults& defaults, const BoolSetting& setting, bool value);
  static void write(UserDefaults& defaults, const IntegerSetting& setting, std::int64_t value);
  static void write(UserDefaults& defaults, const DoubleSetting& setting, double value);
  template <RawValueEnum E>
  static void write(UserDefaults& defaults, const EnumSetting<E>& setting, E value) {
    defaults.set(setting.key, std::string(rawValue(value)));
    announce(setting.notification);
  }

  // The named settings.
  static bool safeModeEnabled(const UserDefaults& defaults);
  static void setSafeModeEnabled(bool enabled, UserDefaults& defaults);
  static bool firstRunAccessModeChosen(const UserDefaults& defaults);
  // Marks the first-run choice made and sets Read-Only Mode for `readOnly` (off for
  // `cleanupEnabled`), then posts ".safeModeChanged" once.
  static void chooseFirstRunAccessMode(FilesystemAccessMode mode, UserDefaults& defaults);
  static bool analyticsCollectionEnabled(const UserDefaults& defaults);
  static void setAnalyticsCollectionEnabled(bool enabled, UserDefaults& defaults);
  static bool analyticsDisclosureAcknowledged(const UserDefaults& defaults);
  static void setAnalyticsDisclosureAcknowledged(bool acknowledged, UserDefaults& defaults);
  static PresentationMode presentationMode(const UserDefaults& defaults);
  static void setPresentationMode(PresentationMode mode, UserDefaults& defaults);
  static DockIconBackground dockIconBackground(const UserDefaults& defaults);
  static void setDockIconBackground(DockIconBackground background, UserDefaults& defaults);
  static bool separateWindowPerVolume(const UserDefaults& defaults);
  static void setSeparateWindowPerVolume(bool separate, UserDefaults& defaults);
  // `beta` only for the exact text "beta"; never `staging`.
  static SoftwareUpdateChannel updateChannel(const UserDefaults& defaults);
  // Writes "production" or "beta"; `staging` writes nothing.
  static void setUpdateChannel(SoftwareUpdateChannel channel, UserDefaults& defaults);
  static bool debugDiagnosticsEnabled(const UserDefaults& defaults);
  static void setDebugDiagnosticsEnabled(bool enabled, UserDefaults& defaults);
  static bool showVisualizationRedrawTiming(const UserDefaults& defaults);
  static void setShowVisualizationRedrawTiming(bool show, UserDefaults& defaults);
  static bool includeExpectedSystemUnreadablePaths(const UserDefaults& defaults);
  static void setIncludeExpectedSystemUnreadablePaths(bool include, UserDefaults& defaults);
  static std::int64_t maximumRetainedClosedScans(const UserDefaults& defaults);

 private:
  static void announce(std::string_view notification);
};

}  // namespace quorrel
