/*
 * Derives the fonts, colours and small widgets the window's parts share from a font or palette, so
 * they fit light and dark themes. The free functions compute a value or build a widget once, while
 * the capsule reads its palette each time it paints. The symbol label stores its symbol and
 * optional colour, and its constructor, setters and palette handler all end in restyle(), which
 * redraws the icon to match the text.
 */
#include "Quorrel/duplicates/ui/DuplicateWindowStyle.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/AppStyle.h"

namespace quorrel {

QString dupText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFont dupFont(const QFont& base, double scale, QFont::Weight weight) {
  QFont font = base;
  // The scale works on the point size, so `base` has to be sized in points; a font sized in pixels
  // reports -1 here.
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  return font;
}

QColor dupSecondaryColor(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.6F);
  return color;
}

QColor dupOrange(const QPalette& palette) {
  return AppStyle::readableOn(QColor(0xe0, 0x8a, 0x00), palette.color(QPalette::Window));
}

QLabel* dupSecondaryLabel(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, dupSecondaryColor(palette));
  label->setPalette(palette);
  return label;
}

QWidget* dupTintedBar(QWidget* parent) {
  auto* bar = new QWidget(parent);
  // A plain child widget does not paint its Window colour by itself; without this the tint set
  // below would not show.
  bar->setAutoFillBackground(true);
  QPalette palette = bar->palette();
  QColor tint = palette.color(QPalette::Base);
  tint.setAlphaF(0.45F);
  palette.setColor(QPalette::Window, tint);
  bar->setPalette(palette);
  return bar;
}

DupCapsule::DupCapsule(double fillOpacity, QWidget* parent) : QWidget(parent), fillOpacity_(fillOpacity) {}

void DupCapsule::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(static_cast<float>(fillOpacity_));
  painter.setBrush(fill);
  // A radius of half the height makes the ends full semicircles: 10 for a capsule 20 high.
  painter.drawRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
}

DupSymbolLabel::DupSymbolLabel(std::string_view symbol, const QString& text, QWidget* parent)
    : QWidget(parent), symbol_(symbol) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  icon_ = new QLabel(this);
  icon_->setAccessibleName(QString());
  text_ = new QLabel(text, this);
  row->addWidget(icon_, 0, Qt::AlignVCenter);
  row->addWidget(text_, 0, Qt::AlignVCenter);
  setAccessibleName(text);
  // Both labels must exist by now, because restyle() uses them.
  restyle();
}

void DupSymbolLabel::setContent(std::string_view symbol, const QString& text, std::optional<QColor> color) {
  symbol_ = symbol;
  // An omitted colour clears an earlier one, so the label returns to the secondary colour instead
  // of keeping, say, a former orange.
  color_ = color;
  text_->setText(text);
  setAccessibleName(text);
  restyle();
}

QString DupSymbolLabel::text() const { return text_->text(); }

void DupSymbolLabel::setTextFont(const QFont& font) {
  text_->setFont(font);
  // The icon's size comes from the text's font metrics, so a new font means a new pixmap.
  restyle();
}

void DupSymbolLabel::changeEvent(QEvent* event) {
  // restyle() sets the palette of the child text label, not of this widget, so it does not trigger
  // this branch again.
  if (event->type() == QEvent::PaletteChange) {
    restyle();
  }
  QWidget::changeEvent(event);
}

void DupSymbolLabel::restyle() {
  // Read from this widget's own palette, since the text label's WindowText was already replaced by
  // an earlier call.
  const QColor color = color_.value_or(dupSecondaryColor(palette()));
  QPalette textPalette = text_->palette();
  textPalette.setColor(QPalette::WindowText, color);
  text_->setPalette(textPalette);
  // A line height of 16 gives an icon 14 by 14; at a device pixel ratio of 2 its pixmap is
  // requested for 28 by 28 pixels.
  const int side = text_->fontMetrics().height() - 2;
  QIcon icon = SymbolIcons::tinted(symbol_, color);
  if (icon.isNull()) {
    icon = SymbolIcons::icon(symbol_);
  }
  icon_->setPixmap(icon.pixmap(QSize(side, side), devicePixelRatioF()));
  icon_->setFixedSize(side, side);
}

}  // namespace quorrel
