#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quorrel {

class ViewerViewModel;

// One crumb of the trail: what it shows and the folder it stands for.
struct BreadcrumbSegment {
  std::string label;  // display text (displayedName)
  std::string path;

  friend bool operator==(const BreadcrumbSegment&, const BreadcrumbSegment&) = default;
};

// A history control of the path bar as drawn.
struct NavigationHistoryButton {
  enum class Action { back, forward, up };

  Action action = Action::back;
  std::string title;
  std::string symbol;
  std::string shortcut;  // portable key text, "Ctrl+["
  bool enabled = false;
  std::string help;
  std::string accessibilityHint;

  friend bool operator==(const NavigationHistoryButton&, const NavigationHistoryButton&) = default;
};

// One crumb as drawn: an ancestor that opens its folder, or the current folder, which selects
// itself.
struct BreadcrumbCrumb {
  enum class Action { selectCurrent, returnToRoot, openFolder };

  Action action = Action::openFolder;
  BreadcrumbSegment segment;
  std::string symbol;
  bool hasHomeKeyboardShortcut = false;  // answers Ctrl+Shift+Up
  std::string help;
  std::string accessibilityLabel;
  std::string accessibilityHint;

  bool isCurrent() const { return action == Action::selectCurrent; }
  friend bool operator==(const BreadcrumbCrumb&, const BreadcrumbCrumb&) = default;
};

// The strip above the file browser that says where the user is in the scanned tree: Back,
// Forward and Up, then a trail of crumbs from the scan root to the folder the trail shows. The
// controls follow the model; only the trail follows the animated folder. Qt-free.
class NavigationPathBar {
 public:
  static constexpr std::string_view homeShortcut = "Ctrl+Shift+Up";

  struct Content {
    std::array<NavigationHistoryButton, 3> history;  // Back, Forward, Up
    std::vector<BreadcrumbCrumb> crumbs;

    friend bool operator==(const Content&, const Content&) = default;
  };

  // The trail from `root` (labelled `rootLabel`) to `path`: one crumb per component below the
  // root (empty components skipped, never a double slash), or the root and the whole path when
  // `path` lies outside it.
  static std::vector<BreadcrumbSegment> segments(std::string_view root, std::string_view path, std::string rootLabel);

  // `displayedPath` is the folder the trail shows (empty: the model's), `rootLabel` the root's
  // display name.
  static Content content(const ViewerViewModel& model, std::string_view displayedPath, std::string rootLabel);
  static Content content(std::string_view rootPath, std::string_view currentPath, std::string_view displayedPath,
                         bool canGoBack, bool canGoForward, std::string rootLabel);

  // Carries out a control on the model.
  static void perform(NavigationHistoryButton::Action action, ViewerViewModel& model);
  static void perform(const BreadcrumbCrumb& crumb, ViewerViewModel& model);
};

}  // namespace quorrel
