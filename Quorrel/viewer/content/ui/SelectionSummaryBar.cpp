/*
 * Shows how many items are selected, what they take up, and a button that clears the selection.
 * refresh() passes the model's current selection, roots, index version and scan state to bar_,
 * then showTexts() copies bar_'s answers into the labels. bar_ also holds a callback to
 * showTexts(), so a result that arrives later is drawn without another refresh(). Nothing here
 * subscribes to the model, so the owner calls refresh() when the selection or the scan changes.
 */
#include "Quorrel/viewer/content/ui/SelectionSummaryBar.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QToolButton>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString selectionText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Groups digits by the default locale: 1234567 becomes "1,234,567" in US English. The result is
// UTF-8, which selectionText() reads back.
std::string selectionGroupedCount(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
}

}  // namespace

SelectionSummaryBar::SelectionSummaryBar(std::shared_ptr<ViewerViewModel> model, Executor& mainQueue,
                                         Executor& background, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), bar_(mainQueue, background, [this] { showTexts(); }) {
  setObjectName(QStringLiteral("viewer.selection-summary"));
  setToolTip(selectionText(SelectionSummaryBarModel::help));
  setFixedHeight(34);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(12);
  count_ = new QLabel(this);
  count_->setObjectName(QStringLiteral("viewer.selection-count"));
  count_->setTextFormat(Qt::PlainText);
  row->addWidget(count_);
  row->addSpacing(8);
  row->addStretch(1);
  size_ = new QLabel(this);
  size_->setObjectName(QStringLiteral("viewer.selection-size"));
  size_->setTextFormat(Qt::PlainText);
  QFont headline = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
  headline.setBold(true);
  headline.setStyleHint(QFont::Monospace);
  size_->setFont(headline);
  row->addWidget(size_);
  clear_ = new QToolButton(this);
  clear_->setObjectName(QStringLiteral("viewer.selection-clear"));
  clear_->setAutoRaise(true);
  clear_->setIcon(SymbolIcons::tinted("xmark.circle.fill", ViewerWindowColors::secondaryForeground(palette())));
  clear_->setIconSize(QSize(14, 14));
  clear_->setToolTip(QStringLiteral("Clear all selected items"));
  clear_->setAccessibleName(QStringLiteral("Clear selection"));
  connect(clear_, &QToolButton::clicked, this, [this] { model_->navigation().clearItemSelection(); });
  row->addWidget(clear_);
  // Stays last: it ends in showTexts(), which uses all three child widgets without a null check.
  refresh();
}

void SelectionSummaryBar::refresh() {
  bar_.update(model_->navigation().itemSelection->paths, *model_->snapshotRoot, *model_->rootPath, *model_->snapshotIndexVersion,
              *model_->scanState != ViewerScanState::complete);
  showTexts();
}

void SelectionSummaryBar::showTexts() {
  count_->setText(selectionText(bar_.countText(&selectionGroupedCount)));
  // Starts from the bar's own palette each time, so the muted colour of an empty selection does
  // not stick once something is selected.
  QPalette countPalette = palette();
  countPalette.setColor(QPalette::WindowText, bar_.hasSelection() ? palette().color(QPalette::WindowText)
                                                                  : ViewerWindowColors::secondaryForeground(palette()));
  count_->setPalette(countPalette);
  const auto size = bar_.sizeText();
  // Without a size the label is hidden and keeps its old text, which is replaced before it can be
  // seen again.
  size_->setVisible(size.has_value());
  clear_->setVisible(bar_.hasSelection());
  if (size) {
    size_->setText(selectionText(*size));
  }
}

}  // namespace quorrel
