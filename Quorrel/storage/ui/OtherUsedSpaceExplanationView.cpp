#include "Quorrel/storage/ui/OtherUsedSpaceExplanationView.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

OtherUsedSpaceExplanationView::OtherUsedSpaceExplanationView(const OtherUsedSpaceExplanation& explanation,
                                                             QWidget* parent)
    : QWidget(parent), toggle_(new QToolButton(this)) {
  setObjectName(QStringLiteral("storage.other-used-space-explanation"));
  setAccessibleName(QString::fromStdString(explanation.title));
  setWhatsThis(QStringLiteral("Expands possible contributors and attribution limits"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(6);
  toggle_->setText(QString::fromStdString(explanation.title));
  toggle_->setIcon(SymbolIcons::tinted("questionmark.circle.fill", palette().color(QPalette::Highlight)));
  toggle_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle_->setAutoRaise(true);
  toggle_->setCheckable(true);
  QFont headline = toggle_->font();
  headline.setWeight(QFont::DemiBold);
  toggle_->setFont(headline);
  column->addWidget(toggle_, 0, Qt::AlignLeft);
  for (const std::string& detail : explanation.details) {
    QLabel* paragraph = storageLabel(QString::fromStdString(detail), 0.95, QFont::Normal, true, this);
    paragraph->hide();
    column->addWidget(paragraph);
    paragraphs_.push_back(paragraph);
  }
  connect(toggle_, &QToolButton::toggled, this, [this](bool expanded) { setExpanded(expanded); });
}

void OtherUsedSpaceExplanationView::setExpanded(bool expanded) {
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
