#pragma once

#include <QFrame>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"
#include "Quorrel/viewer/content/ScanStatusLine.h"
#include "platform/defaults/UserDefaults.h"

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace quorrel {

class ActivitySpinner;
class ElidedLabel;
class MemoryTimelineController;
class MemoryTimelineStatusButton;
class ViewerViewModel;
class VisualizationRedrawTiming;

// What the status line opens beyond its own popover; each absent does nothing.
struct ScanStatusLineHandlers {
  // The app's memory timeline; none (or answering none) without a coordinator.
  std::function<MemoryTimelineController*()> memoryTimeline;
  std::function<void()> showMemoryTimeline;
  std::function<void()> onShowChangeLog;
  // What the coverage report's "View Unreadable Items…" does; none leaves it disabled.
  std::function<UnreadableItemsEnvironmentActions()> unreadableItemsActions;
};

// The single row of status at the bottom of a viewer window, drawn from ScanStatusLine's
// content: shown as it is when it fits, else scrolling sideways without indicators. The Coverage
// button opens the scan coverage report in a popover. Main queue only.
class ScanStatusLineView final : public QWidget {
 public:
  ScanStatusLineView(std::shared_ptr<ViewerViewModel> model, const VisualizationRedrawTiming* redraws,
                     std::shared_ptr<UserDefaults> settings, const Clock& clock, QWidget* parent = nullptr);

  void setHandlers(ScanStatusLineHandlers handlers);
  // Draws the line again from the model and the settings.
  void refresh();

  const ScanStatusLine::Content& content() const { return content_; }
  // Where the Watch timing item goes; shown with the diagnostics once it holds a widget.
  QWidget* watchTimingSlot() const { return watchTimingSlot_; }
  QWidget* coveragePopover() const { return coveragePopover_; }
  MemoryTimelineStatusButton* memoryButton() const { return memoryButton_; }

 private:
  void build();
  void showState(const ScanStatusLine::StateSlot& state);
  void showCoverage();
  void showMemorySlot();
  void showFilesChanged();
  void toggleCoveragePopover();

  std::shared_ptr<ViewerViewModel> model_;
  const VisualizationRedrawTiming* redraws_;
  std::shared_ptr<UserDefaults> settings_;
  const Clock& clock_;
  ScanStatusLineHandlers handlers_;
  ScanStatusLine::Content content_;
  QScrollArea* scroller_ = nullptr;
  ActivitySpinner* spinner_ = nullptr;
  QLabel* stopMark_ = nullptr;
  ElidedLabel* stateText_ = nullptr;
  QLabel* unreadable_ = nullptr;
  QToolButton* coverage_ = nullptr;
  QWidget* redraw_ = nullptr;
  ActivitySpinner* redrawSpinner_ = nullptr;
  QLabel* redrawText_ = nullptr;
  QTimer redrawTicks_;
  QWidget* watchTimingSlot_ = nullptr;
  QWidget* memorySlot_ = nullptr;
  MemoryTimelineStatusButton* memoryButton_ = nullptr;
  QToolButton* filesChanged_ = nullptr;
  QPointer<QFrame> coveragePopover_;
};

}  // namespace quorrel
