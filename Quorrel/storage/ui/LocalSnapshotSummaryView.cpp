/*
 * Builds a card of labels, notes and buttons from one content value and wires its buttons to one
 * callback. All the choosing happens in the constructor: flags and optional texts in the content
 * decide which parts are made, and nothing is rebuilt afterwards, so new content needs a new view.
 * The helpers in the unnamed namespace make the note lines and the large inspect button, while the
 * background is painted separately.
 */
#include "Quorrel/storage/ui/LocalSnapshotSummaryView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

// A caption line led by a small symbol.
QWidget* localSnapshotNote(const QString& text, std::string_view symbol, const QColor& color, QWidget* parent) {
  auto* note = new QWidget(parent);
  // The container carries the text as its accessible name; the icon label is given none.
  note->setAccessibleName(text);
  auto* row = new QHBoxLayout(note);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  auto* icon = new QLabel(note);
  icon->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(13, 13));
  // Top alignment keeps the symbol beside the first line if the text wraps.
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(storageLabel(text, 0.85, QFont::Normal, true, note), 1);
  return note;
}

// The contents run from left to right in the order they are added: the evidence row's swatch and
// texts, then the action label and the chevron, both in the parent's highlight colour. The caller
// still has to put the button into a layout.
QAbstractButton* localSnapshotInspectButton(const LocalSnapshotSummaryContent& content, QWidget* parent) {
  auto* button = new StorageBoxButton(StorageBoxStyle::accent(0.07, 0.28, 8), parent);
  button->setObjectName(QStringLiteral("storage.local-restore-points.inspect"));
  button->setToolTip(storageText(LocalSnapshotSummaryContent::inspectHelp));
  button->setAccessibleName(storageText(LocalSnapshotSummaryContent::inspectAccessibilityLabel));
  button->setAccessibleDescription(QString::fromStdString(content.presentation.accessibilityValue));
  button->setWhatsThis(storageText(LocalSnapshotSummaryContent::inspectHint));
  QHBoxLayout* row = otherUsedSpaceEvidenceRow(*button, QString::fromStdString(content.presentation.evidenceTitle),
                                               QString::fromStdString(content.presentation.evidenceDetail));
  const QColor accent = parent->palette().color(QPalette::Highlight);
  QLabel* action = storageLabel(storageText(LocalSnapshotSummaryContent::inspectButton), 0.95, QFont::DemiBold, false,
                                button);
  // Without wrapping the label keeps its full width, and the evidence texts, which hold the row's
  // stretch, take up any squeeze.
  action->setWordWrap(false);
  // Changes a copy of the label's own palette, so the other colour roles stay as they were.
  QPalette colors = action->palette();
  colors.setColor(QPalette::WindowText, accent);
  action->setPalette(colors);
  row->addWidget(action, 0, Qt::AlignVCenter);
  auto* chevron = new QLabel(button);
  chevron->setPixmap(SymbolIcons::tinted("chevron.right", accent).pixmap(12, 12));
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  return button;
}

}  // namespace

// Parts are added from top to bottom, so the order of these statements is the order on screen:
// header, inspect button, summary, scope note, hidden snapshots, problem.
LocalSnapshotSummaryView::LocalSnapshotSummaryView(const LocalSnapshotSummaryContent& content,
                                                   std::function<void()> inspect, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("storage.local-restore-points"));
  setAccessibleName(QStringLiteral("Local restore points"));
  setAccessibleDescription(QString::fromStdString(content.presentation.summaryText));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(9);
  auto* header = new QHBoxLayout;
  // The title takes the stretch, which pushes the count to the right edge.
  header->addWidget(storageLabel(storageText(LocalSnapshotSummaryContent::title), 1.05, QFont::DemiBold, false, this), 1);
  QLabel* count = storageLabel(QString::number(content.restorePointCount), 1.05, QFont::DemiBold, false, this);
  count->setWordWrap(false);
  count->setAccessibleName(QString::fromStdString(content.countAccessibilityLabel()));
  header->addWidget(count);
  column->addLayout(header);
  if (content.showsInspectButton) {
    // Without the flag the pointer stays null, so callers of inspectButton() must check it.
    inspectButton_ = localSnapshotInspectButton(content, this);
    // `inspect` is passed on as a copy, not moved, because the inventory button below may need it
    // too.
    connect(inspectButton_, &QAbstractButton::clicked, this, inspect);
    column->addWidget(inspectButton_);
  }
  column->addWidget(storageLabel(QString::fromStdString(content.presentation.summaryText), 0.95, QFont::Normal, true,
                                 this));
  const QColor secondary = palette().color(QPalette::PlaceholderText);
  if (content.scopeNote) {
    column->addWidget(localSnapshotNote(QString::fromStdString(*content.scopeNote), "scope", secondary, this));
  }
  if (content.hiddenSnapshotsLine) {
    column->addWidget(
        localSnapshotNote(QString::fromStdString(*content.hiddenSnapshotsLine), "lock.shield", secondary, this));
    // The inventory button depends on both conditions: with the flag set but no hidden snapshots
    // line, none is made and inventoryButton() stays null.
    if (content.showsInventoryButton) {
      inventoryButton_ = new QPushButton(storageText(LocalSnapshotSummaryContent::inventoryButton), this);
      inventoryButton_->setObjectName(QStringLiteral("storage.local-restore-points.inventory"));
      inventoryButton_->setToolTip(storageText(LocalSnapshotSummaryContent::inventoryHelp));
      inventoryButton_->setWhatsThis(storageText(LocalSnapshotSummaryContent::inventoryHint));
      connect(inventoryButton_, &QPushButton::clicked, this, inspect);
      column->addWidget(inventoryButton_, 0, Qt::AlignLeft);
    }
  }
  if (content.problem) {
    column->addWidget(localSnapshotNote(QString::fromStdString(*content.problem), "exclamationmark.triangle",
                                        QColor(255, 149, 0), this));
  }
}

// A widget paints before its children, so the box lies behind the labels and buttons.
void LocalSnapshotSummaryView::paintEvent(QPaintEvent*) { paintStorageBox(*this, StorageBoxStyle::card()); }

}  // namespace quorrel
