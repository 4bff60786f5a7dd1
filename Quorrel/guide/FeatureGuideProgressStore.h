#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/guide/FeatureGuideTopic.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/fs/FileError.h"
#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

// The Feature Guide's stored progress: per topic identifier, the highest revision the user paged
// past, and the revisions of the topics the initial setup skipped (none until it finished).
// Identifiers of no known topic are kept through every rewrite.
struct FeatureGuideProgress {
  long long schemaVersion = 1;
  std::map<std::string, long long> seenRevisionByTopicID;
  std::optional<std::map<std::string, long long>> optionalInitialRevisionByTopicID;
  friend bool operator==(const FeatureGuideProgress&, const FeatureGuideProgress&) = default;
};

// How the status menu shows its Feature Guide entry: "Feature Guide…" while nothing is new (hidden
// when the user chose to hide it until new features arrive), else "What's New — N Topic(s)".
struct FeatureGuideMenuPresentation {
  bool isVisible = true;
  std::string title;

  static FeatureGuideMenuPresentation make(std::size_t pendingTopicCount, bool hideUntilNewFeatures);
  friend bool operator==(const FeatureGuideMenuPresentation&, const FeatureGuideMenuPresentation&) = default;
};

// Which Feature Guide topics are new to the user, kept in "feature-guide-progress.json" in one
// folder. A user who has only the older "onboarded.marker" there counts as having seen the first
// guide's topics. Every call reads the file afresh and blocks on the disk briefly (a few hundred
// bytes). A store without a folder keeps nothing: every topic stays new and every write fails.
// Each successful write posts ".featureGuideProgressChanged" on `center`.
class FeatureGuideProgressStore {
 public:
  static constexpr std::string_view progressFileName = "feature-guide-progress.json";
  static constexpr std::string_view legacyMarkerFileName = "onboarded.marker";
  static constexpr std::string_view didChangeNotification = "ca.norrick.Quorrel.featureGuideProgressChanged";
  static constexpr std::string_view recoveryFolderName = "Quorrel-Command-Key-Recovery";

  // A private folder (`isPrivate`) is made 0700 and used only while it is a real folder of ours,
  // never through a link: one another user could plant is neither read nor written.
  explicit FeatureGuideProgressStore(std::optional<std::string> directory, bool isPrivate = false,
                                     NotificationCenter& center = NotificationCenter::defaultCenter());

  // The app's store: in the support folder, or in a Recovery session in the private folder
  // `recoveryFolderName` of the user's runtime folder (none without one: nothing is kept), so the
  // real progress is neither read nor changed.
  static FeatureGuideProgressStore makeDefault(bool isRecoverySession, std::optional<std::string> supportDirectory,
                                               std::optional<std::string> runtimeDirectory);

  // The topics of `topics` not yet seen at their current revision, in the given order.
  std::vector<FeatureGuideTopic> pendingTopics(std::span<const FeatureGuideTopic> topics) const;
  std::expected<void, FileError> markSeen(FeatureGuideTopic topic) const;
  // After the initial setup: every topic it did not show stops counting as new at its current
  // revision (a higher stored value stays).
  std::expected<void, FileError> recordOptionalInitialRevisions() const;

  FeatureGuideProgress loadProgress() const;

 private:
  std::expected<void, FileError> write(const FeatureGuideProgress& progress) const;

  // The folder when it may be used: a private one must be our own real folder.
  bool isUsable() const;

  std::optional<std::string> directory_;
  bool isPrivate_;
  NotificationCenter* center_;
};

// The status menu's Feature Guide entry now: every topic still new in `store`, and the user's
// hide-until-new-features choice in `defaults` (absent: hide).
FeatureGuideMenuPresentation featureGuideMenuPresentation(const FeatureGuideProgressStore& store,
                                                          const UserDefaults& defaults);

}  // namespace quorrel
