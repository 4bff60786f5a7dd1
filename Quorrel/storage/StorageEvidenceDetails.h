#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// Which detail section an evidence row carries, by its code.
enum class StorageEvidenceSection { none, mountBoundary, identityBoundary, unreadable, exclusion };

StorageEvidenceSection storageEvidenceSection(std::string_view code);

// The retained boundaries of one kind (mount points, or unverified file systems) and how many
// were met without being kept. Both counts never negative.
struct StorageBoundaryDetailsPresentation {
  std::int64_t observedCount = 0;
  std::vector<ScanFilesystemBoundaryObservation> locations;
  std::int64_t omittedCount = 0;
  bool reportIsAvailable = false;

  static StorageBoundaryDetailsPresentation mountBoundaries(const std::optional<ScanCoverageSnapshot>& coverage);
  static StorageBoundaryDetailsPresentation identityBoundaries(const std::optional<ScanCoverageSnapshot>& coverage);

  // "Show 1,234 boundary paths" (grouped in the user's locale)
  std::string mountLabel() const;
  // "Show 2 unverified paths"
  std::string identityLabel() const;
  std::string_view mountEmptyMessage() const;
  std::string_view identityEmptyMessage() const;
  // "3 additional mount-boundary paths were not retained."; none when nothing was left out of a report.
  std::optional<std::string> mountOmittedLine() const;
  // "1 additional path was not retained."; none when nothing was left out.
  std::optional<std::string> omittedLine() const;

  static constexpr std::string_view mountDetail =
      "Mounted filesystem \u2014 visible as a directory, but its contents were not scanned.";
  static constexpr std::string_view identityDetail =
      "Filesystem identity unavailable \u2014 Quorrel did not traverse this directory because its filesystem could "
      "not be verified safely.";
  // What a screen reader says for one retained row; `path` as displayed.
  static std::string mountRowAccessibilityLabel(std::string_view path);
  static std::string identityRowAccessibilityLabel(std::string_view path);
  static constexpr std::string_view mountHint = "Expands the exact mounted-filesystem paths where scanning stopped";
  static constexpr std::string_view identityHint = "Expands exact paths whose filesystem identity could not be verified";
  // The mount label's hint follows whether its paths are shown.
  static std::string_view mountToggleHint(bool expanded);

  friend bool operator==(const StorageBoundaryDetailsPresentation&, const StorageBoundaryDetailsPresentation&) = default;
};

// The unreadable items a scan met; the list itself is the Unreadable Items window's.
struct StorageUnreadableDetailsPresentation {
  std::int64_t observedCount = 0;
  std::vector<ScanUnreadableObservation> observations;
  std::int64_t omittedCount = 0;
  bool reportIsAvailable = false;
  UnreadableItemsSnapshot snapshot;  // what the Unreadable Items window will list

  static StorageUnreadableDetailsPresentation of(const std::optional<ScanCoverageSnapshot>& coverage);

  // "View 1 Unreadable Item…"
  std::string buttonTitle() const;
  static std::string_view buttonHelp(bool canShow);
  static constexpr std::string_view caption = "Opens the retained path list with File Manager and Rescan actions.";
  static constexpr std::string_view hint = "Opens the dedicated unreadable-items window";

  friend bool operator==(const StorageUnreadableDetailsPresentation&, const StorageUnreadableDetailsPresentation&) = default;
};

// The exclusion rules a scan ran with and what they matched.
struct StorageExclusionDetailsPresentation {
  std::int64_t observedMatchCount = 0;
  std::vector<ScanExclusionDescriptor> descriptors;
  std::int64_t undescribedRuleCount = 0;
  bool canRescan = false;

  static StorageExclusionDetailsPresentation of(const std::optional<ScanCoverageSnapshot>& coverage, bool canRescan);

  // "Show 1234 active rules" (plain digits)
  std::string label() const;
  std::string matchedLine() const;
  static std::string_view originText(ScanExclusionOrigin origin);
  // "1 active rule has no display pattern."; none without undescribed rules.
  std::optional<std::string> undescribedLine() const;
  // When there is nothing to list.
  std::optional<std::string_view> noDescriptionsLine() const;
  static constexpr std::string_view footnote =
      "These are the rules this scan ran with. Edits in Settings apply to the next scan, not this list.";
  static std::string_view manageHelp(bool canOpenSettings);
  std::string_view rescanHelp() const;
  std::string_view rescanHint() const;
  static constexpr std::string_view hint = "Expands active exclusion rule patterns and count limitations";
  static constexpr std::string_view manageHint = "Opens Settings to manage rules for the next scan";

  friend bool operator==(const StorageExclusionDetailsPresentation&, const StorageExclusionDetailsPresentation&) = default;
};

}  // namespace quorrel
