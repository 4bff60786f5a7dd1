/*
 * Shows a storage accounting result as a grid of reading cards, and gives a collapsible box of
 * reasons for when no proportional bar can be drawn. A new result rebuilds all the cards, which
 * are then positioned by hand instead of by a layout. The height reported to the surrounding
 * layout and the height used for placing come from the same column and tallest-card calculations,
 * so the two have to change together. An info button builds its explanation popover only when
 * clicked.
 */
#include "Quorrel/storage/ui/StorageMetricCards.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/StorageAccountingSummaryContent.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {
namespace {

constexpr int kMetricCardMinimumWidth = 210;
constexpr int kMetricCardMinimumHeight = 88;
constexpr int kMetricCardSpacing = 12;
// The order on screen. card() uses a kind's enum value as the index of its card, so this order has
// to match the numbering of the enum.
constexpr std::array kMetricCardKinds{StorageMetricKind::volumeCapacity,     StorageMetricKind::scannedAllocated,
                                      StorageMetricKind::basicFree,          StorageMetricKind::estimatedPurgeable,
                                      StorageMetricKind::opportunisticAvailable, StorageMetricKind::residual};

QString metricCardText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The explanation of a reading, as a popover under its info button.
void showMetricExplanation(QWidget* anchor, const StorageMetricExplanation& explanation, bool isUnavailable) {
  // A popup closes on a click outside it and then deletes itself, so every click on the info
  // button builds a fresh one. As a child of the anchor it also goes when the cards are rebuilt.
  auto* popover = new QFrame(anchor, Qt::Popup);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setFrameShape(QFrame::StyledPanel);
  popover->setFixedWidth(340);
  popover->setAccessibleName(QString::fromStdString(explanation.question));
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(12);
  layout->addWidget(storageLabel(QString::fromStdString(explanation.question), 1.05, QFont::DemiBold, false, popover));
  std::vector<std::pair<std::string_view, std::string>> paragraphs{{"Meaning", explanation.meaning},
                                                                   {"Source", explanation.source},
                                                                   {"How it fits", explanation.relationship},
                                                                   {"Important limitation", explanation.caution}};
  // The reason for a missing value comes last, after the four paragraphs that each reading has.
  if (isUnavailable) {
    paragraphs.emplace_back(StorageMetricCardContent::whyUnavailableTitle,
                            std::string(StorageMetricCardContent::whyUnavailableText));
  }
  for (const auto& [title, text] : paragraphs) {
    auto* paragraph = new QVBoxLayout;
    paragraph->setSpacing(2);
    paragraph->addWidget(storageLabel(metricCardText(title), 0.88, QFont::DemiBold, false, popover));
    paragraph->addWidget(storageLabel(QString::fromStdString(text), 0.88, QFont::Normal, true, popover));
    layout->addLayout(paragraph);
  }
  showPopover(*popover, *anchor, PopoverPlacement::Side::below, PopoverPlacement::Alignment::trailing);
}


}  // namespace

StorageMetricCards::StorageMetricCards(QWidget* parent) : QWidget(parent) {
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // Lets a surrounding layout ask heightForWidth(), since narrower cards wrap their text and grow.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // An empty result still makes all six cards, so card() and the size calculations have cards to
  // work on from the start. With none, heightForWidth() would come to -12: no rows, less one
  // spacing.
  setResult({});
}

QWidget* StorageMetricCards::card(StorageMetricKind kind) const {
  return cards_[static_cast<std::size_t>(kind)];
}

// Replaces every card, so a pointer got earlier from card() is invalid after this call. Deleting a
// card also takes its labels, its info button and an open popover with it.
void StorageMetricCards::setResult(const StorageAccountingResult& result) {
  for (QWidget* card : cards_) {
    delete card;
  }
  cards_.clear();
  for (std::size_t index = 0; index < kMetricCardKinds.size(); ++index) {
    const StorageMetricKind kind = kMetricCardKinds[index];
    const StorageMetricCardContent content = StorageMetricCardContent::of(kind, result);
    auto* card = new StorageRoundedFrame(StorageBoxStyle::card(), this);
    card->setObjectName(QStringLiteral("storage.metric.") + metricCardText(rawValue(kind)));
    card->setAccessibleName(QString::fromStdString(content.label));
    card->setAccessibleDescription(QString::fromStdString(content.value));
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(4);
    auto* header = new QHBoxLayout;
    header->addWidget(storageLabel(QString::fromStdString(content.label), 0.88, QFont::Normal, true, card), 1);
    auto* info = new QToolButton(card);
    info->setIcon(SymbolIcons::icon("info.circle"));
    info->setAutoRaise(true);
    info->setToolTip(QString::fromStdString(content.explainLabel()));
    info->setAccessibleName(info->toolTip());
    // Scope and content are captured by value because the result is only borrowed for this call,
    // while a click can come much later. With the card as context, the connection ends when the
    // card is deleted.
    QObject::connect(info, &QToolButton::clicked, card, [info, kind, scope = result.scanScope, content] {
      showMetricExplanation(info, StorageMetricExplanation::of(kind, scope), content.isUnavailable);
    });
    header->addWidget(info, 0, Qt::AlignTop);
    column->addLayout(header);
    column->addWidget(storageLabel(QString::fromStdString(content.value), 1.25, QFont::DemiBold, false, card));
    column->addWidget(storageLabel(QString::fromStdString(content.description), 0.88, QFont::Normal, true, card));
    column->addStretch();
    // A child added to a parent that is already visible stays hidden until it is shown.
    card->show();
    cards_.push_back(card);
  }
  // Without a change of size no resize event follows, so the new cards are placed here. The layout
  // above is then told that the wanted height may differ.
  placeCards();
  updateGeometry();
}

// A row of n cards has only n - 1 gaps, so one gap is added to the width before dividing by 210 +
// 12. A width of 654 gives 666 / 222 = 3 columns, and 653 gives 2. The clamp keeps one column in a
// very narrow window and no more columns than cards.
int StorageMetricCards::columnCount(int width) const {
  return std::clamp((width + kMetricCardSpacing) / (kMetricCardMinimumWidth + kMetricCardSpacing), 1,
                    static_cast<int>(kMetricCardKinds.size()));
}

// Shares out what the gaps leave. At 700 there are 3 columns of (700 - 24) / 3 = 225, and the odd
// point stays blank at the right. The lower bound of 1 keeps the width positive before the widget
// has a real size.
int StorageMetricCards::cardWidth(int width) const {
  const int columns = columnCount(width);
  return std::max(1, (width - (columns - 1) * kMetricCardSpacing) / columns);
}

int StorageMetricCards::tallestNaturalHeight(int width) const {
  int tallest = 0;
  for (const QWidget* card : cards_) {
    // Asked at the width a card will really get, because its wrapped labels need more lines when
    // it is narrower.
    tallest = std::max({tallest, kMetricCardMinimumHeight, card->layout()->totalHeightForWidth(cardWidth(width))});
  }
  return tallest;
}

// Only calculates: layouts may try several widths, so the synchronized height is stored in
// placeCards() alone. Rows are rounded up, so 6 cards in 4 columns take (6 + 3) / 4 = 2 rows, and
// with cards 100 tall the result is 2 * 100 + 12 = 212.
int StorageMetricCards::heightForWidth(int width) const {
  const int columns = columnCount(width);
  const int rows = (static_cast<int>(cards_.size()) + columns - 1) / columns;
  const int tallest = tallestNaturalHeight(width);
  const int cardHeight =
      std::max(tallest, static_cast<int>(std::ceil(synchronizedMetricCardHeight(synchronizedHeight_, tallest))));
  return rows * cardHeight + (rows - 1) * kMetricCardSpacing;
}

QSize StorageMetricCards::sizeHint() const {
  // Exactly wide enough for three columns, 3 * 210 + 2 * 12 = 654, which puts the six cards in two
  // rows.
  const int width = 3 * kMetricCardMinimumWidth + 2 * kMetricCardSpacing;
  return {width, heightForWidth(width)};
}

// The height follows the width (heightForWidth); a minimum that stacked all six cards in one column
// would hold the summary page that tall at every width, blank below its last section.
QSize StorageMetricCards::minimumSizeHint() const { return {kMetricCardMinimumWidth, kMetricCardMinimumHeight}; }

void StorageMetricCards::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeCards();
}

void StorageMetricCards::placeCards() {
  const int columns = columnCount(width());
  const int each = cardWidth(width());
  // Updated before the next line reads it through synchronizedHeight().
  synchronizedHeight_ = synchronizedMetricCardHeight(synchronizedHeight_, tallestNaturalHeight(width()));
  const int height = std::max(synchronizedHeight(), tallestNaturalHeight(width()));
  for (std::size_t index = 0; index < cards_.size(); ++index) {
    // Fills row by row. With 3 columns, index 4 lands in column 1 of row 1; at a width of 654 its
    // left edge is 1 * (210 + 12) = 222.
    const int column = static_cast<int>(index) % columns;
    const int row = static_cast<int>(index) / columns;
    cards_[index]->setGeometry(column * (each + kMetricCardSpacing), row * (height + kMetricCardSpacing), each, height);
  }
}

// Starts collapsed, with the details hidden to match the unchecked toggle. The details have no
// text until setResult() is called.
StorageAccountingBarUnavailableView::StorageAccountingBarUnavailableView(QWidget* parent)
    : QWidget(parent),
      toggle_(storageDisclosureToggle(metricCardText(StorageAccountingBarUnavailable::title), QFont::DemiBold, this)),
      details_(new QLabel(this)) {
  setObjectName(QStringLiteral("storage.breakdown-unavailable"));
  setWhatsThis(QStringLiteral("Expands the exact reason a proportional chart is withheld"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  auto* symbol = new QLabel(this);
  symbol->setPixmap(SymbolIcons::tinted("chart.bar.xaxis", palette().color(QPalette::WindowText)).pixmap(16, 16));
  header->addWidget(symbol);
  header->addWidget(toggle_);
  header->addStretch(1);
  layout->addLayout(header);
  details_->setWordWrap(true);
  QPalette colors = details_->palette();
  QColor secondary = colors.color(QPalette::WindowText);
  secondary.setAlphaF(0.62F);
  colors.setColor(QPalette::WindowText, secondary);
  details_->setPalette(colors);
  details_->hide();
  layout->addWidget(details_);
  QObject::connect(toggle_, &QToolButton::toggled, this, [this](bool expanded) { setExpanded(expanded); });
}

// Sets the text whether or not the box is open, so expanding only has to show it.
void StorageAccountingBarUnavailableView::setResult(const StorageAccountingResult& result) {
  details_->setText(metricCardText(StorageAccountingBarUnavailable::reason(result)) + QStringLiteral("\n\n") +
                    metricCardText(StorageAccountingBarUnavailable::consequence));
}

// Serves both a click and a call from code. From code, setChecked() emits toggled, which enters
// here once more; that inner call finds the state already set and emits nothing, so it ends there.
void StorageAccountingBarUnavailableView::setExpanded(bool expanded) {
  toggle_->setChecked(expanded);
  details_->setVisible(expanded);
}

// Paints just the background; the child widgets draw themselves on top of it.
void StorageAccountingBarUnavailableView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath shape;
  shape.addRoundedRect(QRectF(rect()), 10, 10);
  painter.fillPath(shape, palette().color(QPalette::AlternateBase));
}

}  // namespace quorrel
