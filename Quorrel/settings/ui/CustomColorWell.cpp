/*
 * Shows one colour as a small button and lets the user change it in a floating dialog. setColor()
 * brings a colour in and repaints the button; the dialog's picks go out through the callback
 * alone. A pick does not repaint the button by itself, so the owner has to pass the new colour
 * back through setColor().
 */
#include "Quorrel/settings/ui/CustomColorWell.h"

#include <QColorDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {
namespace {

constexpr QSize kWellSize(34, 18);

}  // namespace

CustomColorWell::CustomColorWell(std::string_view label, std::function<void(const PickedColor&)> picked,
                                 QWidget* parent)
    : QWidget(parent), label_(settingsText(label)), picked_(std::move(picked)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  well_ = new QToolButton(this);
  well_->setIconSize(kWellSize);
  well_->setAccessibleName(label_ + QStringLiteral(" custom color"));
  well_->setToolTip(label_ + QStringLiteral(" color"));
  row->addWidget(well_);
  row->addWidget(new QLabel(label_, this), 1);
  QObject::connect(well_, &QToolButton::clicked, this, [this] { openDialog(); });
}

void CustomColorWell::setColor(const SRGBComponents& color) {
  const QColor shown = QColor::fromRgbF(static_cast<float>(color[0]), static_cast<float>(color[1]),
                                        static_cast<float>(color[2]));
  // `color_` starts invalid, which equals no real colour, so the first call always paints. An open
  // dialog is left as it is.
  if (shown == color_) {
    return;
  }
  color_ = shown;
  paintWell();
}

void CustomColorWell::paintWell() {
  // At a ratio of 2 the pixmap is 68 by 36 device pixels, while the drawing below still counts in
  // 34 by 18.
  const qreal ratio = devicePixelRatioF();
  QPixmap pixmap(kWellSize * ratio);
  pixmap.setDevicePixelRatio(ratio);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(palette().color(QPalette::Mid), 1));
  painter.setBrush(color_);
  // The pen is 1 wide and centred on the edge, so the half-unit inset keeps the outline within 0
  // to 34 and 0 to 18 instead of cutting it in half.
  painter.drawRoundedRect(QRectF(0.5, 0.5, kWellSize.width() - 1, kWellSize.height() - 1), 3, 3);
  painter.end();
  well_->setIcon(QIcon(pixmap));
}

// One dialog per well; a second click brings it forward. Without buttons the dialog is a panel:
// what it shows is what is stored.
void CustomColorWell::openDialog() {
  if (dialog_ != nullptr) {
    dialog_->raise();
    dialog_->activateWindow();
    return;
  }
  dialog_ = new QColorDialog(color_, this);
  dialog_->setWindowTitle(label_);
  dialog_->setOptions(QColorDialog::NoButtons | QColorDialog::DontUseNativeDialog);
  // Deleting the dialog on close empties `dialog_`, so the next click makes a new one, starting
  // from the current colour.
  dialog_->setAttribute(Qt::WA_DeleteOnClose);
  // The starting colour is passed in before this connection, so setting it reports nothing.
  QObject::connect(dialog_, &QColorDialog::currentColorChanged, this,
                   [this](const QColor& picked) { picked_(pickedComponents(picked)); });
  dialog_->show();
}

QColorDialog* CustomColorWell::dialog() const { return dialog_.data(); }

PickedColor CustomColorWell::pickedComponents(const QColor& color) {
  if (!color.isValid()) {
    return std::nullopt;
  }
  // Extended RGB can hold components outside 0 to 1, and nothing here clamps them.
  const QColor rgb = color.toExtendedRgb();
  return SRGBComponents{rgb.redF(), rgb.greenF(), rgb.blueF()};
}

}  // namespace quorrel
