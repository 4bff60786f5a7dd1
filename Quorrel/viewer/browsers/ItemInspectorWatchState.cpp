/*
 * Finds the Watch state of one item by scanning the change log front to back, so the first entry
 * with exactly that path wins.
 */
#include "Quorrel/viewer/browsers/ItemInspectorWatchState.h"

namespace quorrel {

ItemInspectorWatchState ItemInspectorWatchState::make(std::string_view path,
                                                      const std::vector<ViewerChangeLogEntry>& changeLog) {
  for (const ViewerChangeLogEntry& entry : changeLog) {
    if (entry.fullPath == path) {
      return {ItemInspectorWatchActivity{entry.kind, entry.time, entry.updateID}};
    }
  }
  return {};
}

}  // namespace quorrel
