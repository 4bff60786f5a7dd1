#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "Quorrel/layout/SunburstLayoutEngine.h"
#include "Quorrel/viewer/window/SunburstKeyboardNavigator.h"

namespace quorrel {

// What the sunburst's pointer and keys do, given the slices of the drawn render (none while no
// render fits the view). It never changes the tree or the layout: it reports what the user asked
// for through the callbacks and keeps the view's focus and pointer position.
class SunburstInteraction {
 public:
  using Slice = SunburstLaidOutSlice;
  using HitTestIndex = SunburstLayout::HitTestIndex<Slice>;

  struct Callbacks {
    std::function<void(const std::string&)> onTap;
    std::function<void(const std::string&)> onZoom;
    std::function<void(const std::string&)> revealWithoutHistory;  // the arrow keys' selection
  };

  // The slices and selection of one moment of the view.
  struct Frame {
    std::span<const Slice> slices;
    const HitTestIndex* index = nullptr;  // over `slices`; none: a linear scan
    LayoutPoint centre;
    double radius = 0;  // the disc's: the largest outer radius, 0 without slices
    std::string parentPath;
    std::optional<std::string> selectedPath;

    // The slice under `at`: the later one on a shared border; none off the slices.
    const Slice* hit(LayoutPoint at) const;
  };

  explicit SunburstInteraction(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  bool keyboardFocused = false;
  std::optional<LayoutPoint> hoverLocation;

  // The focus notification names the viewer it is for: only this window's focuses the view.
  void focusRequested(const std::optional<std::string>& postedFor, const std::string& ownViewer) {
    keyboardFocused = keyboardFocused || postedFor == ownViewer;
  }
  void click(const Frame& frame, LayoutPoint at);
  void doubleClick(const Frame& frame, LayoutPoint at);
  // Beyond the disc nothing happens; inside, the item under the pointer (or the folder shown)
  // is selected unless it already is, so its menu opens for it.
  void secondaryClick(const Frame& frame, LayoutPoint at);
  // True when the key was used; an unused key passes on.
  bool arrowKey(const Frame& frame, SunburstKeyboardNavigator::Command command);
  bool returnKey(const Frame& frame);
  // The item context menu's target: the slice under the pointer, else the folder shown.
  std::string menuTarget(const Frame& frame) const;

  // The largest outer radius among `slices`, 0 without any.
  static double discRadius(std::span<const Slice> slices);

 private:
  Callbacks callbacks_;
};

}  // namespace quorrel
