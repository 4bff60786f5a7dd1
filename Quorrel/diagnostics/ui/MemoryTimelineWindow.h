#pragma once

#include <functional>
#include <memory>

#include <QWidget>

#include "Quorrel/diagnostics/MemoryTimelineWindowHosting.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"

namespace quorrel {

class MemoryTimelineView;

// The top-level Memory Timeline window, 1120 × 780 (840 × 640 at least), centred when made. It
// owns its view model; closing hides it and stops the observation, so the same window shows again.
class MemoryTimelineWindow final : public QWidget, public MemoryTimelineWindowHosting {
 public:
  // `openHelp` opens the window's Help topic (the "memory-timeline" anchor).
  explicit MemoryTimelineWindow(std::shared_ptr<MemoryTimelineWindowViewModel> viewModel,
                                std::function<void()> openHelp = nullptr);

  void bringToFront() override;
  void closeWindow() override;

  MemoryTimelineView& view() { return *view_; }
  MemoryTimelineWindowViewModel& viewModel() { return *viewModel_; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  std::shared_ptr<MemoryTimelineWindowViewModel> viewModel_;
  MemoryTimelineView* view_;
};

}  // namespace quorrel
