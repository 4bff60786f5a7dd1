/*
 * Shows the treemap the model has published, or a line of text in its place. requestPicture turns
 * the view's size, scale, colours, index version and zoomed path into a layout request, and
 * resizing calls it too. The result comes back through the model: currentBitmap decides whether
 * there is a picture, and paintEvent draws either that or placeholderText.
 */
#include "Quorrel/viewer/ui/VisualizationSlotView.h"

#include <QPainter>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewermodel/ViewerViewModel.h"
#include "Quorrel/viewerwindow/ui/ViewerWindowColors.h"

namespace quorrel {

VisualizationSlotView::VisualizationSlotView(std::shared_ptr<ViewerViewModel> model, ViewerRenderRequests* requests,
                                             std::shared_ptr<const UserDefaults> settings, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), requests_(requests), settings_(std::move(settings)) {
  setObjectName(QStringLiteral("viewer.visualization"));
  setMinimumWidth(460);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Base);
}

void VisualizationSlotView::requestPicture() {
  // Returning here leaves askedFor_ as it was, so a call made before the view has a size does not
  // suppress the request that follows.
  if (requests_ == nullptr || *model_->activeVisualization != VisualizationKind::treemap ||
      !model_->snapshotRoot->has_value() || width() <= 0 || height() <= 0) {
    return;
  }
  const AskedFor now{width(),
                     height(),
                     devicePixelRatioF(),
                     ViewerWindowColors::isDark(palette()) ? ColorMode::dark : ColorMode::light,
                     SettingsStore::colorTheme(*settings_),
                     SettingsStore::semanticColorMode(*settings_),
                     *model_->snapshotIndexVersion,
                     *model_->treemapZoomedPath};
  // Going from 800 to 801 pixels wide or to a new index version asks again; an identical repeat
  // does not.
  if (askedFor_ == now) {
    return;
  }
  askedFor_ = now;
  VisualizationColoring coloring;
  coloring.colorMode = now.colorMode;
  coloring.colorTheme = now.colorTheme;
  coloring.semanticColorMode = now.semanticColorMode;
  requests_->requestTreemapLayout(coloring, TreemapRequestPriority::interactive, now.width, now.height, now.scale);
}

std::optional<QString> VisualizationSlotView::nothingToDrawText() const {
  // No node for the zoomed path means nothing is known about the folder, so no reason is given and
  // the caller falls back to its own text.
  const IndexNode* zoomed = model_->node(*model_->treemapZoomedPath);
  if (zoomed == nullptr) {
    return std::nullopt;
  }
  // Tested before the size: a folder without children and of size 0 would otherwise get the second
  // message.
  if (zoomed->children().empty()) {
    return QStringLiteral("This folder is empty.");
  }
  // Every tile would have no area: files without allocated blocks (empty or sparse) take no space.
  if (zoomed->size() <= 0) {
    return QStringLiteral("Nothing in this folder takes up disk space.");
  }
  return std::nullopt;
}

std::shared_ptr<const PointSizedImage> VisualizationSlotView::currentBitmap() const {
  // The folder is checked even when a render exists, so a picture left in the model is not drawn
  // for a folder with nothing to show.
  if (*model_->activeVisualization != VisualizationKind::treemap || !model_->treemapRender->has_value() ||
      nothingToDrawText()) {
    return nullptr;
  }
  const auto render = ViewerRenderRequests::treemapRenderOf(*model_->treemapRender);
  return render && render->bitmap && !render->bitmap->pixels.isNull() ? render->bitmap : nullptr;
}

void VisualizationSlotView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  requestPicture();
}

QString VisualizationSlotView::placeholderText() const {
  // Uses the same test as paintEvent, so text and picture exclude each other.
  if (currentBitmap()) {
    return {};
  }
  const VisualizationKind kind = *model_->activeVisualization;
  if (!model_->snapshotRoot->has_value()) {
    return *model_->scanState == ViewerScanState::scanning ? QStringLiteral("Scanning…")
                                                            : QStringLiteral("Nothing was scanned.");
  }
  if (kind == VisualizationKind::treemap) {
    // One tile filling the view would read as one huge file.
    return nothingToDrawText().value_or(QStringLiteral("Laying out the treemap…"));
  }
  // The title carries its own length, so it is converted by size and needs no terminating zero.
  const auto title = visualizationTitle(kind);
  return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())) + QStringLiteral(" is not drawn here yet.");
}

void VisualizationSlotView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (const auto bitmap = currentBitmap()) {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Stretched to the whole view: after a resize the earlier picture fills the new size until the
    // next one is published.
    painter.drawImage(rect(), bitmap->pixels);
  } else {
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QFont font = painter.font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    painter.setFont(font);
    painter.drawText(rect(), Qt::AlignCenter, placeholderText());
  }
  // Ended by hand so that painting is finished when the observer runs; the destructor would end it
  // afterwards.
  painter.end();
  if (paintObserver_) {
    paintObserver_();
  }
}

}  // namespace quorrel
