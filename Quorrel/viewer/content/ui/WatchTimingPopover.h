#pragma once

#include <QFrame>

#include "Quorrel/viewer/content/WatchTimingPresentation.h"

class QGridLayout;
class QLabel;
class QVBoxLayout;

namespace quorrel {

// The Watch timing details: the sample count, the pacing grid, the note while adaptive pacing
// waits for samples, and the most recent redraws newest first. A popup 340 points wide; its
// owner hands it each new presentation.
class WatchTimingPopover final : public QFrame {
 public:
  static constexpr int fixedWidth = 340;
  static constexpr int samplesMaximumHeight = 240;

  explicit WatchTimingPopover(const WatchTimingPresentation& presentation, QWidget* parent = nullptr);

  void setPresentation(const WatchTimingPresentation& presentation);

 private:
  void rebuild();

  WatchTimingPresentation presentation_;
  QVBoxLayout* column_ = nullptr;
};

}  // namespace quorrel
