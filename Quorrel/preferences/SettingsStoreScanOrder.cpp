/*
 * Keeps an ordered list of absolute paths under one defaults key. Reads and writes go through the
 * same normalisation, so a stored list that was edited elsewhere comes back in the form the setter
 * would have written. A write stores the normalised list first and then announces that same list.
 */
#include <algorithm>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

std::vector<std::string> SettingsStore::normalizedScanPriorityPaths(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& entry : paths) {
    std::string path(trimmingWhitespaceAndNewlines(entry));
    // "~/Work" becomes the home folder plus "/Work". "~name/Work" is not expanded, so the
    // absolute-path test below drops it.
    if (path == "~" || path.starts_with("~/")) {
      path = homeDirectory() + path.substr(1);
    }
    if (!path.starts_with('/')) {
      continue;
    }
    path = standardizePath(path);
    // Compared after standardizing, so two spellings of one path count as duplicates and the first
    // keeps its place in the priority order.
    if (std::ranges::find(kept, path) == kept.end()) {
      kept.push_back(std::move(path));
    }
  }
  return kept;
}

std::vector<std::string> SettingsStore::scanPriorityPaths(const UserDefaults& defaults) {
  const std::optional<DefaultsValue> stored = defaults.object(settings::scanPriorityPathsKey);
  const DefaultsValue::Array* entries = stored ? stored->arrayValue() : nullptr;
  if (entries == nullptr) {
    return {};
  }
  std::vector<std::string> paths;
  for (const DefaultsValue& entry : *entries) {
    // Elements that are not strings are skipped without rejecting the rest of the list.
    if (const std::string* text = entry.stringValue()) {
      paths.push_back(*text);
    }
  }
  return normalizedScanPriorityPaths(paths);
}

void SettingsStore::setScanPriorityPaths(const std::vector<std::string>& paths, UserDefaults& defaults) {
  std::vector<std::string> kept = normalizedScanPriorityPaths(paths);
  DefaultsValue::Array stored;
  for (const std::string& path : kept) {
    stored.emplace_back(path);
  }
  defaults.set(settings::scanPriorityPathsKey, DefaultsValue(std::move(stored)));
  announce(settings_notifications::scanPriorityPathsChanged, {{"paths", std::move(kept)}});
}

}  // namespace quorrel
