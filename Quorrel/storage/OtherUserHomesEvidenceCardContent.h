#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/coverageviews/UnreadableItemsSnapshot.h"
#include "Quorrel/storage/OtherUserHomesEvidencePresentation.h"
#include "core/coverage/ScanCoverageSnapshot.h"

namespace quorrel {

// The "Other user folders" card of the storage summary: other users' homes the scan could not
// measure, with no size put on them, and the unreadable items (those homes included) its button
// opens. None without coverage or without such a home.
struct OtherUserHomesEvidenceCardContent {
  OtherUserHomesEvidencePresentation presentation;
  UnreadableItemsSnapshot unreadableSnapshot;

  // `currentUserHomePath` is this user's own home, never listed.
  static std::optional<OtherUserHomesEvidenceCardContent> of(const std::optional<ScanCoverageSnapshot>& coverage,
                                                             const std::string& currentUserHomePath);

  // "Other user home not fully measured", plural from two homes on.
  std::string title() const;
  std::string detail() const { return presentation.summary(); }
  std::string accessibilityValue() const { return std::string(sizeText) + ". " + detail(); }

  static constexpr std::string_view header = "Other user folders";
  static constexpr std::string_view sizeText = "Size unknown";
  static constexpr std::string_view accessibilityHint = "Opens Unreadable Items";

  friend bool operator==(const OtherUserHomesEvidenceCardContent&, const OtherUserHomesEvidenceCardContent&) = default;
};

// This user's home from the password database, else the one the environment names.
std::string ownHomeForStorageEvidence();

}  // namespace quorrel
