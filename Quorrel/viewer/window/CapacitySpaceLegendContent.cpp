/*
 * Decides whether the legend fits the render on screen, then turns its byte counts into texts. One
 * positive count is enough for a legend; entries() leaves out the other, so 0 other used and 40
 * free bytes give a single entry.
 */
#include "Quorrel/viewer/window/CapacitySpaceLegendContent.h"

#include "platform/format/ByteCountFormatter.h"

namespace quorrel {

std::optional<CapacitySpaceLegendContent> CapacitySpaceLegendContent::of(bool treemapActive,
                                                                         const TreemapLayoutKey* renderKey,
                                                                         std::string_view treemapZoomedPath) {
  // The render can be of another folder than the one now zoomed to, and its figures would then
  // describe the wrong picture.
  if (!treemapActive || renderKey == nullptr || renderKey->zoomedPath != treemapZoomedPath ||
      (renderKey->freeSpaceBytes <= 0 && renderKey->unscannedSpaceBytes < 1)) {
    return std::nullopt;
  }
  return CapacitySpaceLegendContent{renderKey->unscannedSpaceBytes, renderKey->freeSpaceBytes, renderKey->freeSpaceStyle};
}

std::vector<CapacitySpaceLegendContent::Entry> CapacitySpaceLegendContent::entries() const {
  std::vector<Entry> result;
  if (otherUsedBytes >= 1) {
    // The two bytes are a middle dot in UTF-8; the space after them ends the hex escape.
    result.push_back({EntryKind::otherUsed,
                      "Other used \xC2\xB7 " + formatFileByteCount(otherUsedBytes) + " (estimated)",
                      "Occupied, not mapped to scanned files"});
  }
  if (freeBytes >= 1) {
    result.push_back({EntryKind::free, "Free \xC2\xB7 " + formatFileByteCount(freeBytes), "Available for new files"});
  }
  return result;
}

}  // namespace quorrel
