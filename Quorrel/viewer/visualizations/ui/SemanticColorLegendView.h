#pragma once

#include <functional>

#include <QFrame>
#include <QSize>

#include "Quorrel/layout/SemanticColorLegendContent.h"

namespace quorrel {

// The small floating panel that explains a visualisation's colours: the active mode with a menu
// to switch it, one row per colour bucket, the Modified Age horizon slider in that mode, and a
// button that hides the panel. It keeps no state: a choice takes effect through the callbacks,
// after which the creator builds the panel anew from new inputs. Main thread only.
class SemanticColorLegendView : public QFrame {
 public:
  struct Callbacks {
    std::function<void(SemanticColorMode)> onSelectMode;
    std::function<void()> onHide;
    std::function<void(Timestamp)> onAgeHorizonChange;
  };

  SemanticColorLegendView(SemanticColorLegendContent::Inputs inputs, Callbacks callbacks, QWidget* parent = nullptr);

  // Slider positions across the span range.
  static constexpr int kSliderSteps = 1000;
  // The rows scroll only beyond this height: every mode's full legend fits, twelve top folders
  // with names on two lines too.
  static constexpr int kRowsMaximumHeight = 400;

  // The ideal width, and the height that shows the whole panel at it.
  QSize sizeHint() const override;

 private:
  void addHeader();
  void addHorizonControl(const SemanticColorLegendContent::HorizonControl& control);
  void addRows();

  SemanticColorLegendContent content_;
  Callbacks callbacks_;
};

}  // namespace quorrel
