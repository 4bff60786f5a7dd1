#pragma once

#include <QWidget>

#include "Quorrel/diagnostics/MemoryTimelineHoverPresentation.h"

namespace quorrel {

// The small card describing the hovered moment of the timeline chart: its time, then either
// "Memory not recorded" or the footprint and its share of installed memory. 220 wide, as tall as
// its rows; it takes no pointer input and is left out of accessibility (the chart speaks for it).
class MemoryTimelineHoverCard final : public QWidget {
 public:
  static constexpr int cardWidth = 220;

  explicit MemoryTimelineHoverCard(QWidget* parent = nullptr);

  void setPresentation(const MemoryTimelineHoverPresentation& presentation);
  const MemoryTimelineHoverCardContent& content() const { return content_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  int contentHeight() const;

  MemoryTimelineHoverCardContent content_;
};

}  // namespace quorrel
