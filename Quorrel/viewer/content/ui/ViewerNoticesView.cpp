/*
 * Draws viewer notices as a stack of tinted rows, each with a divider below it, and hides itself
 * when there are none. setNotices() compares the new list with the one on display and, if they
 * differ, throws away the old rows and builds new ones.
 */
#include "Quorrel/viewer/content/ui/ViewerNoticesView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <utility>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"

namespace quorrel {
namespace {

// The alpha is a blending weight for viewerNoticeRow(): 12% red for warnings, 10% highlight for
// the rest.
QColor viewerNoticeTint(ViewerNotice::Kind kind, const QPalette& palette) {
  const bool warning = kind == ViewerNotice::Kind::volumeUnavailable || kind == ViewerNotice::Kind::settingsProblem;
  QColor tint = warning ? QColor(Qt::red) : palette.color(QPalette::Highlight);
  tint.setAlphaF(warning ? 0.12F : 0.1F);
  return tint;
}

QWidget* viewerNoticeRow(const ViewerNotice& notice, QWidget* parent) {
  auto* row = new QWidget(parent);
  // A kind not named here ends up as "read-only", so a new kind needs its own branch.
  row->setObjectName(QStringLiteral("viewer.notice.") +
                     (notice.kind == ViewerNotice::Kind::volumeUnavailable ? QStringLiteral("volume-unavailable")
                      : notice.kind == ViewerNotice::Kind::savedScan       ? QStringLiteral("saved-scan")
                      : notice.kind == ViewerNotice::Kind::settingsProblem ? QStringLiteral("settings")
                                                                           : QStringLiteral("read-only")));
  row->setAccessibleName(QString::fromStdString(notice.accessibilityLabel));
  row->setAutoFillBackground(true);
  QPalette palette = row->palette();
  const QColor base = palette.color(QPalette::Window);
  const QColor tint = viewerNoticeTint(notice.kind, palette);
  const double alpha = tint.alphaF();
  // Mixes the tint into the window colour to get an opaque fill. On white, the red tint at 0.12
  // gives red 1.0 and green and blue 1 × 0.88 + 0 × 0.12 = 0.88, a pale pink.
  palette.setColor(QPalette::Window, QColor::fromRgbF(base.redF() * (1 - alpha) + tint.redF() * alpha,
                                                      base.greenF() * (1 - alpha) + tint.greenF() * alpha,
                                                      base.blueF() * (1 - alpha) + tint.blueF() * alpha));
  row->setPalette(palette);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(12, 6, 12, 6);
  layout->setSpacing(8);
  const QIcon icon = SymbolIcons::icon(notice.symbol);
  // Without an icon no label is added, so the title starts at the margin with no gap.
  if (!icon.isNull()) {
    auto* image = new QLabel(row);
    image->setPixmap(icon.pixmap(16, 16));
    layout->addWidget(image);
  }
  auto* title = new QLabel(QString::fromStdString(notice.title), row);
  QFont font = title->font();
  font.setWeight(QFont::Medium);
  title->setFont(font);
  layout->addWidget(title);
  auto* detail = new ElidedLabel(Qt::ElideRight, row);
  detail->setObjectName(QStringLiteral("viewer.notice.detail"));
  detail->setForegroundRole(QPalette::PlaceholderText);
  detail->setWholeText(QString::fromStdString(notice.detail));
  // The stretch gives the detail the width left over, and it is the part that elides when the row
  // is narrow.
  layout->addWidget(detail, 1);
  return row;
}

}  // namespace

ViewerNoticesView::ViewerNoticesView(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("viewer.notices"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
}

void ViewerNoticesView::setNotices(std::vector<ViewerNotice> notices) {
  // The flag lets the first call through even when the list is empty and equals the initial one;
  // otherwise the view would not reach the setVisible() call that hides it.
  if (drawnOnce_ && notices == notices_) {
    return;
  }
  drawnOnce_ = true;
  notices_ = std::move(notices);
  QLayout* column = layout();
  // takeAt() hands over the layout item but not its widget, so both are deleted; it returns null
  // once the layout is empty, which ends the loop.
  while (QLayoutItem* item = column->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const ViewerNotice& notice : notices_) {
    column->addWidget(viewerNoticeRow(notice, this));
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    divider->setFixedHeight(1);
    column->addWidget(divider);
  }
  setVisible(!notices_.empty());
}

}  // namespace quorrel
