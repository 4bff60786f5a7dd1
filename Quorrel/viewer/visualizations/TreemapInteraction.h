#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>

#include "Quorrel/layout/TreemapInteractionIndex.h"
#include "Quorrel/layout/TreemapLayoutSnapshot.h"
#include "Quorrel/viewer/visualizations/TreemapTileHitTest.h"
#include "Quorrel/viewer/window/TreemapKeyboardNavigator.h"

namespace quorrel {

// What the treemap's pointer and keys do, given the tiles of the matching render (none while only
// a fallback picture is drawn). It never changes the tree or the layout: it reports what the user
// asked for through the callbacks and keeps the view's focus and pointer position.
class TreemapInteraction {
 public:
  using Leaf = TreemapLayoutSnapshot::LaidOutLeaf;
  using Container = TreemapLayoutSnapshot::LaidOutContainer;

  struct Callbacks {
    std::function<void(const std::string&)> onTap;
    std::function<void(const std::string&)> onBrowse;
    std::function<void(TreemapCapacityBand)> onShowStorageAccountingDetails;  // may be empty
    std::function<void(const std::string&)> revealWithoutHistory;           // the arrow keys' selection
  };

  // The tiles and selection of one moment of the view.
  struct Frame {
    std::span<const Leaf> leaves;
    std::span<const Container> containers;
    const TreemapInteractionIndex* index = nullptr;
    std::string parentPath;
    std::optional<std::string> selectedPath;
  };

  // The item context menu's target: the tile under the pointer or else the folder shown.
  struct MenuTarget {
    std::string path;
    bool allowsRescan = true;
    bool representsAIModelStorage = false;
    friend bool operator==(const MenuTarget&, const MenuTarget&) = default;
  };

  struct Point {
    double x = 0, y = 0;
    friend bool operator==(const Point&, const Point&) = default;
  };

  explicit TreemapInteraction(Callbacks callbacks) : callbacks_(std::move(callbacks)) {}

  bool keyboardFocused = false;
  std::optional<Point> hoverLocation;

  // The focus notification names the viewer it is for: only this window's focuses the view.
  void focusRequested(const std::optional<std::string>& postedFor, const std::string& ownViewer) {
    keyboardFocused = keyboardFocused || postedFor == ownViewer;
  }
  // Each click takes the focus, hit or not.
  void click(const Frame& frame, Point at);
  void doubleClick(const Frame& frame, Point at);
  void secondaryClick(const Frame& frame, Point at);
  // True when the key was used; an unused key passes on.
  bool arrowKey(const Frame& frame, TreemapKeyboardNavigator::Direction direction);
  bool returnKey(const Frame& frame);
  MenuTarget menuTarget(const Frame& frame) const;
  // The tooltip for the tile under a point (lenient rule): its path or capacity sentence.
  static std::optional<std::string> tooltipText(const Frame& frame, Point at);

 private:
  // A regular tile's path goes to `regular`; a capacity tile opens its band when that is offered.
  void actOnPath(const std::string& path, const std::function<void(const std::string&)>& regular) const;

  Callbacks callbacks_;
};

}  // namespace quorrel
