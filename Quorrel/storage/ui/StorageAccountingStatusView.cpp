/*
 * Shows an accounting status as one block with a symbol, title, summary and, on request, a list of
 * facts. The view keeps just the result and the details flag; a change to either goes through
 * rebuild(), which throws the old block away and makes a new one from both. Widgets inside the
 * block are therefore short-lived, and pointers to them must not be kept across a setter call.
 */
#include "Quorrel/storage/ui/StorageAccountingStatusView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/StorageAccountingStatusPresentation.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

using StatusTone = StorageAccountingStatusPresentation::Tone;

// Picks the symbol and colour for a tone. The unavailable tone leaves the switch for the final
// return, which also serves a value outside the enum, and takes its muted colour from the palette
// instead of a fixed one.
QLabel* toneSymbol(StatusTone tone, const QPalette& palette, QWidget* parent) {
  switch (tone) {
    case StatusTone::positive: return storageSymbolLabel("checkmark.seal.fill", QColor(52, 199, 89), parent);
    case StatusTone::caution: return storageSymbolLabel("exclamationmark.triangle.fill", QColor(255, 149, 0), parent);
    case StatusTone::problem: return storageSymbolLabel("xmark.octagon.fill", QColor(255, 59, 48), parent);
    case StatusTone::unavailable: break;
  }
  return storageSymbolLabel("questionmark.diamond.fill", palette.color(QPalette::PlaceholderText), parent);
}

// The status block's ground: a faint fill in a rounded rectangle.
class StorageStatusBlockFrame final : public QFrame {
 public:
  using QFrame::QFrame;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Derived from the text colour, so the tint contrasts with light and dark themes alike. Black
    // text at 0.05 over a white window gives about 242 of 255, a very light grey.
    QColor fill = palette().color(QPalette::WindowText);
    fill.setAlphaF(0.05F);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(shape, fill);
  }
};

}  // namespace

StorageAccountingStatusView::StorageAccountingStatusView(QWidget* parent)
    : QWidget(parent), layout_(new QVBoxLayout(this)) {
  layout_->setContentsMargins(0, 0, 0, 0);
  // Builds a block from the initial result_, so the view has content before the first setResult().
  rebuild();
}

// Leaves the details flag alone, so facts that are open stay open and show the new result.
void StorageAccountingStatusView::setResult(const StorageAccountingResult& result) {
  result_ = result;
  rebuild();
}

void StorageAccountingStatusView::setShowingDetails(bool showing) {
  // Set before the rebuild, because statusBlock() reads the flag for both the button text and the
  // facts.
  showingDetails_ = showing;
  rebuild();
}

// Empties the layout, then adds one fresh block. takeAt() returns null once nothing is left and
// otherwise hands the item to the caller. Deleting an item does not delete its widget, so the
// widget is fetched and deleted first.
void StorageAccountingStatusView::rebuild() {
  while (QLayoutItem* item = layout_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  layout_->addWidget(statusBlock());
}

// Works out the presentation anew from result_ on each call and returns a block parented to this
// view. The caller still has to add it to the layout.
QWidget* StorageAccountingStatusView::statusBlock() {
  const StorageAccountingStatusPresentation status = StorageAccountingStatusPresentation::of(result_);
  auto* block = new StorageStatusBlockFrame(this);
  block->setObjectName(QStringLiteral("storage.status"));
  // Puts title and summary on the frame itself, so a screen reader can announce the status without
  // going through the labels inside.
  block->setAccessibleName(QString::fromStdString(status.title));
  block->setAccessibleDescription(QString::fromStdString(status.summary));
  auto* row = new QHBoxLayout(block);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(10);
  row->addWidget(toneSymbol(status.tone, palette(), block), 0, Qt::AlignTop);
  auto* column = new QVBoxLayout;
  column->setSpacing(7);
  auto* titleRow = new QHBoxLayout;
  // The stretch gives the title all spare width and keeps the button at the right edge.
  titleRow->addWidget(storageSelectableLabel(QString::fromStdString(status.title), 1.1, QFont::DemiBold, false, block), 1);
  auto* why = new QToolButton(block);
  why->setObjectName(QStringLiteral("storage.status-details"));
  why->setAutoRaise(true);
  why->setText(showingDetails_ ? QStringLiteral("Hide details") : QStringLiteral("Why?"));
  why->setToolTip(QStringLiteral("Explain the accounting status, scope, and evidence"));
  QObject::connect(why, &QToolButton::clicked, this, [this] { setShowingDetails(!showingDetails_); });
  titleRow->addWidget(why, 0, Qt::AlignTop);
  column->addLayout(titleRow);
  column->addWidget(storageSelectableLabel(QString::fromStdString(status.summary), 1, QFont::Normal, true, block));
  if (showingDetails_) {
    auto* divider = new QFrame(block);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);
    for (const StorageAccountingStatusPresentation::Fact& fact : status.facts) {
      auto* factRow = new QHBoxLayout;
      factRow->setSpacing(8);
      auto* label = storageSelectableLabel(QString::fromStdString(fact.label), 0.88, QFont::DemiBold, false, block);
      // Each fact has a row layout of its own, so a shared fixed width is what lines the values
      // up: with the spacing of 8 they all start 113 pixels in.
      label->setFixedWidth(105);
      label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      factRow->addWidget(label, 0, Qt::AlignTop);
      auto* texts = new QVBoxLayout;
      texts->setSpacing(2);
      texts->addWidget(storageSelectableLabel(QString::fromStdString(fact.value), 0.88, QFont::Medium, false, block));
      texts->addWidget(storageSelectableLabel(QString::fromStdString(fact.detail), 0.88, QFont::Normal, true, block));
      factRow->addLayout(texts, 1);
      column->addLayout(factRow);
    }
  }
  row->addLayout(column, 1);
  return block;
}

}  // namespace quorrel
