#pragma once

#include <expected>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/menubar/FeatureGuideTopic.h"
#include "platform/fs/FileError.h"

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

// Which Feature Guide topics are new to the user, kept in "feature-guide-progress.json" in one
// folder. A user who has only the older "onboarded.marker" there counts as having seen the first
// guide's topics. Every call reads the file afresh and blocks on the disk briefly (a few hundred
// bytes). A store without a folder keeps nothing: every topic stays new and every write fails.
class FeatureGuideProgressStore {
 public:
  static constexpr std::string_view progressFileName = "feature-guide-progress.json";
  static constexpr std::string_view legacyMarkerFileName = "onboarded.marker";

  explicit FeatureGuideProgressStore(std::optional<std::string> directory);

  // The topics of `topics` not yet seen at their current revision, in the given order.
  std::vector<FeatureGuideTopic> pendingTopics(std::span<const FeatureGuideTopic> topics) const;
  std::expected<void, FileError> markSeen(FeatureGuideTopic topic) const;
  // After the initial setup: every topic it did not show stops counting as new at its current
  // revision (a higher stored value stays).
  std::expected<void, FileError> recordInitialSetupFinished() const;

  FeatureGuideProgress loadProgress() const;

 private:
  std::expected<void, FileError> write(const FeatureGuideProgress& progress) const;

  std::optional<std::string> directory_;
};

}  // namespace quorrel
