/*
 * Turns clicks and keys on the sunburst into callbacks, given a Frame of what is drawn. The
 * pointer methods find their slice through Frame::hit(), the key methods through
 * SunburstKeyboardNavigator. secondaryClick() stores the pointer position that menuTarget() tests
 * again, so both name the same item while the frame and that position stay unchanged.
 */
#include "Quorrel/viewer/visualizations/SunburstInteraction.h"

#include <algorithm>
#include <cmath>

namespace quorrel {

const SunburstInteraction::Slice* SunburstInteraction::Frame::hit(LayoutPoint at) const {
  return index != nullptr ? index->hitTest(at, centre) : SunburstLayout::hitTest(slices, at, centre);
}

double SunburstInteraction::discRadius(std::span<const Slice> slices) {
  double radius = 0;
  for (const Slice& slice : slices) {
    radius = std::max(radius, slice.outerRadius);
  }
  return radius;
}

void SunburstInteraction::click(const Frame& frame, LayoutPoint at) {
  keyboardFocused = true;
  if (const Slice* slice = frame.hit(at)) {
    callbacks_.onTap(slice->id);
  }
}

void SunburstInteraction::doubleClick(const Frame& frame, LayoutPoint at) {
  keyboardFocused = true;
  if (const Slice* slice = frame.hit(at)) {
    callbacks_.onZoom(slice->id);
  }
}

void SunburstInteraction::secondaryClick(const Frame& frame, LayoutPoint at) {
  const double distance = std::hypot(at.x - frame.centre.x, at.y - frame.centre.y);
  // The finite check is needed because a NaN distance compares false with the radius and would
  // pass as inside.
  if (!std::isfinite(distance) || distance > frame.radius) {
    return;
  }
  keyboardFocused = true;
  // Set before the callback, so a menuTarget() call made from within it already sees this point.
  hoverLocation = at;
  const Slice* slice = frame.hit(at);
  const std::string target = slice != nullptr ? slice->id : frame.parentPath;
  // An absent selectedPath differs from any target, so with nothing selected the callback runs.
  if (frame.selectedPath != target) {
    callbacks_.onTap(target);
  }
}

bool SunburstInteraction::arrowKey(const Frame& frame, SunburstKeyboardNavigator::Command command) {
  const Slice* target = SunburstKeyboardNavigator::target(frame.slices, frame.selectedPath, command);
  if (target == nullptr) {
    return false;
  }
  callbacks_.revealWithoutHistory(target->id);
  return true;
}

bool SunburstInteraction::returnKey(const Frame& frame) {
  // A selected path without a drawn slice leaves the key unused, just like no selection.
  const Slice* slice = frame.selectedPath ? SunburstKeyboardNavigator::slice(frame.slices, *frame.selectedPath) : nullptr;
  if (slice == nullptr) {
    return false;
  }
  callbacks_.onZoom(slice->id);
  return true;
}

std::string SunburstInteraction::menuTarget(const Frame& frame) const {
  const Slice* slice = hoverLocation ? frame.hit(*hoverLocation) : nullptr;
  return slice != nullptr ? slice->id : frame.parentPath;
}

}  // namespace quorrel
