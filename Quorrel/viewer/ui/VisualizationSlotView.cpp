#include "Quorrel/viewer/ui/VisualizationSlotView.h"

#include <QPainter>

#include "Quorrel/viewermodel/ViewerViewModel.h"

namespace quorrel {

VisualizationSlotView::VisualizationSlotView(std::shared_ptr<ViewerViewModel> model, BitmapReader bitmap,
                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), bitmap_(std::move(bitmap)) {
  setObjectName(QStringLiteral("viewer.visualization"));
  setMinimumWidth(460);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

std::shared_ptr<const PointSizedImage> VisualizationSlotView::currentBitmap() const {
  if (!bitmap_ || *model_->activeVisualization != VisualizationKind::treemap) {
    return nullptr;
  }
  auto bitmap = bitmap_(*model_);
  return bitmap && !bitmap->pixels.isNull() ? bitmap : nullptr;
}

QString VisualizationSlotView::placeholderText() const {
  if (currentBitmap()) {
    return {};
  }
  const VisualizationKind kind = *model_->activeVisualization;
  if (!model_->snapshotRoot->has_value()) {
    return *model_->scanState == ViewerScanState::scanning ? QStringLiteral("Scanning…")
                                                            : QStringLiteral("Nothing was scanned.");
  }
  if (kind == VisualizationKind::treemap) {
    return QStringLiteral("Laying out the treemap…");
  }
  const auto title = visualizationTitle(kind);
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())) + QStringLiteral(" is not drawn here yet.");
}

void VisualizationSlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (const auto bitmap = currentBitmap()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(rect(), bitmap->pixels);
  } else {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, placeholderText());
  }
  painter.end();
  if (paintObserver_) {
    paintObserver_();
  }
}

}  // namespace quorrel
