#include "core/coverage/records/ScanUnreadableObservation.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// System places whose contents are closed to normal users, matched as the path itself or as a
// prefix followed by "/". The last two are this system's counterparts of root's home and of the
// audit trail.
constexpr std::array<std::string_view, 15> kRestrictedPrefixes{
    "/System",
    "/var/db",
    "/var/root",
    "/var/protected",
    "/var/audit",
    "/private/var/db",
    "/private/var/root",
    "/private/var/protected",
    "/private/var/audit",
    "/Library/Apple",
    "/System/Volumes/Data/private/var/db",
    "/System/Volumes/Data/private/var/root",
    "/System/Volumes/Data/private/var/protected",
    "/root",
    "/var/log/audit",
};

// Folders a filesystem keeps for itself at its root; "lost+found" is the one Linux filesystems
// create, readable by root only.
constexpr std::array<std::string_view, 6> kVolumeSystemFolders{
    ".DocumentRevisions-V100", ".Spotlight-V100", ".TemporaryItems", ".Trashes", ".fseventsd", "lost+found",
};

// Library folders of a home that privacy protection withholds from other apps.
constexpr std::array<std::string_view, 10> kPrivacyProtectedLibraryFolders{
    "Accounts", "Calendars", "HomeKit",     "IdentityServices", "Mail", "Messages", "PersonalizationPortrait",
    "Safari",   "Shortcuts", "Suggestions",
};

bool contains(auto& list, std::string_view value) { return std::ranges::find(list, value) != list.end(); }

bool hasRestrictedPrefix(std::string_view path) {
  return std::ranges::any_of(kRestrictedPrefixes, [path](std::string_view prefix) { return isPathInside(path, prefix); });
}

// Whether components [0, index) name the root of a volume: "/" itself, the data volume of the
// system, a volume under /Volumes, or a removable volume where Linux mounts them (/media/<user>/<name>,
// /run/media/<user>/<name>, /mnt/<name>).
bool isVolumeRoot(const std::vector<std::string>& components, std::size_t index) {
  switch (index) {
    case 0:
      return true;
    case 2:
      return components[0] == "Volumes" || components[0] == "mnt";
    case 3:
      return (components[0] == "System" && components[1] == "Volumes" && components[2] == "Data") ||
             components[0] == "media";
    case 4:
      return components[0] == "run" && components[1] == "media";
    default:
      return false;
  }
}

// nullopt when no volume-level system folder appears in the path (the next test decides).
std::optional<bool> volumeSystemFolderVerdict(const std::vector<std::string>& components) {
  const auto found =
      std::ranges::find_if(components, [](const std::string& name) { return contains(kVolumeSystemFolders, name); });
  if (found == components.end()) {
    return std::nullopt;
  }
  if (isVolumeRoot(components, static_cast<std::size_t>(found - components.begin()))) {
    return true;
  }
  return std::nullopt;
}

bool isPrivacyProtectedLibraryFolder(const std::vector<std::string>& components) {
  const auto last = std::ranges::find(components.rbegin(), components.rend(), std::string_view("Library"));
  if (last == components.rend()) {
    return false;
  }
  const std::size_t library = static_cast<std::size_t>(components.rend() - last) - 1;
  return library >= 2 && components[library - 2] == "Users" && library + 1 < components.size() &&
         contains(kPrivacyProtectedLibraryFolders, components[library + 1]);
}

}  // namespace

bool ScanUnreadableObservation::isExpectedSystemRestriction(std::string_view path) {
  const std::string standardized = standardizePath(path);
  if (hasRestrictedPrefix(standardized)) {
    return true;
  }
  const std::vector<std::string> components = pathComponents(standardized);
  if (auto verdict = volumeSystemFolderVerdict(components)) {
    return *verdict;
  }
  return isPrivacyProtectedLibraryFolder(components);
}

ScanUnreadableObservation ScanUnreadableObservation::classify(std::string_view path, int errorNumber) {
  std::string standardized = standardizePath(path);
  const ScanUnreadableReason reason = scanUnreadableReason(errorNumber);
  const bool expected = reason == ScanUnreadableReason::permissionDenied && isExpectedSystemRestriction(standardized);
  return ScanUnreadableObservation{
      std::move(standardized), reason,
      expected ? ScanUnreadableClassification::expectedSystemRestriction : ScanUnreadableClassification::other,
      scanUnreadableDenialMechanism(errorNumber)};
}

nlohmann::ordered_json ScanUnreadableObservation::toJson() const {
  nlohmann::ordered_json json;
  writeFileName(json, "path", path);
  json["reason"] = rawValue(reason);
  json["classification"] = rawValue(classification);
  if (denialMechanism) {
    json["denialMechanism"] = rawValue(*denialMechanism);
  }
  return json;
}

std::expected<ScanUnreadableObservation, JsonDecodeError> ScanUnreadableObservation::fromJson(
    const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanUnreadableObservation observation{fields.fileName("path"), fields.required<ScanUnreadableReason>("reason"),
                                        fields.required<ScanUnreadableClassification>("classification"),
                                        fields.optional<ScanUnreadableDenialMechanism>("denialMechanism")};
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return observation;
}

}  // namespace quorrel
