#pragma once

#include <QPointer>
#include <QWidget>

#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"
#include "platform/observation/ObservationToken.h"

class QToolButton;

namespace quorrel {

class ViewerViewModel;

// The status line's Watch timing item: "Watch 0/30" until redraws were measured, then their mean
// ("Watch 154 ms avg"). Pressing it opens the details under it, and pressing again or clicking
// elsewhere closes them; both follow the model while shown.
class WatchTimingStatusItem final : public QWidget {
 public:
  explicit WatchTimingStatusItem(ViewerViewModel& model, QWidget* parent = nullptr);

  QToolButton* button() const { return button_; }
  WatchTimingPopover* details() const { return details_; }
  bool isShowingDetails() const { return details_ != nullptr; }
  void toggleDetails();

 private:
  void scheduleRefresh();
  void refresh();

  ViewerViewModel& model_;
  QToolButton* button_ = nullptr;
  QPointer<WatchTimingPopover> details_;
  ObservationToken modelChanges_;
  bool refreshPending_ = false;
};

}  // namespace quorrel
