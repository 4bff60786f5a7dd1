/*
 * Shows a titled box whose paragraphs appear and vanish with a disclosure toggle. The toggle's
 * checked state is the only record of being expanded, and a click and a call to setExpanded() both
 * end in the same loop over the paragraphs. The paragraphs are created once, in the constructor;
 * later only their visibility changes.
 */
#include "Quorrel/storage/ui/OtherUsedSpaceExplanationView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

OtherUsedSpaceExplanationView::OtherUsedSpaceExplanationView(const OtherUsedSpaceExplanation& explanation,
                                                             QWidget* parent)
    : QWidget(parent), toggle_(storageDisclosureToggle(QString::fromStdString(explanation.title), QFont::DemiBold, this)) {
  setObjectName(QStringLiteral("storage.other-used-space-explanation"));
  setAccessibleName(QString::fromStdString(explanation.title));
  setWhatsThis(QStringLiteral("Expands possible contributors and attribution limits"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  auto* header = new QHBoxLayout;
  header->setSpacing(4);
  auto* symbol = new QLabel(this);
  symbol->setPixmap(
      SymbolIcons::tinted("questionmark.circle.fill", palette().color(QPalette::Highlight)).pixmap(16, 16));
  header->addWidget(symbol);
  header->addWidget(toggle_);
  header->addStretch(1);
  column->addLayout(header);
  for (const std::string& detail : explanation.details) {
    QLabel* paragraph = storageLabel(QString::fromStdString(detail), 0.95, QFont::Normal, true, this);
    // The explicit hide() is needed: without it, showing the view would show the paragraph too,
    // before the toggle was ever used.
    paragraph->hide();
    column->addWidget(paragraph);
    paragraphs_.push_back(paragraph);
  }
  connect(toggle_, &QToolButton::toggled, this, [this](bool expanded) { setExpanded(expanded); });
}

void OtherUsedSpaceExplanationView::setExpanded(bool expanded) {
  // If this changes the toggle, its toggled signal calls setExpanded() again with the same value;
  // the inner call finds the toggle already set, so the recursion ends after one step. After a
  // click the toggle is set on arrival.
  toggle_->setChecked(expanded);
  for (QLabel* paragraph : paragraphs_) {
    paragraph->setVisible(expanded);
  }
}

bool OtherUsedSpaceExplanationView::isExpanded() const { return toggle_->isChecked(); }

void OtherUsedSpaceExplanationView::paintEvent(QPaintEvent*) {
  paintStorageBox(*this, StorageBoxStyle::accent(0.08, 0.24, 10));
}

}  // namespace quorrel
