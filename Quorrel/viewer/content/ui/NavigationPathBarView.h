#pragma once

#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Quorrel/viewer/content/NavigationPathBar.h"

class QHBoxLayout;
class QScrollArea;
class QToolButton;

class QShortcut;

namespace quorrel {

class BottomFileBrowserSplitDividerGrip;
class ViewerViewModel;

// A crumb's "Copy Path": the clipboard then holds the path alone, as plain text.
void copyBreadcrumbPath(const std::string& path);

// The strip above the file browser: the divider grip, then Back, Forward and Up and the trail of
// crumbs from the scan root to the folder shown, which fades out at its trailing edge and scrolls
// sideways when it is too long. Each crumb's context menu copies its path. The trail shows
// `setDisplayedPath` (the animated folder); the controls follow the model. Main queue only.
class NavigationPathBarView final : public QWidget {
 public:
  // `rootLabel` names the scan root's crumb.
  NavigationPathBarView(std::shared_ptr<ViewerViewModel> model, std::string rootLabel, QWidget* parent = nullptr);

  // Draws the controls and the trail again; `displayedPath` empty shows the model's folder.
  void refresh(const std::string& displayedPath);

  const NavigationPathBar::Content& content() const { return content_; }
  QToolButton* historyButton(NavigationHistoryButton::Action action) const {
    return history_[static_cast<std::size_t>(action)];
  }
  // The crumb buttons, root first.
  std::vector<QWidget*> crumbWidgets() const;
  BottomFileBrowserSplitDividerGrip* grip() const { return grip_; }
  // Off where the window's menu carries the same keys: two shortcuts for one key in a window are
  // ambiguous, and Qt then fires neither.
  void setOwnShortcutsEnabled(bool enabled);

 private:
  QWidget* makeGripStrip();
  void rebuildTrail();

  std::shared_ptr<ViewerViewModel> model_;
  std::string rootLabel_;
  NavigationPathBar::Content content_;
  BottomFileBrowserSplitDividerGrip* grip_ = nullptr;
  std::array<QToolButton*, 3> history_{};
  QScrollArea* trailScroller_ = nullptr;
  QWidget* trail_ = nullptr;
  QHBoxLayout* trailRow_ = nullptr;
  std::vector<QShortcut*> shortcuts_;
};

}  // namespace quorrel
