#pragma once

#include <expected>
#include <string_view>

#include "core/analysis/duplicates/records/DuplicateFileReaderError.h"
#include "core/analysis/duplicates/records/DuplicatePathObservation.h"

namespace quorrel {

// What a re-check found of a shown copy; a path without a re-check counts as live.
enum class DuplicateDisplayedFileState { live, removed, changedSinceAnalysis, offline };

// The state of a copy from a fresh read of its metadata: any failure is removed, content not
// present locally is offline, and a different identity, size or time is changed. The allocated
// size and the link count do not count.
DuplicateDisplayedFileState displayedFileState(
    const DuplicatePathObservation& analysed,
    const std::expected<DuplicatePathObservation, DuplicateFileReaderError>& fresh);

// "Removed", "Changed since analysis", "Offline"; empty for live.
std::string_view badgeText(DuplicateDisplayedFileState state);

}  // namespace quorrel
