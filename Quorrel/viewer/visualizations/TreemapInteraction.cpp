/*
 * Turns clicks, keys and the pointer position into callback calls, each answered from the Frame
 * passed in rather than from stored tiles. Pointer handlers build a hit test over that frame and
 * pick the strict or the lenient rule. Plain clicks and Return go through actOnPath, so a capacity
 * tile's pseudo path does not reach onTap or onBrowse from there. Between calls only the focus
 * flag and hoverLocation are kept; menuTarget reads the latter, so it must be current before a
 * menu is built.
 */
#include "Quorrel/viewer/visualizations/TreemapInteraction.h"

#include <algorithm>

namespace quorrel {
namespace {

TreemapTileHitTest hitTestOf(const TreemapInteraction::Frame& frame) { return {frame.leaves, frame.index}; }

}  // namespace

void TreemapInteraction::actOnPath(const std::string& path,
                                   const std::function<void(const std::string&)>& regular) const {
  // Once a band is recognised the regular callback is skipped, even when no details handler is
  // set; the click then does nothing.
  if (const auto band = treemapCapacityBand(path)) {
    if (callbacks_.onShowStorageAccountingDetails) {
      callbacks_.onShowStorageAccountingDetails(*band);
    }
    return;
  }
  regular(path);
}

void TreemapInteraction::click(const Frame& frame, Point at) {
  keyboardFocused = true;
  const TreemapTileHitTest hits = hitTestOf(frame);
  if (const Leaf* leaf = hits.leaf(hits.lenient(at.x, at.y))) {
    actOnPath(leaf->path, callbacks_.onTap);
  }
}

void TreemapInteraction::doubleClick(const Frame& frame, Point at) {
  keyboardFocused = true;
  const TreemapTileHitTest hits = hitTestOf(frame);
  if (const Leaf* leaf = hits.leaf(hits.lenient(at.x, at.y))) {
    actOnPath(leaf->path, callbacks_.onBrowse);
  }
}

void TreemapInteraction::secondaryClick(const Frame& frame, Point at) {
  keyboardFocused = true;
  // Stored here so that a menu built after this click resolves the same point.
  hoverLocation = at;
  const TreemapTileHitTest hits = hitTestOf(frame);
  const Leaf* leaf = hits.leaf(hits.strict(at.x, at.y));
  // A capacity tile or a gap gives no strict hit, so the folder shown becomes the target.
  const std::string target = leaf != nullptr ? leaf->path : frame.parentPath;
  // A target already selected is not reported again. With no selection the empty optional differs
  // from every string, so onTap is called.
  if (frame.selectedPath != target) {
    callbacks_.onTap(target);
  }
}

bool TreemapInteraction::arrowKey(const Frame& frame, TreemapKeyboardNavigator::Direction direction) {
  const Leaf* target = TreemapKeyboardNavigator::target(frame.leaves, frame.selectedPath, direction);
  if (target == nullptr) {
    return false;
  }
  callbacks_.revealWithoutHistory(target->path);
  return true;
}

bool TreemapInteraction::returnKey(const Frame& frame) {
  if (!frame.selectedPath) {
    return false;
  }
  const std::string& selected = *frame.selectedPath;
  std::string target;
  // The selection must be among this frame's containers or leaves; a path found in neither leaves
  // the key unused.
  if (std::ranges::any_of(frame.containers, [&](const Container& c) { return c.path == selected; })) {
    target = selected;
  } else if (const Leaf* leaf = TreemapKeyboardNavigator::leaf(frame.leaves, selected)) {
    target = leaf->path;
  } else {
    return false;
  }
  actOnPath(target, callbacks_.onBrowse);
  return true;
}

TreemapInteraction::MenuTarget TreemapInteraction::menuTarget(const Frame& frame) const {
  if (!hoverLocation) {
    return {frame.parentPath, true, false};
  }
  const TreemapTileHitTest hits = hitTestOf(frame);
  if (const Leaf* leaf = hits.leaf(hits.strict(hoverLocation->x, hoverLocation->y))) {
    return {leaf->path, true, leaf->aiModelMark.has_value()};
  }
  // The strict rule misses both over a capacity tile and over empty ground, so the lenient rule
  // tells them apart. Both give the folder shown, but over a capacity tile rescanning is not
  // allowed.
  const Leaf* under = hits.leaf(hits.lenient(hoverLocation->x, hoverLocation->y));
  const bool overCapacityTile = under != nullptr && treemapCapacityBand(under->path).has_value();
  return {frame.parentPath, !overCapacityTile, false};
}

std::optional<std::string> TreemapInteraction::tooltipText(const Frame& frame, Point at) {
  const TreemapTileHitTest hits = hitTestOf(frame);
  const Leaf* leaf = hits.leaf(hits.lenient(at.x, at.y));
  return leaf != nullptr ? std::optional(treemapTileTooltipText(leaf->path)) : std::nullopt;
}

}  // namespace quorrel
