/*
 * Keeps the guide's progress as a small JSON record and works out from it which topics are still
 * new. Reads go through `loadProgress`, which falls back from the record to the older marker file
 * and then to an empty record. Changes load the record, raise revisions in it and write the whole
 * record back. A notification follows only after the file is stored, so an observer that reloads
 * on it finds the new state.
 */
#include "Quorrel/guide/FeatureGuideProgressStore.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include <nlohmann/json.hpp>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "platform/fs/AtomicFileWrite.h"
#include "platform/fs/CreateDirectories.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/WholeFileRead.h"

namespace quorrel {
namespace {

std::string topicID(FeatureGuideTopic topic) { return std::string(rawValue(topic)); }
long long currentRevision(FeatureGuideTopic topic) { return featureGuideTopicText(topic).revision; }

// One value that is not an integer rejects the whole map rather than being skipped. An empty
// object gives an empty map, which is distinct from none.
std::optional<std::map<std::string, long long>> revisionMap(const nlohmann::json& value) {
  if (!value.is_object()) {
    return std::nullopt;
  }
  std::map<std::string, long long> map;
  for (const auto& [key, revision] : value.items()) {
    if (!revision.is_number_integer()) {
      return std::nullopt;
    }
    map[key] = revision.get<long long>();
  }
  return map;
}

// The record in `text`, or none when a required key is missing or mistyped.
std::optional<FeatureGuideProgress> decodedProgress(const std::string& text) {
  // With exceptions turned off, malformed text yields a discarded value, which is not an object
  // and so fails the next check.
  const auto json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_object() || !json.contains("schemaVersion") || !json["schemaVersion"].is_number_integer() ||
      !json.contains("seenRevisionByTopicID")) {
    return std::nullopt;
  }
  FeatureGuideProgress progress;
  progress.schemaVersion = json["schemaVersion"].get<long long>();
  auto seen = revisionMap(json["seenRevisionByTopicID"]);
  if (!seen) {
    return std::nullopt;
  }
  progress.seenRevisionByTopicID = std::move(*seen);
  // An absent key and an explicit null both mean that no initial revisions were recorded. A key
  // that is present but malformed rejects the whole record.
  if (json.contains("optionalInitialRevisionByTopicID") && !json["optionalInitialRevisionByTopicID"].is_null()) {
    progress.optionalInitialRevisionByTopicID = revisionMap(json["optionalInitialRevisionByTopicID"]);
    if (!progress.optionalInitialRevisionByTopicID) {
      return std::nullopt;
    }
  }
  return progress;
}

// A topic without an entry counts as revision 0.
long long entry(const std::map<std::string, long long>& map, const std::string& id) {
  const auto found = map.find(id);
  return found == map.end() ? 0 : found->second;
}

// The higher of the two stored revisions counts, and never less than 0: seen 1 with initial 2
// gives 2, and a lone -3 gives 0.
long long effectiveRevision(const FeatureGuideProgress& progress, FeatureGuideTopic topic) {
  const std::string id = topicID(topic);
  long long revision = entry(progress.seenRevisionByTopicID, id);
  if (progress.optionalInitialRevisionByTopicID) {
    revision = std::max(revision, entry(*progress.optionalInitialRevisionByTopicID, id));
  }
  return std::max(revision, 0LL);
}

// A missing entry starts at 0. A stored revision above the current one stays, so 3 is not lowered
// to 2.
void raise(std::map<std::string, long long>& map, FeatureGuideTopic topic) {
  auto& stored = map[topicID(topic)];
  stored = std::max(stored, currentRevision(topic));
}

}  // namespace

FeatureGuideMenuPresentation FeatureGuideMenuPresentation::make(std::size_t pendingTopicCount,
                                                                 bool hideUntilNewFeatures) {
  // The hide choice matters only in this branch; with one or more pending topics the entry is
  // visible regardless.
  if (pendingTopicCount < 1) {
    return {!hideUntilNewFeatures, "Feature Guide\u2026"};
  }
  const std::string noun = pendingTopicCount == 1 ? " Topic" : " Topics";
  return {true, "What's New \u2014 " + std::to_string(pendingTopicCount) + noun};
}

FeatureGuideProgressStore::FeatureGuideProgressStore(std::optional<std::string> directory, bool isPrivate,
                                                     NotificationCenter& center)
    : directory_(std::move(directory)), isPrivate_(isPrivate), center_(&center) {}

FeatureGuideProgressStore FeatureGuideProgressStore::makeDefault(bool isRecoverySession,
                                                                 std::optional<std::string> supportDirectory,
                                                                 std::optional<std::string> runtimeDirectory) {
  if (!isRecoverySession) {
    return FeatureGuideProgressStore(std::move(supportDirectory));
  }
  if (!runtimeDirectory || runtimeDirectory->empty()) {
    return FeatureGuideProgressStore(std::nullopt);
  }
  return FeatureGuideProgressStore(appendPathComponent(*runtimeDirectory, recoveryFolderName), true);
}

bool FeatureGuideProgressStore::isUsable() const {
  if (!directory_) {
    return false;
  }
  if (!isPrivate_) {
    return true;
  }
  // `lstat` describes a symbolic link itself rather than its target, so a link fails the directory
  // test below.
  struct stat info {};
  if (::lstat(directory_->c_str(), &info) != 0) {
    // A missing folder passes because `write` creates it; every other `lstat` error refuses the
    // folder.
    return errno == ENOENT;  // made private on the first write
  }
  // Any permission bit for group or others refuses the folder: 0700 passes, 0750 does not.
  return S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
}

FeatureGuideProgress FeatureGuideProgressStore::loadProgress() const {
  if (!isUsable()) {
    return {};
  }
  // A record that can't be read or decoded is treated like a missing one, and the marker is tried
  // next.
  if (const auto text = readWholeFile(appendPathComponent(*directory_, progressFileName))) {
    if (auto progress = decodedProgress(*text)) {
      return std::move(*progress);
    }
  }
  struct stat info {};
  // Only the marker's presence counts; its contents are not read.
  if (::lstat(appendPathComponent(*directory_, legacyMarkerFileName).c_str(), &info) == 0) {
    FeatureGuideProgress migrated;
    // The migrated record exists in memory only. It reaches the disk with the next successful
    // write.
    for (const auto topic : legacyOnboardedTopics) {
      raise(migrated.seenRevisionByTopicID, topic);
    }
    return migrated;
  }
  return {};
}

std::vector<FeatureGuideTopic> FeatureGuideProgressStore::pendingTopics(
    std::span<const FeatureGuideTopic> topics) const {
  const FeatureGuideProgress progress = loadProgress();
  std::vector<FeatureGuideTopic> pending;
  for (const auto topic : topics) {
    // An equal or higher stored revision is not pending: stored 1 against current 2 is, stored 2
    // is not.
    if (effectiveRevision(progress, topic) < currentRevision(topic)) {
      pending.push_back(topic);
    }
  }
  return pending;
}

std::expected<void, FileError> FeatureGuideProgressStore::markSeen(FeatureGuideTopic topic) const {
  // Starting from the loaded record carries the other topics' entries, and those derived from the
  // marker, into the rewritten file.
  FeatureGuideProgress progress = loadProgress();
  raise(progress.seenRevisionByTopicID, topic);
  return write(progress);
}

std::expected<void, FileError> FeatureGuideProgressStore::recordOptionalInitialRevisions() const {
  FeatureGuideProgress progress = loadProgress();
  // `value_or` copies the existing map before `emplace` replaces it, so earlier entries survive.
  // Without a map, an empty one is put in place for the loop to fill.
  auto& optional = progress.optionalInitialRevisionByTopicID.emplace(
      progress.optionalInitialRevisionByTopicID.value_or(std::map<std::string, long long>{}));
  for (const auto topic : allCases<FeatureGuideTopic>()) {
    if (std::ranges::find(initialSetupTopics, topic) == initialSetupTopics.end()) {
      raise(optional, topic);
    }
  }
  return write(progress);
}

std::expected<void, FileError> FeatureGuideProgressStore::write(const FeatureGuideProgress& progress) const {
  if (!directory_) {
    return std::unexpected(FileError{ENOENT, "find a folder for", std::string(progressFileName)});
  }
  // Creation comes before the usability check, because that check also accepts a folder that does
  // not exist yet.
  if (auto created = createDirectories(*directory_, isPrivate_ ? 0700 : 0777); !created) {
    return std::unexpected(created.error());
  }
  // For a private folder this looks at what now stands at the path, including one that was already
  // there with another owner or wider permissions.
  if (!isUsable()) {
    return std::unexpected(FileError{EPERM, "trust the folder of", std::string(progressFileName)});
  }
  nlohmann::json json;
  json["schemaVersion"] = progress.schemaVersion;
  json["seenRevisionByTopicID"] = progress.seenRevisionByTopicID;
  // The key is left out when there is no map, so the next load gives none again instead of an
  // empty map.
  if (progress.optionalInitialRevisionByTopicID) {
    json["optionalInitialRevisionByTopicID"] = *progress.optionalInitialRevisionByTopicID;
  }
  // A failure returns here, before the notification is posted.
  if (auto written = writeFileAtomically(appendPathComponent(*directory_, progressFileName), json.dump(2) + "\n");
      !written) {
    return written;
  }
  center_->post(std::string(didChangeNotification));
  return {};
}

FeatureGuideMenuPresentation featureGuideMenuPresentation(const FeatureGuideProgressStore& store,
                                                          const UserDefaults& defaults) {
  return FeatureGuideMenuPresentation::make(store.pendingTopics(allCases<FeatureGuideTopic>()).size(),
                                            SettingsStore::read(defaults, settings::featureGuideHideUntilNewFeatures));
}

}  // namespace quorrel
