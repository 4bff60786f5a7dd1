#pragma once

#include <functional>
#include <optional>

#include <QWidget>

#include "Quorrel/diagnostics/MemoryTimelineChartModel.h"

namespace quorrel {

class MemoryTimelineHoverCard;

// The timeline chart: a summary column of the pinned (or newest) sample beside a plot of the
// footprint line over the visible range, with scan ticks and the pinned and hovered rules. The
// pointer snaps to recorded samples and shows the hover card in the corner away from it; a click
// pins. All decisions are the model's; this draws them and forwards the pointer.
class MemoryTimelineChart final : public QWidget {
 public:
  static constexpr int plotHeight = 198;
  static constexpr int summaryWidth = 150;
  static constexpr int spacing = 12;

  // `pin` receives each click's time (none outside the plot).
  explicit MemoryTimelineChart(std::function<void(std::optional<Timestamp>)> pin, QWidget* parent = nullptr);

  void setContent(MemoryTimelineChartModel::Content content);
  const MemoryTimelineChartModel& model() const { return model_; }
  // The plot in the widget's coordinates.
  QRectF plotRect() const;
  // The plot's x of a moment, in the widget's coordinates.
  double plotXForTime(Timestamp time) const;
  const MemoryTimelineHoverCard& hoverCard() const { return *card_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  std::optional<MemoryTimelineFrame> overlayPlotFrame() const;
  MemoryTimelinePoint overlayPoint(const QPointF& position) const;
  void refreshHover();
  void refreshAccessibility();
  void paintSummary(QPainter& painter) const;
  void paintExtent(QPainter& painter, const QRectF& plot) const;
  void paintPlot(QPainter& painter) const;

  MemoryTimelineChartModel model_;
  MemoryTimelineHoverCard* card_;
};

}  // namespace quorrel
