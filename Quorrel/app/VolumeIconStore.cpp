/*
 * Keeps the icons chosen for volumes in one defaults dictionary, from a volume's key to either a
 * symbol name or "emoji:" and a character. Reads look up the key and fall back to a symbol derived
 * from the kind of root. Changes read the whole dictionary, alter one entry, write it all back and
 * then post the key of the changed volume. Nothing here locks across those steps, so of two
 * overlapping changes the later write wins.
 */
#include "Quorrel/app/VolumeIconStore.h"

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::string_view kEmojiPrefix = "emoji:";

// Removes one slash at most and leaves the root alone: "/Volumes/Data/" becomes "/Volumes/Data",
// and "/" stays "/". Both spellings of a path thus give the same key.
std::string_view withoutTrailingSlash(std::string_view path) {
  if (path != "/" && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return path;
}

void storeIcons(const std::map<std::string, std::string>& icons, const std::string& key, UserDefaults& defaults) {
  DefaultsValue::Dictionary dictionary;
  for (const auto& [volume, icon] : icons) {
    dictionary.emplace(volume, icon);
  }
  // Written before the notification, so an observer that reads the icons in response finds the new
  // ones.
  defaults.set(settings::volumeIconsKey, std::move(dictionary));
  VolumeIconStore::postIconsChanged(key);
}

}  // namespace

std::string VolumeIconStore::volumeKey(const VolumeInfo& volume) {
  // A named copy, because the trimmed view below points into it.
  const std::string storedUUID = volume.volumeUUID.value_or(std::string());
  const std::string_view uuid = trimmingWhitespaceAndNewlines(storedUUID);
  // A scanned folder is keyed by its path even if it carries a volume UUID, so it does not share
  // its volume's icon. A volume with a missing or blank UUID also falls back to its path.
  if (volume.rootKind == ScanRootKind::volume && !uuid.empty()) {
    return "uuid:" + std::string(uuid);
  }
  return "path:" + std::string(withoutTrailingSlash(volume.rootURL));
}

std::string VolumeIconStore::defaultSymbolName(const VolumeInfo& volume) {
  if (volume.rootKind == ScanRootKind::directory) {
    return "folder";
  }
  if (withoutTrailingSlash(volume.rootURL) == "/") {
    return "internaldrive";
  }
  return volume.isLocal ? "externaldrive" : "server.rack";
}

std::map<std::string, std::string> VolumeIconStore::storedIcons(const UserDefaults& defaults) {
  std::map<std::string, std::string> icons;
  // Held in a local because `dictionary` points into it.
  std::optional<DefaultsValue> stored = defaults.object(settings::volumeIconsKey);
  const DefaultsValue::Dictionary* dictionary = stored ? stored->dictionaryValue() : nullptr;
  if (dictionary == nullptr) {
    return icons;
  }
  for (const auto& [key, value] : *dictionary) {
    const std::string* icon = value.stringValue();
    // Entries that are not text, or are empty, are skipped, and so they disappear from the store
    // at the next change of any icon.
    if (icon != nullptr && !icon->empty()) {
      icons.emplace(key, *icon);
    }
  }
  return icons;
}

VolumeIconValue VolumeIconStore::icon(const VolumeInfo& volume, const UserDefaults& defaults) {
  const auto icons = storedIcons(defaults);
  const auto found = icons.find(volumeKey(volume));
  if (found == icons.end()) {
    return {VolumeIconValue::Symbol{defaultSymbolName(volume)}};
  }
  const std::string& stored = found->second;
  if (stored.starts_with(kEmojiPrefix)) {
    // Only the first character after the prefix is used, whatever else the stored text holds.
    const std::string_view character = firstCharacter(std::string_view(stored).substr(kEmojiPrefix.size()));
    if (!character.empty()) {
      return {VolumeIconValue::Emoji{std::string(character)}};
    }
  }
  // "emoji:" alone was never written by the setters; it reads as a symbol of that name.
  return {VolumeIconValue::Symbol{stored}};
}

// For callers that can show only symbols: a volume with an emoji gets its default symbol.
std::string VolumeIconStore::symbolName(const VolumeInfo& volume, const UserDefaults& defaults) {
  VolumeIconValue value = icon(volume, defaults);
  if (auto* symbol = std::get_if<VolumeIconValue::Symbol>(&value.value)) {
    return std::move(symbol->name);
  }
  return defaultSymbolName(volume);
}

void VolumeIconStore::setSymbol(std::string_view name, const VolumeInfo& volume, UserDefaults& defaults) {
  const std::string_view trimmed = trimmingWhitespaceAndNewlines(name);
  // A blank name keeps the current icon and posts nothing; resetIcon is the way to clear it.
  if (trimmed.empty()) {
    return;
  }
  const std::string key = volumeKey(volume);
  auto icons = storedIcons(defaults);
  icons[key] = std::string(trimmed);
  storeIcons(icons, key, defaults);
}

void VolumeIconStore::setEmoji(std::string_view text, const VolumeInfo& volume, UserDefaults& defaults) {
  // Trimmed first, so leading blanks are not taken as the character. Text such as " AB" stores
  // "emoji:A".
  const std::string_view character = firstCharacter(trimmingWhitespaceAndNewlines(text));
  if (character.empty()) {
    return;
  }
  const std::string key = volumeKey(volume);
  auto icons = storedIcons(defaults);
  icons[key] = std::string(kEmojiPrefix) + std::string(character);
  storeIcons(icons, key, defaults);
}

void VolumeIconStore::resetIcon(const VolumeInfo& volume, UserDefaults& defaults) {
  const std::string key = volumeKey(volume);
  auto icons = storedIcons(defaults);
  // Erasing an absent key is harmless, but the dictionary is still written and the notification
  // still posted.
  icons.erase(key);
  storeIcons(icons, key, defaults);
}

void VolumeIconStore::postIconsChanged(const std::string& volumeKey) {
  NotificationCenter::defaultCenter().post(std::string(settings_notifications::volumeIconsChanged),
                                           {{"volumeKey", volumeKey}});
}

}  // namespace quorrel
