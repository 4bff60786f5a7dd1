/*
 * Turns stored preference values into typed ones and back, and tells observers after a change. The
 * named getters and setters mostly forward to the read and write overloads here and in the header,
 * handing them a constant that carries the key, the default and the notification name. Nothing is
 * cached here: the values live in the UserDefaults the caller passes in. Writes store first and
 * post last, so an observer that reads back on the notification finds the new value.
 */
#include "Quorrel/preferences/SettingsStore.h"

#include <cmath>
#include <string>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"

namespace quorrel {

bool SettingsStore::read(const UserDefaults& defaults, const BoolSetting& setting) {
  // value_or replaces only a missing value, so a stored false stays false even where the default
  // is true.
  return defaults.boolValue(setting.key).value_or(setting.defaultValue);
}

std::int64_t SettingsStore::read(const UserDefaults& defaults, const IntegerSetting& setting) {
  auto stored = defaults.integerValue(setting.key);
  // The check runs on reads as well, because the store may hold a number that did not come through
  // write. With the documented range of 0 to 10, else 2, for retained closed scans, a stored 11
  // reads as 2 while the store keeps 11.
  return stored ? setting.check.applied(*stored, setting.defaultValue) : setting.defaultValue;
}

double SettingsStore::read(const UserDefaults& defaults, const DoubleSetting& setting) {
  auto stored = defaults.doubleValue(setting.key);
  // Non-finite values are turned away before the check: NaN compares false with every bound, so a
  // range comparison cannot be relied on to catch it, and clamping an infinity would give a bound
  // instead of the default.
  if (!stored || !std::isfinite(*stored)) {
    return setting.defaultValue;
  }
  return setting.check.applied(*stored, setting.defaultValue);
}

void SettingsStore::write(UserDefaults& defaults, const BoolSetting& setting, bool value) {
  defaults.set(setting.key, value);
  announce(setting.notification);
}

void SettingsStore::write(UserDefaults& defaults, const IntegerSetting& setting, std::int64_t value) {
  // The value stored is the normalised one, not the argument. Nothing compares it with the old
  // value, so the notification goes out even when the setting ends up unchanged.
  defaults.set(setting.key, setting.check.appliedOnWrite(value, setting.defaultValue));
  announce(setting.notification);
}

void SettingsStore::write(UserDefaults& defaults, const DoubleSetting& setting, double value) {
  // A non-finite argument is replaced by the default instead of being refused, so the call still
  // stores a value and posts.
  defaults.set(setting.key, std::isfinite(value) ? setting.check.appliedOnWrite(value, setting.defaultValue)
                                                 : setting.defaultValue);
  announce(setting.notification);
}

void SettingsStore::announce(std::string_view notification) {
  // An empty name means the setting has no notification. The write overloads rely on this test and
  // call announce unconditionally.
  if (!notification.empty()) {
    NotificationCenter::defaultCenter().post(std::string(notification));
  }
}

void SettingsStore::announce(std::string_view notification, NotificationUserInfo userInfo) {
  NotificationCenter::defaultCenter().post(std::string(notification), std::move(userInfo));
}

// The settings:: qualifier is needed here and in the other accessors: inside a member function the
// bare name would find the accessor itself, not the setting constant.
bool SettingsStore::safeModeEnabled(const UserDefaults& defaults) { return read(defaults, settings::safeModeEnabled); }
void SettingsStore::setSafeModeEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::safeModeEnabled, enabled);
}

bool SettingsStore::firstRunAccessModeChosen(const UserDefaults& defaults) {
  return read(defaults, settings::firstRunAccessModeChosen);
}

// Sets both keys directly instead of calling write twice, so both values are in place before the
// single post. Any mode other than readOnly stores false for safe mode.
void SettingsStore::chooseFirstRunAccessMode(FilesystemAccessMode mode, UserDefaults& defaults) {
  defaults.set(settings::firstRunAccessModeChosen.key, true);
  defaults.set(settings::safeModeEnabled.key, mode == FilesystemAccessMode::readOnly);
  announce(settings::safeModeEnabled.notification);
}

bool SettingsStore::analyticsCollectionEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::analyticsCollectionEnabled);
}
void SettingsStore::setAnalyticsCollectionEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::analyticsCollectionEnabled, enabled);
}

bool SettingsStore::analyticsDisclosureAcknowledged(const UserDefaults& defaults) {
  return read(defaults, settings::analyticsDisclosureAcknowledged);
}
void SettingsStore::setAnalyticsDisclosureAcknowledged(bool acknowledged, UserDefaults& defaults) {
  write(defaults, settings::analyticsDisclosureAcknowledged, acknowledged);
}

PresentationMode SettingsStore::presentationMode(const UserDefaults& defaults) {
  return read(defaults, settings::presentationMode);
}
void SettingsStore::setPresentationMode(PresentationMode mode, UserDefaults& defaults) {
  write(defaults, settings::presentationMode, mode);
}

DockIconBackground SettingsStore::dockIconBackground(const UserDefaults& defaults) {
  return read(defaults, settings::dockIconBackground);
}
void SettingsStore::setDockIconBackground(DockIconBackground background, UserDefaults& defaults) {
  write(defaults, settings::dockIconBackground, background);
}

bool SettingsStore::separateWindowPerVolume(const UserDefaults& defaults) {
  return read(defaults, settings::separateWindowPerVolume);
}
void SettingsStore::setSeparateWindowPerVolume(bool separate, UserDefaults& defaults) {
  write(defaults, settings::separateWindowPerVolume, separate);
}

SoftwareUpdateChannel SettingsStore::updateChannel(const UserDefaults& defaults) {
  // An absent value compares unequal to the beta text, so it falls to production, as does any
  // other text, including a stored staging value.
  return defaults.stringValue(settings::updateChannelKey) == rawValue(SoftwareUpdateChannel::beta)
             ? SoftwareUpdateChannel::beta
             : SoftwareUpdateChannel::production;
}
void SettingsStore::setUpdateChannel(SoftwareUpdateChannel channel, UserDefaults& defaults) {
  // For staging the earlier choice stays: a stored "beta" is still "beta" afterwards. No channel
  // write posts a notification.
  if (channel != SoftwareUpdateChannel::staging) {
    defaults.set(settings::updateChannelKey, std::string(rawValue(channel)));
  }
}

bool SettingsStore::debugDiagnosticsEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::debugDiagnosticsEnabled);
}
void SettingsStore::setDebugDiagnosticsEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::debugDiagnosticsEnabled, enabled);
}

bool SettingsStore::showVisualizationRedrawTiming(const UserDefaults& defaults) {
  return read(defaults, settings::showVisualizationRedrawTiming);
}
void SettingsStore::setShowVisualizationRedrawTiming(bool show, UserDefaults& defaults) {
  write(defaults, settings::showVisualizationRedrawTiming, show);
}

bool SettingsStore::includeExpectedSystemUnreadablePaths(const UserDefaults& defaults) {
  return read(defaults, settings::includeExpectedSystemUnreadablePaths);
}
void SettingsStore::setIncludeExpectedSystemUnreadablePaths(bool include, UserDefaults& defaults) {
  write(defaults, settings::includeExpectedSystemUnreadablePaths, include);
}

std::int64_t SettingsStore::maximumRetainedClosedScans(const UserDefaults& defaults) {
  return read(defaults, settings::maximumRetainedClosedScans);
}
void SettingsStore::setMaximumRetainedClosedScans(std::int64_t limit, UserDefaults& defaults) {
  write(defaults, settings::maximumRetainedClosedScans, limit);
}

bool SettingsStore::automaticCompletedScanReleaseEnabled(const UserDefaults& defaults) {
  return read(defaults, settings::automaticCompletedScanReleaseEnabled);
}
// Shares its notification name with the retained scan limit and sends no user information, so an
// observer must read both settings again to learn which one changed.
void SettingsStore::setAutomaticCompletedScanReleaseEnabled(bool enabled, UserDefaults& defaults) {
  write(defaults, settings::automaticCompletedScanReleaseEnabled, enabled);
}

}  // namespace quorrel
