/*
 * Judges a shown copy by comparing its analysed observation with a fresh read, and words the
 * outcome as a badge. The checks run in order and the first that applies decides.
 */
#include "Quorrel/duplicates/DuplicateDisplayedFileState.h"

namespace quorrel {

DuplicateDisplayedFileState displayedFileState(
    const DuplicatePathObservation& analysed,
    const std::expected<DuplicatePathObservation, DuplicateFileReaderError>& fresh) {
  if (!fresh) {
    return DuplicateDisplayedFileState::removed;
  }
  // Tested before the version compare, so an offline copy reads as offline even when its identity,
  // size or time differs too.
  if (fresh->residency == DuplicateFileResidency::offline) {
    return DuplicateDisplayedFileState::offline;
  }
  return analysed.matchesVersion(*fresh) ? DuplicateDisplayedFileState::live
                                         : DuplicateDisplayedFileState::changedSinceAnalysis;
}

std::string_view badgeText(DuplicateDisplayedFileState state) {
  switch (state) {
    case DuplicateDisplayedFileState::live: return "";
    case DuplicateDisplayedFileState::removed: return "Removed";
    case DuplicateDisplayedFileState::changedSinceAnalysis: return "Changed since analysis";
    case DuplicateDisplayedFileState::offline: return "Offline";
  }
  return "";
}

}  // namespace quorrel
