#pragma once

#include <QWidget>

namespace quorrel {

// One page of the Feature Guide window. The window builds a page when its step begins and asks
// it to redraw from the model after each change within the step.
class FeatureGuidePage : public QWidget {
 public:
  using QWidget::QWidget;

  virtual void refresh() {}
};

}  // namespace quorrel
