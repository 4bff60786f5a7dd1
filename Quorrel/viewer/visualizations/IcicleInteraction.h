#pragma once

#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "Quorrel/layout/IcicleLayoutEngine.h"
#include "Quorrel/layout/SunburstLayout.h"

namespace quorrel {

// What the icicle's pointer does, given the boxes of the shown render (none while no render fits
// the view), and which boxes stand for the selection. It reports what the user asked for through
// the callbacks and keeps the pointer position; it takes no keys.
class IcicleInteraction {
 public:
  using Box = IcicleLaidOutBox;

  struct Callbacks {
    std::function<void(const std::string&)> onTap;
    std::function<void(const std::string&)> onZoom;
  };

  struct Frame {
    std::span<const Box> boxes;  // parents before their children
    std::string parentPath;
    std::optional<std::string> selectedPath;
  };

  explicit IcicleInteraction(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  std::optional<LayoutPoint> hoverLocation;

  void click(const Frame& frame, LayoutPoint at) const;
  void doubleClick(const Frame& frame, LayoutPoint at) const;
  // Selects the box under the pointer (or the folder shown) unless it already is selected.
  void secondaryClick(const Frame& frame, LayoutPoint at);
  // The item context menu's target: the box under the pointer, else the folder shown.
  std::string menuTarget(const Frame& frame) const;

  // The deepest box holding `at`: minimum edges inside, maximum edges outside.
  static const Box* hit(std::span<const Box> boxes, LayoutPoint at);
  // One box per drawn item that a selected path (in ascending order) resolves to, walking up to
  // its nearest shown ancestor; never twice the same.
  static std::vector<const Box*> selection(std::span<const Box> boxes, const std::set<std::string>& selected);

 private:
  Callbacks callbacks_;
};

}  // namespace quorrel
