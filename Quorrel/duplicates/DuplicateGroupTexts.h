#pragma once

#include <cstdint>
#include <string>

#include "core/analysis/duplicates/records/VerifiedDuplicateGroup.h"

namespace quorrel {

// The words of one verified group in the duplicates window's list and detail.

// A file-style byte count; a negative figure reads as zero.
std::string duplicateSizeText(std::int64_t bytes);
// "Frees 2 MB", or "Frees up to 2 MB (not measured)" for a group whose extents were not measured.
std::string duplicateReclaimText(const VerifiedDuplicateGroup& group);
// "3 copies · 1 MB each", then the hard-link and already-shared pieces when they apply.
std::string duplicateCopySummaryText(const VerifiedDuplicateGroup& group, std::int64_t pathCount);
// The paths of all the group's objects.
std::int64_t duplicatePathCount(const VerifiedDuplicateGroup& group);
// The list row's label: the reclaim text, the copies and the size of each.
std::string duplicateGroupAccessibilityLabel(const VerifiedDuplicateGroup& group);

}  // namespace quorrel
