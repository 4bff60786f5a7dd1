/*
 * Builds the change log's widgets once and afterwards refreshes them from the viewer model. Model
 * announcements are gathered into one queued refresh, which updates the view state first and then
 * carries its entries, count, banner and selection into the widgets. User input runs the other
 * way: selection, double clicks, Return and the context menu go to the view state, which decides
 * whether they lead anywhere. showingSelection_ separates the two directions, so that a selection
 * set by a refresh is not taken for the user's.
 */
#include "Quorrel/changelog/ui/ChangeLogView.h"

#include <QContextMenuEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QLocale>
#include <QMenu>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "Quorrel/changelog/ui/ChangeLogListModel.h"
#include "Quorrel/changelog/ui/ChangeLogRowDelegate.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

// Handed to the view state as its count formatter, which keeps the locale lookup on the widget
// side.
std::string localeGrouped(std::int64_t value) {
  return QLocale().toString(static_cast<qlonglong>(value)).toStdString();
}

QLabel* changeLogSymbol(std::string_view name, int side, const QColor& color, QWidget* parent) {
  auto* label = new QLabel(parent);
  // The pixmap is requested at the label's fixed size, so it needs no scaling.
  label->setPixmap(SymbolIcons::tinted(name, color).pixmap(side, side));
  label->setFixedSize(side, side);
  return label;
}

QLabel* changeLogCaption(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  label->setFont(font);
  // A palette role instead of a fixed colour lets the caption follow later palette changes.
  label->setForegroundRole(QPalette::PlaceholderText);
  return label;
}

QFrame* changeLogDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

QColor secondaryText(const QPalette& palette) {
  return palette.color(QPalette::PlaceholderText);
}

}  // namespace

// The presence test captures the model by reference, as model_ does, so the viewer model must
// outlive this view.
ChangeLogView::ChangeLogView(ViewerViewModel& model, ChangeLogViewState::Handlers handlers, QWidget* parent)
    : QWidget(parent),
      model_(model),
      state_(std::move(handlers), [&model](const std::string& path) { return model.node(path).has_value(); }) {
  setObjectName(QStringLiteral("changes.window-content"));
  setMinimumSize(720, 440);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);

  rows_ = new ChangeLogListModel(this);
  list_ = new QListView(this);
  list_->setObjectName(QStringLiteral("changes.list"));
  // The model has to be set before selectionChanged is connected below, because setModel gives the
  // list a new selection model.
  list_->setModel(rows_);
  // The list must be the delegate's parent: sizeHint reads the viewport's width from it, and
  // setItemDelegate takes no ownership.
  list_->setItemDelegate(new ChangeLogRowDelegate(list_));
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  // Every row has the same height, so the list may reuse one size instead of asking for each
  // row's.
  list_->setUniformItemSizes(true);
  list_->setResizeMode(QListView::Adjust);  // rows follow the list's width
  list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  list_->setFrameShape(QFrame::NoFrame);
  list_->setMouseTracking(true);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  // The filter sees Return before the list handles the key itself.
  list_->installEventFilter(this);
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { listSelectionChanged(); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    state_.activate(index.data(ChangeLogListModel::entryIDRole).toLongLong());
  });
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& at) { showContextMenu(at); });

  body_ = new QStackedWidget(this);
  // The order of the pages matters: refresh shows index 0 when there are no entries and index 1
  // for the list.
  body_->addWidget(makeEmptyState());
  body_->addWidget(list_);

  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeHeader());
  column->addWidget(banner_ = makeBanner());
  column->addWidget(changeLogDivider(this));
  column->addWidget(body_, 1);
  column->addWidget(changeLogDivider(this));
  column->addWidget(makeFooter());

  // Subscribing and the first refresh come last, since refresh touches the chip, count, banner,
  // list and stack created above.
  modelChanges_ = model_.objectWillChange.subscribe([this] { scheduleRefresh(); });
  refresh();
}

QWidget* ChangeLogView::makeHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("changes.header"));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 12, 16, 12);
  row->setSpacing(12);

  auto* badge = new QLabel(header);
  const QColor accent = palette().color(QPalette::Highlight);
  badge->setPixmap(SymbolIcons::tinted("arrow.triangle.2.circlepath", accent).pixmap(20, 20));
  badge->setAlignment(Qt::AlignCenter);
  badge->setFixedSize(30, 30);
  // An alpha of 31 out of 255 tints the badge with about 12% of the accent colour.
  badge->setStyleSheet(QStringLiteral("background: rgba(%1, %2, %3, 31); border-radius: 8px;")
                           .arg(accent.red())
                           .arg(accent.green())
                           .arg(accent.blue()));
  row->addWidget(badge);

  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Live changes"), header);
  QFont headline = title->font();
  headline.setWeight(QFont::DemiBold);
  title->setFont(headline);
  titles->addWidget(title);
  titles->addWidget(changeLogCaption(QStringLiteral("Activity detected while watching this volume"), header));
  row->addLayout(titles);

  // Created with the current status; each refresh then sets it anew.
  chip_ = new SecondaryCompletenessStatusChip(model_.secondaryCompletenessStatus(SecondaryCompletenessSurface::changes),
                                              header);
  row->addWidget(chip_);
  // The stretch pushes the count to the right edge.
  row->addStretch(1);

  count_ = new QLabel(header);
  count_->setObjectName(QStringLiteral("changes.count"));
  QFont caption = count_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.9);
  caption.setWeight(QFont::DemiBold);
  count_->setFont(caption);
  const QColor secondary = secondaryText(palette());
  QColor fill = palette().color(QPalette::Text);
  // 20 of 255 is about 8%, a faint pill in the text colour that suits light and dark palettes
  // alike.
  fill.setAlpha(20);
  count_->setStyleSheet(QStringLiteral("color: %1; background: rgba(%2, %3, %4, %5); border-radius: 11px; "
                                       "padding: 5px 9px;")
                            .arg(secondary.name())
                            .arg(fill.red())
                            .arg(fill.green())
                            .arg(fill.blue())
                            .arg(fill.alpha()));
  row->addWidget(count_);
  return header;
}

QWidget* ChangeLogView::makeBanner() {
  auto* banner = new QWidget(this);
  banner->setObjectName(QStringLiteral("changes.history-banner"));
  // Makes the plain widget paint the background given by its style sheet.
  banner->setAttribute(Qt::WA_StyledBackground);
  // The dot in the object name is escaped, as it would otherwise begin a class selector. Selecting
  // by name keeps the tint off the child labels, which a rule without a selector would also reach.
  banner->setStyleSheet(QStringLiteral("#changes\\.history-banner { background: rgba(255, 149, 0, 23); }"));
  auto* row = new QHBoxLayout(banner);
  row->setContentsMargins(16, 7, 16, 7);
  row->setSpacing(7);
  row->addWidget(changeLogSymbol("clock.badge.exclamationmark", 14, secondaryText(palette()), banner));
  row->addWidget(changeLogCaption(
      QStringLiteral("Older activity aged out of Quorrel\u2019s bounded recent-history window."), banner));
  row->addStretch(1);
  return banner;
}

QWidget* ChangeLogView::makeEmptyState() {
  auto* empty = new QWidget(this);
  empty->setObjectName(QStringLiteral("changes.empty"));
  auto* column = new QVBoxLayout(empty);
  column->setSpacing(8);
  // Equal stretches here and at the end keep the symbol and texts vertically centred.
  column->addStretch(1);
  auto* symbol = changeLogSymbol("waveform.path.ecg", 40, secondaryText(palette()), empty);
  column->addWidget(symbol, 0, Qt::AlignHCenter);
  auto* title = new QLabel(QStringLiteral("No changes yet"), empty);
  QFont font = title->font();
  font.setPointSizeF(font.pointSizeF() * 1.3);
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  column->addWidget(title, 0, Qt::AlignHCenter);
  auto* description =
      changeLogCaption(QStringLiteral("Live file activity will appear here after the scan completes."), empty);
  column->addWidget(description, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return empty;
}

QWidget* ChangeLogView::makeFooter() {
  auto* footer = new QWidget(this);
  footer->setObjectName(QStringLiteral("changes.footer"));
  // Without automatic filling, the background role set next would not be painted.
  footer->setAutoFillBackground(true);
  footer->setBackgroundRole(QPalette::AlternateBase);
  auto* row = new QHBoxLayout(footer);
  row->setContentsMargins(16, 8, 16, 8);
  row->setSpacing(6);
  row->addWidget(changeLogSymbol("clock.arrow.circlepath", 13, secondaryText(palette()), footer));
  row->addWidget(changeLogCaption(QStringLiteral("Newest activity first"), footer));
  row->addStretch(1);
  row->addWidget(changeLogCaption(QStringLiteral("Live watch"), footer));
  return footer;
}

void ChangeLogView::scheduleRefresh() {
  // The model announces before it changes: read it once the change has landed.
  if (refreshPending_) {
    return;
  }
  // Stays set until refresh runs, so a burst of announcements leads to a single refresh.
  refreshPending_ = true;
  // A zero timer fires once control returns to the event loop. With this view as its context, the
  // call is dropped if the view is destroyed first.
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void ChangeLogView::refresh() {
  // Cleared before the work, so that an announcement raised during this refresh schedules another
  // one.
  refreshPending_ = false;
  // The state is updated before any widget, because it may drop or move the selection and
  // everything below shows its result.
  state_.update({.entries = *model_.changeLog().changeLog,
                 .changeCount = *model_.changeLog().changeCount,
                 .historyTruncated = *model_.changeLog().changeLogHistoryTruncated,
                 .viewerSelection = *model_.navigation().selectedNodePath});
  const ChangeLogInput& shown = state_.input();
  // A reset drops the list's selection without emitting selectionChanged, so the state keeps its
  // own selected id and showSelection can put the row back. That call must therefore come after
  // this one.
  rows_->setEntries(shown.entries);
  count_->setText(QString::fromStdString(state_.countText(localeGrouped)));
  banner_->setVisible(shown.historyTruncated);
  body_->setCurrentIndex(shown.entries.empty() ? 0 : 1);
  chip_->setStatus(model_.secondaryCompletenessStatus(SecondaryCompletenessSurface::changes));
  showSelection();
}

// The row number comes from the state's entries but is used on the list model, which is right only
// while both hold the same entries, as they do at the end of refresh.
void ChangeLogView::showSelection() {
  // The selection model emits its signals during the calls below, so listSelectionChanged ignores
  // them while this is set.
  showingSelection_ = true;
  const std::optional<std::size_t> row = state_.selectedRow();
  QItemSelectionModel* selection = list_->selectionModel();
  if (row) {
    const QModelIndex index = rows_->index(static_cast<int>(*row));
    selection->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(index);
  } else {
    // Unlike clearSelection, clear also drops the current index, so keyboard focus does not stay
    // on a former row.
    selection->clear();
  }
  showingSelection_ = false;
}

void ChangeLogView::listSelectionChanged() {
  if (showingSelection_) {
    return;
  }
  // The list allows one selected row, so the first index is the whole selection; an empty list of
  // indexes clears the state's selection.
  const QModelIndexList selected = list_->selectionModel()->selectedIndexes();
  state_.select(selected.isEmpty() ? std::nullopt
                                   : std::optional<std::int64_t>(
                                         selected.first().data(ChangeLogListModel::entryIDRole).toLongLong()));
}

void ChangeLogView::showContextMenu(const QPoint& position) {
  // The requested position is in viewport coordinates, which is what indexAt expects and what
  // mapToGlobal converts further down.
  const QModelIndex index = list_->indexAt(position);
  if (!index.isValid()) {
    return;
  }
  const std::int64_t id = index.data(ChangeLogListModel::entryIDRole).toLongLong();
  // The preview is the menu's only action, so a row that cannot offer it opens no menu.
  if (!state_.offersQuickLook(id)) {
    return;
  }
  QMenu menu(list_);
  // exec runs its own event loop, in which a refresh may replace the entries. The action therefore
  // holds the id, not a pointer or row, and quickLook looks it up and checks it again.
  menu.addAction(QStringLiteral("Quick Preview"), this, [this, id] { state_.quickLook(id); });
  menu.exec(list_->viewport()->mapToGlobal(position));
}

bool ChangeLogView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // Key_Enter is the keypad's key. The press is consumed only if a row was activated; otherwise
    // it goes on to the list.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && state_.activateSelection()) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel
