// The exclusion-rule settings of SettingsStore.
#include <algorithm>
#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// Exact, case-sensitive match against the catalogue. Both the read and the write of the disabled
// codes filter through it, so removing or renaming a catalogue code makes choices stored under the
// old code stop counting.
bool isBuiltInExclusionCode(std::string_view code) {
  return std::ranges::any_of(SettingsStore::builtInExclusionRules,
                             [code](const SettingsStore::BuiltInExclusionRule& rule) { return rule.code == code; });
}

// The strings of a stored array in order; anything else stored reads as no strings.
std::vector<std::string> storedStrings(const UserDefaults& defaults, std::string_view key) {
  std::vector<std::string> strings;
  // Kept in a local because the array pointer taken from it is used until the end of the loop.
  std::optional<DefaultsValue> stored = defaults.object(key);
  const DefaultsValue::Array* array = stored ? stored->arrayValue() : nullptr;
  // Covers both an absent key and a stored value that is not an array.
  if (array == nullptr) {
    return strings;
  }
  for (const DefaultsValue& element : *array) {
    // One element of another type does not spoil the list: "a", 5, "" gives "a" and "".
    if (const std::string* text = element.stringValue()) {
      strings.push_back(*text);
    }
  }
  return strings;
}

DefaultsValue::Array storedArray(const std::vector<std::string>& strings) {
  return DefaultsValue::Array(strings.begin(), strings.end());
}

}  // namespace

// The scanner applies each rule only where it suits the scan root; on Linux these macOS places
// are simply absent, and the codes stay so that a stored choice keeps its meaning.
const std::array<SettingsStore::BuiltInExclusionRule, 7> SettingsStore::builtInExclusionRules{{
    {"system_volume", "/System"},
    {"time_machine_local_snapshots", "/Volumes/com.apple.TimeMachine.localsnapshots"},
    {"time_machine_hidden_mount", "/Volumes/.timemachine"},
    {"mobile_backups", "/.MobileBackups"},
    {"virtual_memory", "/private/var/vm"},
    {"alternate_root_namespace", "/.nofollow"},
    {"nested_mounted_volumes", "/Volumes/*"},
}};

const std::vector<std::string>& SettingsStore::builtInExclusionPatterns() {
  // Built on the first call and then shared, in catalogue order; the returned reference stays
  // valid for later calls.
  static const std::vector<std::string> patterns = [] {
    std::vector<std::string> list;
    for (const BuiltInExclusionRule& rule : builtInExclusionRules) {
      list.emplace_back(rule.pattern);
    }
    return list;
  }();
  return patterns;
}

// Does no trimming or blank filtering, unlike the setter, so strings stored by other means come
// back exactly as they are.
std::vector<std::string> SettingsStore::customExclusionPatterns(const UserDefaults& defaults) {
  return storedStrings(defaults, settings::customExclusionPatternsKey);
}

void SettingsStore::setCustomExclusionPatterns(const std::vector<std::string>& patterns, UserDefaults& defaults) {
  std::vector<std::string> kept;
  for (const std::string& pattern : patterns) {
    // The view points into the caller's string, and emplace_back below makes the owned copy. "
    // *.tmp " is kept as "*.tmp" and a string of spaces is dropped; order and duplicates are
    // preserved.
    std::string_view trimmed = trimmingWhitespaceAndNewlines(pattern);
    if (!trimmed.empty()) {
      kept.emplace_back(trimmed);
    }
  }
  defaults.set(settings::customExclusionPatternsKey, storedArray(kept));
  announce(settings_notifications::customExclusionsChanged, {{"patterns", kept}});
}

std::set<std::string> SettingsStore::disabledBuiltInExclusionCodes(const UserDefaults& defaults) {
  std::set<std::string> codes;
  for (std::string& code : storedStrings(defaults, settings::disabledBuiltInExclusionCodesKey)) {
    // Unknown codes are skipped in the result but stay in the store until the next write; repeated
    // codes collapse in the set.
    if (isBuiltInExclusionCode(code)) {
      codes.insert(std::move(code));
    }
  }
  return codes;
}

// Replaces the whole stored list. Given "virtual_memory", "foo" and "mobile_backups", it stores
// "mobile_backups", "virtual_memory". The notification is the one custom patterns use, so
// observers tell the two apart by the user information key.
void SettingsStore::setDisabledBuiltInExclusionCodes(const std::set<std::string>& codes, UserDefaults& defaults) {
  std::vector<std::string> kept;  // a std::set iterates in ascending order
  std::ranges::copy_if(codes, std::back_inserter(kept), isBuiltInExclusionCode);
  defaults.set(settings::disabledBuiltInExclusionCodesKey, storedArray(kept));
  announce(settings_notifications::customExclusionsChanged, {{"disabledBuiltInCodes", kept}});
}

}  // namespace quorrel
