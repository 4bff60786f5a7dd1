#pragma once

#include <QWidget>

#include <functional>
#include <memory>

#include "Quorrel/layout/render/PointSizedImage.h"

namespace quorrel {

class ViewerViewModel;

// The least visualisation: the treemap picture the model published, scaled to the widget, or the
// state the window is in until one exists ("Scanning…", or the kind's name for kinds not drawn
// here yet). Reads the model when it paints, so a repaint shows the newest picture.
class VisualizationSlotView final : public QWidget {
 public:
  using BitmapReader = std::function<std::shared_ptr<const PointSizedImage>(const ViewerViewModel&)>;

  VisualizationSlotView(std::shared_ptr<ViewerViewModel> model, BitmapReader bitmap, QWidget* parent);

  // Told after every paint (a benchmark times a published tree to the next paint with it).
  void setPaintObserver(std::function<void()> observer) { paintObserver_ = std::move(observer); }
  // The text shown in place of a picture; empty while a picture is shown.
  QString placeholderText() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::shared_ptr<const PointSizedImage> currentBitmap() const;

  std::shared_ptr<ViewerViewModel> model_;
  BitmapReader bitmap_;
  std::function<void()> paintObserver_;
};

}  // namespace quorrel
