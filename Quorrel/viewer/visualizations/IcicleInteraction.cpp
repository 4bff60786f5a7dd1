/*
 * Turns pointer positions over the laid-out boxes into tap and zoom callbacks, and maps selected
 * paths to the boxes that represent them. Clicks and the menu target share one hit test, which
 * relies on parents preceding their children in the span. The stored hover position links a
 * secondary click to the menu target.
 */
#include "Quorrel/viewer/visualizations/IcicleInteraction.h"

#include <unordered_map>
#include <unordered_set>

#include "platform/fs/FilePath.h"

namespace quorrel {

const IcicleInteraction::Box* IcicleInteraction::hit(std::span<const Box> boxes, LayoutPoint at) {
  // Scanning backwards meets children before their parents, so the first box containing the point
  // is the deepest. Half-open edges give a point on a shared border to one neighbour: x = 100
  // belongs to the box starting there, not the one ending there.
  for (std::size_t index = boxes.size(); index-- > 0;) {
    const LayoutRect& rect = boxes[index].rect;
    if (rect.x <= at.x && at.x < rect.x + rect.width && rect.y <= at.y && at.y < rect.y + rect.height) {
      return &boxes[index];
    }
  }
  return nullptr;
}

void IcicleInteraction::click(const Frame& frame, LayoutPoint at) const {
  if (const Box* box = hit(frame.boxes, at)) {
    callbacks_.onTap(box->id);
  }
}

void IcicleInteraction::doubleClick(const Frame& frame, LayoutPoint at) const {
  if (const Box* box = hit(frame.boxes, at)) {
    callbacks_.onZoom(box->id);
  }
}

void IcicleInteraction::secondaryClick(const Frame& frame, LayoutPoint at) {
  // Must be set before menuTarget, which reads it, so that the selection and the menu agree on the
  // item.
  hoverLocation = at;
  const std::string target = menuTarget(frame);
  if (frame.selectedPath != target) {
    callbacks_.onTap(target);
  }
}

std::string IcicleInteraction::menuTarget(const Frame& frame) const {
  const Box* box = hoverLocation ? hit(frame.boxes, *hoverLocation) : nullptr;
  return box != nullptr ? box->id : frame.parentPath;
}

std::vector<const IcicleInteraction::Box*> IcicleInteraction::selection(std::span<const Box> boxes,
                                                                         const std::set<std::string>& selected) {
  std::vector<const Box*> found;
  if (boxes.empty() || selected.empty()) {
    return found;
  }
  // The keys are views into the box ids, and the result points into the span, so the boxes must
  // outlive both.
  std::unordered_map<std::string_view, const Box*> byPath;
  byPath.reserve(boxes.size());
  for (const Box& box : boxes) {
    byPath[box.id] = &box;
  }
  std::unordered_set<const Box*> lit;
  for (const std::string& start : selected) {  // a std::set walks in ascending order
    std::string_view path = start;
    while (!path.empty()) {
      if (const auto box = byPath.find(path); box != byPath.end()) {
        // Selecting "/a/b/c" and "/a/b/d" when just "/a/b" is drawn resolves twice to that box;
        // the set lets it in once. The walk stops either way, so higher ancestors are not lit.
        if (lit.insert(box->second).second) {
          found.push_back(box->second);
        }
        break;
      }
      const std::string_view parent = deletingLastPathComponent(path);
      // A path that is its own parent has nowhere further to climb; without this test the loop
      // would not end.
      if (parent == path) {
        break;
      }
      path = parent;
    }
  }
  return found;
}

}  // namespace quorrel
