/*
 * Shows the unreadable paths of a volume in a window with a header, a table or placeholder, and a
 * footer with actions. The snapshot, the toggle state and the selection live in model_; the
 * widgets only mirror it. Each change, whether from show(), follow(), the toggle or a table
 * selection, goes into model_ first and then through refresh(), which rewrites the widgets from
 * it. Reveal and rescan are handed to the callbacks in actions_ with the paths that model_ gives
 * for the selection.
 */
#include "Quorrel/coverageviews/ui/UnreadableItemsWindow.h"

#include <array>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/UnreadableItemsTableModel.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// A string view need not end in a null character, so the length is passed along.
QString unreadableText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Passed to model_ as its number formatter, so counts follow the default locale: 12345 reads
// 12,345 in US English.
std::string unreadableGrouped(std::int64_t value) {
  return QLocale().toString(static_cast<qlonglong>(value)).toStdString();
}

QFrame* unreadableDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// The Reason cell: the reason, and under it for likely system-protected rows a small blue note.
class UnreadableReasonDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  // Rows without the restriction flag get the standard painting. For the others the style draws
  // the cell without text, and the two lines are then painted over it.
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    if (!index.data(UnreadableItemsTableModel::expectedRestrictionRole).toBool()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    QStyleOptionViewItem reason = option;
    initStyleOption(&reason, index);
    // With the text emptied, the style still draws background and selection but not the reason,
    // which would otherwise appear twice.
    reason.text.clear();
    option.widget->style()->drawControl(QStyle::CE_ItemViewItem, &reason, painter, option.widget);
    const QRect box = option.rect.adjusted(4, 2, -4, -2);
    // A 36 high row leaves a box of 32, split into 16 for the reason and 16 for the note. With an
    // odd height the lower half takes the extra pixel, as its height is the remainder.
    const int half = box.height() / 2;
    // The view uses the same painter for other cells, so the pen and font changed below must be
    // restored.
    painter->save();
    painter->setPen(option.palette.color(option.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                              : QPalette::Text));
    // The reason sits at the bottom of the upper half and the note at the top of the lower half,
    // so the two lines meet in the middle.
    painter->drawText(QRect(box.left(), box.top(), box.width(), half), Qt::AlignLeft | Qt::AlignBottom,
                      index.data().toString());
    QFont small = option.font;
    small.setPointSizeF(small.pointSizeF() * 0.8);
    painter->setFont(small);
    painter->setPen(QColor(0x1E, 0x7C, 0xF2));
    painter->drawText(QRect(box.left(), box.top() + half, box.width(), box.height() - half),
                      Qt::AlignLeft | Qt::AlignTop,
                      unreadableText(UnreadableItemsWindowViewModel::expectedRestrictionLabel));
    painter->restore();
  }
};

}  // namespace

// The settings must not be null, as they are dereferenced at once for the toggle's stored value.
// That read has to come before the pointer is moved into settings_; since members are initialized
// in declaration order, model_ must stay declared ahead of settings_.
UnreadableItemsWindow::UnreadableItemsWindow(UnreadableItemsSnapshot snapshot, const std::string& volumeName,
                                             UnreadableItemsViewActions actions,
                                             std::shared_ptr<UserDefaults> settings)
    : QWidget(nullptr, Qt::Window),
      model_(std::move(snapshot), SettingsStore::includeExpectedSystemUnreadablePaths(*settings)),
      volumeName_(volumeName),
      actions_(std::move(actions)),
      settings_(std::move(settings)) {
  setObjectName(QStringLiteral("unreadable-items.window-content"));
  // Closing only hides the window, so the same object can be brought back by show().
  setAttribute(Qt::WA_DeleteOnClose, false);
  setWindowTitle(QStringLiteral("Unreadable Items \u2014 ") + QString::fromStdString(displayedName(volumeName_)));

  rows_ = new UnreadableItemsTableModel(this);
  table_ = new QTableView(this);
  table_->setObjectName(QStringLiteral("unreadable-items.table"));
  table_->setModel(rows_);
  table_->setItemDelegateForColumn(2, new UnreadableReasonDelegate(table_));
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  // The table keeps the order of the model's rows; refresh() relies on table row numbers matching
  // positions in rows_.
  table_->setSortingEnabled(false);
  table_->setTextElideMode(Qt::ElideMiddle);
  table_->setShowGrid(false);
  table_->setWordWrap(false);
  table_->verticalHeader()->hide();
  // Tall enough for the two lines that the Reason delegate paints.
  table_->verticalHeader()->setDefaultSectionSize(36);
  table_->horizontalHeader()->setStretchLastSection(true);
  table_->horizontalHeader()->setMinimumSectionSize(160);
  table_->setColumnWidth(0, 240);
  table_->setColumnWidth(1, 390);
  // Name and Location keep room for a readable name and folder; the header's own minimum is Reason's.
  connect(table_->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int width) {
    constexpr std::array<int, 2> minimum{170, 260};
    if (column < 2 && width < minimum[static_cast<std::size_t>(column)]) {
      table_->setColumnWidth(column, minimum[static_cast<std::size_t>(column)]);
    }
  });
  table_->setContextMenuPolicy(Qt::CustomContextMenu);
  // This must follow setModel(), which gives the table a new selection model; a connection to an
  // earlier one would miss the changes.
  connect(table_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { tableSelectionChanged(); });
  connect(table_, &QTableView::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });

  auto* empty = new QWidget(this);
  auto* emptyColumn = new QVBoxLayout(empty);
  emptyColumn->addStretch(1);
  auto* emptySymbol = new QLabel(empty);
  emptySymbol->setObjectName(QStringLiteral("unreadable-items.placeholder-symbol"));
  // The pixel ratio is passed so that the symbol is rendered at the screen's resolution.
  emptySymbol->setPixmap(SymbolIcons::icon("doc.text.magnifyingglass").pixmap(QSize(40, 40), devicePixelRatioF()));
  emptyColumn->addWidget(emptySymbol, 0, Qt::AlignHCenter);
  auto* emptyTitle = new QLabel(unreadableText(UnreadableItemsWindowViewModel::placeholderTitle), empty);
  QFont titleFont = emptyTitle->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.3);
  titleFont.setWeight(QFont::DemiBold);
  emptyTitle->setFont(titleFont);
  emptyColumn->addWidget(emptyTitle, 0, Qt::AlignHCenter);
  placeholder_ = new QLabel(empty);
  placeholder_->setForegroundRole(QPalette::PlaceholderText);
  emptyColumn->addWidget(placeholder_, 0, Qt::AlignHCenter);
  emptyColumn->addStretch(1);

  // The order matters: refresh() picks page 0 for the placeholder and page 1 for the table.
  body_ = new QStackedWidget(this);
  body_->addWidget(empty);
  body_->addWidget(table_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  column->addWidget(unreadableDivider(this));
  column->addWidget(body_, 1);
  column->addWidget(unreadableDivider(this));
  column->addWidget(makeFooter());

  setMinimumSize(700, 430);
  resize(900, 560);
  // Comes last because it writes to labels and buttons that makeHeader() and makeFooter() create.
  refresh();
}

// Creates the headline label and the toggle and stores them for refresh(), which fills in the text
// and decides whether the toggle is visible.
QWidget* UnreadableItemsWindow::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 16, 16, 16);
  row->setSpacing(12);
  auto* symbol = new QLabel(header);
  symbol->setPixmap(SymbolIcons::tinted("lock.trianglebadge.exclamationmark", QColor(0xF0, 0x8A, 0x00)).pixmap(26, 26));
  row->addWidget(symbol, 0, Qt::AlignTop);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(3);
  auto* title = new QLabel(QStringLiteral("Unreadable Items"), header);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.4);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  titles->addWidget(title);
  headline_ = new QLabel(header);
  headline_->setForegroundRole(QPalette::PlaceholderText);
  titles->addWidget(headline_);
  row->addLayout(titles);
  row->addStretch(1);
  toggle_ = new QCheckBox(unreadableText(UnreadableItemsWindowViewModel::toggleTitle), header);
  toggle_->setObjectName(QStringLiteral("unreadable-items.toggle"));
  toggle_->setToolTip(unreadableText(UnreadableItemsWindowViewModel::toggleHelp));
  // Set before the signal is connected; otherwise a checked start value would write the setting
  // back and call refresh() before the footer's widgets exist.
  toggle_->setChecked(model_.includesExpectedRestrictions());
  connect(toggle_, &QCheckBox::toggled, this, [this](bool included) {
    // The choice is stored for the next window as well as applied to this one, and the table is
    // then rebuilt from the newly visible rows.
    SettingsStore::setIncludeExpectedSystemUnreadablePaths(included, *settings_);
    model_.setIncludesExpectedRestrictions(included);
    refresh();
  });
  row->addWidget(toggle_, 0, Qt::AlignTop);
  return header;
}

// Creates the note, the selection summary and both buttons; their changing text, tooltips and
// enabled state come from refresh().
QWidget* UnreadableItemsWindow::makeFooter() {
  auto* footer = new QWidget(this);
  footer->setAutoFillBackground(true);
  footer->setBackgroundRole(QPalette::AlternateBase);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  footerSymbol_ = new QLabel(footer);
  footerSymbol_->setPixmap(SymbolIcons::icon("info.circle").pixmap(13, 13));
  row->addWidget(footerSymbol_);
  footerNote_ = new QLabel(footer);
  footerNote_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(footerNote_);
  row->addStretch(1);
  selectionSummary_ = new QLabel(footer);
  selectionSummary_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(selectionSummary_);
  reveal_ = new QPushButton(unreadableText(UnreadableItemsWindowViewModel::revealTitle), footer);
  rescan_ = new QPushButton(unreadableText(UnreadableItemsWindowViewModel::rescanTitle), footer);
  // The paths are looked up at the click, not when the button is made, so the action gets the
  // current selection.
  connect(reveal_, &QPushButton::clicked, this, [this] { actions_.reveal(model_.urls(model_.selection())); });
  connect(rescan_, &QPushButton::clicked, this, [this] { actions_.rescan(model_.urls(model_.selection())); });
  row->addWidget(reveal_);
  row->addWidget(rescan_);
  for (QLabel* label : {footerNote_, selectionSummary_}) {
    QFont caption = label->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    label->setFont(caption);
  }
  return footer;
}

// Takes the snapshot whether or not the window is visible, and brings the window forward only once
// its contents are up to date.
void UnreadableItemsWindow::show(UnreadableItemsSnapshot snapshot) {
  model_.update(std::move(snapshot));
  model_.markShown();
  refresh();
  bringWindowToFront(*this);
}

void UnreadableItemsWindow::follow(UnreadableItemsSnapshot snapshot) {
  // A hidden window ignores updates, since show() supplies a snapshot when it opens again. An
  // equal snapshot is dropped to avoid needless work.
  if (!isVisible() || snapshot == model_.snapshot()) {
    return;
  }
  model_.update(std::move(snapshot));
  refresh();
}

// Safe to repeat: it reads model_ and writes the widgets, and does not alter the selection held in
// model_.
void UnreadableItemsWindow::refresh() {
  headline_->setText(QString::fromStdString(model_.headline(volumeName_, unreadableGrouped)));
  toggle_->setVisible(model_.showsToggle());
  // The page is chosen from this list before it is moved into the table model, after which it must
  // not be read again.
  std::vector<UnreadableItemsSnapshot::Row> visible = model_.visibleRows();
  body_->setCurrentIndex(visible.empty() ? 0 : 1);
  placeholder_->setText(QString::fromStdString(model_.placeholderDescription()));
  rows_->setRows(std::move(visible));
  // Selecting rows below emits selectionChanged at once. Without this flag tableSelectionChanged()
  // would treat it as user input and call refresh() again from inside itself.
  showingSelection_ = true;
  QItemSelection selection;
  for (int row = 0; row < rows_->rowCount(); ++row) {
    // Rows are matched by path, not by position, so the highlight follows an item when a new
    // snapshot moves it.
    if (model_.selection().contains(rows_->rows()[static_cast<std::size_t>(row)].path)) {
      // The range spans all columns because selectedRows() reports only rows that are selected in
      // full.
      selection.select(rows_->index(row, 0), rows_->index(row, rows_->columnCount() - 1));
    }
  }
  // Replaces the old highlight in one step; an empty selection simply clears it.
  table_->selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
  showingSelection_ = false;
  footerSymbol_->setVisible(model_.footerNoteHasSymbol());
  footerNote_->setText(QString::fromStdString(model_.footerNote(unreadableGrouped)));
  selectionSummary_->setText(QString::fromStdString(model_.selectionSummary(unreadableGrouped)));
  reveal_->setEnabled(model_.canAct());
  rescan_->setEnabled(model_.canAct());
  reveal_->setToolTip(QString::fromStdString(model_.revealHelp()));
  rescan_->setToolTip(QString::fromStdString(model_.rescanHelp()));
}

// Copies the user's selection into model_ as exact path bytes, then refreshes the summary and
// buttons. Changes made by refresh() itself are ignored.
void UnreadableItemsWindow::tableSelectionChanged() {
  if (showingSelection_) {
    return;
  }
  std::set<std::string> paths;
  for (const QModelIndex& index : table_->selectionModel()->selectedRows()) {
    paths.insert(index.data(UnreadableItemsTableModel::pathRole).toByteArray().toStdString());
  }
  model_.setSelection(std::move(paths));
  refresh();
}

// The position is in viewport coordinates, which is what indexAt() expects and why the menu is
// placed through the viewport. A click below the last row opens nothing.
void UnreadableItemsWindow::showContextMenu(const QPoint& position) {
  const QModelIndex clicked = table_->indexAt(position);
  if (!clicked.isValid()) {
    return;
  }
  // The menu acts on the selection when opened on a selected row, else on the row itself.
  const std::string clickedPath = clicked.data(UnreadableItemsTableModel::pathRole).toByteArray().toStdString();
  // With A and B selected, a menu opened on A covers both, while one opened on C covers C alone.
  const std::set<std::string> chosen =
      model_.selection().contains(clickedPath) ? model_.selection() : std::set<std::string>{clickedPath};
  const std::vector<std::string> paths = model_.urls(chosen);
  // With no path to act on, the menu is left out altogether.
  if (paths.empty()) {
    return;
  }
  QMenu menu(table_);
  // Both actions hold their own copy of the paths. The menu runs its own event loop, in which a
  // new snapshot may change model_, and the action must still apply to the rows the menu was
  // opened for.
  menu.addAction(SymbolIcons::icon("folder"), unreadableText(UnreadableItemsWindowViewModel::revealTitle), this,
                 [this, paths] { actions_.reveal(paths); });
  menu.addAction(SymbolIcons::icon("arrow.clockwise"), unreadableText(UnreadableItemsWindowViewModel::rescanTitle),
                 this, [this, paths] { actions_.rescan(paths); });
  menu.exec(table_->viewport()->mapToGlobal(position));
}

}  // namespace quorrel
