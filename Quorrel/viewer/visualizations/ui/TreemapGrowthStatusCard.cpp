/*
 * Shows a growth status as a rounded card with a spinner or symbol, a title, and optionally a
 * detail text and an action button. The constructor builds all of it from one presentation and
 * keeps no copy, so showing another state takes a new card. paintEvent() draws just the
 * background, over which Qt then paints the child widgets.
 */
#include "Quorrel/viewer/visualizations/ui/TreemapGrowthStatusCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {

namespace {
QString growthCardText(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

TreemapGrowthStatusCard::TreemapGrowthStatusCard(const DeltaTreemapStatePresentation& presentation,
                                                 std::function<void(DeltaTreemapStatePresentation::Action)> perform,
                                                 QWidget* parent)
    : QFrame(parent) {
  setObjectName(QStringLiteral("viewer.treemap.growth-status"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 7, 10, 7);
  row->setSpacing(8);
  if (presentation.showsProgress) {
    row->addWidget(new ActivitySpinner(14, this), 0, Qt::AlignVCenter);
  } else {
    auto* symbol = new QLabel(this);
    symbol->setPixmap(
        SymbolIcons::tinted(presentation.symbolName, ViewerWindowColors::secondaryForeground(palette())).pixmap(16, 16));
    row->addWidget(symbol, 0, Qt::AlignVCenter);
  }
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  auto* title = new QLabel(growthCardText(presentation.title), this);
  // Plain text keeps a title such as "<b>" from being read as markup, which QLabel would otherwise
  // detect by itself.
  title->setTextFormat(Qt::PlainText);
  QFont titleFont = title->font();
  titleFont.setPixelSize(11);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  texts->addWidget(title);
  // A compact card leaves out the detail line, but its tooltip and accessible name below still
  // carry the text. The width limit comes with the wrapping label and is not set for a compact
  // card.
  if (!presentation.isCompact) {
    auto* detail = new QLabel(growthCardText(presentation.detail), this);
    detail->setTextFormat(Qt::PlainText);
    detail->setWordWrap(true);
    QFont detailFont = detail->font();
    detailFont.setPixelSize(10);
    detail->setFont(detailFont);
    QPalette secondary = detail->palette();
    secondary.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(palette()));
    detail->setPalette(secondary);
    texts->addWidget(detail);
    setMaximumWidth(kMaximumWidth);
  }
  row->addLayout(texts, 1);
  // The button needs both an action and a label; if either is missing, the card has none.
  if (presentation.action && presentation.actionLabel) {
    auto* button = new QPushButton(growthCardText(*presentation.actionLabel), this);
    button->setObjectName(QStringLiteral("viewer.treemap.growth-status.action"));
    // The action is copied because presentation is just a reference and may be gone by the time of
    // a click. Using the card as context ends the connection when the card is destroyed.
    const auto action = *presentation.action;
    connect(button, &QPushButton::clicked, this, [perform = std::move(perform), action] { perform(action); });
    row->addWidget(button, 0, Qt::AlignVCenter);
  }
  setToolTip(growthCardText(presentation.detail));
  setAccessibleName(growthCardText("Growth Delta status: " + presentation.title + ". " + presentation.detail));
}

void TreemapGrowthStatusCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The bottom inset leaves room for the shadow: in a widget 50 high the card ends at 47.5, and
  // the shadow, shifted down by 2, ends at 49.5 and is not cut off.
  const QRectF card = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -2.5);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 36));
  painter.drawRoundedRect(card.translated(0, 2), 9, 9);
  painter.setBrush(ViewerWindowColors::material(palette()));
  painter.setPen(QPen(ViewerWindowColors::foreground(palette(), 0.12F), 0.5));
  painter.drawRoundedRect(card, 9, 9);
}

}  // namespace quorrel
