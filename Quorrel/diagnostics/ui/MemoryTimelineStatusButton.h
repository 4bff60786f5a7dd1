#pragma once

#include <QAbstractButton>

#include <functional>

#include "Quorrel/diagnostics/MemoryTimelineStatusButtonContent.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class MemoryTimelineController;

// The small RAM indicator of the status line: the app's latest footprint and its share of the
// system's memory, on a capsule that opens the Memory Timeline. It follows every snapshot of the
// controller, which must outlive it. Main queue only.
class MemoryTimelineStatusButton final : public QAbstractButton {
 public:
  MemoryTimelineStatusButton(MemoryTimelineController& controller, std::function<void()> onOpen,
                             QWidget* parent = nullptr);

  const MemoryTimelineStatusButtonContent& content() const { return content_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refresh();

  MemoryTimelineController& controller_;
  MemoryTimelineStatusButtonContent content_;
  ObservationToken snapshots_;
};

}  // namespace quorrel
