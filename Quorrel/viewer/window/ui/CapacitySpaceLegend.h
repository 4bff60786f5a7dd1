#pragma once

#include <QFrame>

#include <functional>

#include "Quorrel/viewer/window/CapacitySpaceLegendContent.h"

class QBoxLayout;

namespace quorrel {

// The strip above the treemap that names its other-used-space and free-space tiles with the
// tiles' own swatches and sizes; the other-used entry opens the storage accounting window. The
// entries stand in a row when they fit, else stacked. Holds no state of its own: the window
// builds it anew when the render on screen changes.
class CapacitySpaceLegend final : public QFrame {
 public:
  CapacitySpaceLegend(const CapacitySpaceLegendContent& content, std::function<void()> onExplain, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* makeOtherUsedEntry(const CapacitySpaceLegendContent::Entry& entry);
  QWidget* makeFreeEntry(const CapacitySpaceLegendContent::Entry& entry);
  void arrange();

  CapacitySpaceLegendContent content_;
  std::function<void()> onExplain_;
  QBoxLayout* entries_ = nullptr;
};

}  // namespace quorrel
