#pragma once

#include <functional>
#include <vector>

#include <QWidget>

#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"

class QStackedWidget;

namespace quorrel {

class MemoryTimelineChart;

// The Memory Timeline window's content: a header with the title and a Help button, then the body
// the view model asks for (collection off, loading, empty, or the explanation and the chart).
class MemoryTimelineView final : public QWidget {
 public:
  // `openHelp` opens the Help topic of the window.
  MemoryTimelineView(MemoryTimelineWindowViewModel& viewModel, std::function<void()> openHelp,
                     QWidget* parent = nullptr);

  MemoryTimelineChart& chart() { return *chart_; }
  // The body on show, by its object name: "off", "loading", "empty" or "ready".
  QString shownBody() const;

 private:
  void refresh();

  MemoryTimelineWindowViewModel& viewModel_;
  QStackedWidget* body_;
  MemoryTimelineChart* chart_;
  std::vector<ObservationToken> observations_;
};

}  // namespace quorrel
