/*
 * Shows disk usage by file category and, once a category is chosen, the files in it, as two
 * stacked pages. User input goes to the view model or to the panel state, and the widgets are then
 * redrawn from what those two report, so the model's selected category decides which page is up.
 * Model changes are gathered into one deferred refresh, which updates the panel state first and
 * the visible page after it. Copies of the rows last shown let a refresh skip or extend a list
 * instead of rebuilding it, and programmatic selection changes are kept from looking like user
 * input.
 */
#include "Quorrel/viewer/content/ui/FileKindStatsPanelView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/content/ui/FileKindRowDelegates.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

QString kindsText(std::string_view text) { return aggregateText(text); }

// Allocates physical pixels but draws in logical ones: at scale 2 the pixmap is 20 by 20 and the
// 10 by 10 ellipse still fills it, because the ratio is set before the painter opens.
QPixmap kindCircle(const QColor& colour, qreal scale) {
  QPixmap pixmap(QSize(10, 10) * scale);
  pixmap.setDevicePixelRatio(scale);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(QRectF(0, 0, 10, 10));
  return pixmap;
}

// Anything that is neither a directory nor a symlink gets the document symbol.
QIcon kindNodeSymbol(NodeKind kind, const QColor& colour) {
  std::string_view name = "doc.fill";
  if (kind == NodeKind::directory) {
    name = "folder.fill";
  } else if (kind == NodeKind::symlink) {
    name = "link";
  }
  return SymbolIcons::tinted(name, colour);
}

QLabel* kindsHeadline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  label->setAccessibleName(text);
  return label;
}

// Puts the content in a new holder between two stretches. The holder is what enters a stack, so
// such a page has to be selected by index and not by its content widget.
QWidget* kindsCentred(QWidget* content, QWidget* parent) {
  auto* holder = new QWidget(parent);
  auto* column = new QVBoxLayout(holder);
  column->addStretch(1);
  column->addWidget(content, 0, Qt::AlignHCenter);
  column->addStretch(1);
  return holder;
}

}  // namespace

// The model must be non-null, since the panel state and the starting zoom path are both read from
// it here. The pages are built before the first refresh because refreshing writes straight into
// their widgets.
FileKindStatsPanelView::FileKindStatsPanelView(std::shared_ptr<ViewerViewModel> model,
                                               AggregateViewEnvironment environment, QWidget* parent)
    : QWidget(parent),
      model_(std::move(model)),
      environment_(std::move(environment)),
      actions_(model_, &hooks_),
      state_(*model_, *model_->navigation().treemapZoomedPath) {
  setObjectName(QStringLiteral("file-kinds.panel"));
  setAccessibleName(QStringLiteral("File kind statistics panel"));
  setAccessibleDescription(QStringLiteral("Shows disk usage broken down by file category for the current subtree."));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  pages_ = new QStackedWidget(this);
  pages_->addWidget(buildSummary());
  pages_->addWidget(buildConstituents());
  column->addWidget(pages_);
  // Has to come before the first refresh, which colours the rows from the loaded theme.
  reloadColorTheme();
  modelChanges_ = model_->objectWillChange.subscribe([this] { scheduleRefresh(); });
  // A theme change leaves the statistics equal, so it is the reloaded theme that makes
  // refreshSummary() rebuild its rows.
  observers_.push_back(aggregateObserve(environment_, settings_notifications::colorThemeChanged, [this] {
    reloadColorTheme();
    refresh();
  }));
  refresh();
}

QWidget* FileKindStatsPanelView::buildSummary() {
  auto* page = new QWidget(this);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* header = new QWidget(page);
  header->setObjectName(QStringLiteral("file-kinds.header"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 10, 12, 6);
  headerRow->addWidget(kindsHeadline(QStringLiteral("File Kinds"), header));
  headerRow->addStretch(1);
  headerRow->addWidget(aggregateCaption(QStringLiteral("Select a kind"), header));
  column->addWidget(header);
  column->addWidget(aggregateDivider(page));

  summaryBody_ = new QStackedWidget(page);
  aggregateList_ = aggregateListView(QStringLiteral("file-kinds.aggregate-list"), summaryBody_);
  aggregateList_->setMouseTracking(true);
  aggregateList_->setItemDelegate(new FileKindStatsRowDelegate(aggregateList_));
  aggregateRows_ = new QStandardItemModel(aggregateList_);
  // Setting a model gives the view a new selection model, so the connections below must follow
  // this line.
  aggregateList_->setModel(aggregateRows_);
  // One click can raise both signals. The handler clears the selection on the first, so the second
  // finds nothing selected and returns.
  connect(aggregateList_->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this] { aggregateSelectionChanged(); });
  connect(aggregateList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { aggregateSelectionChanged(); });
  emptyCaption_ = aggregateCaption(QStringLiteral("No files in this folder."), summaryBody_);
  analyzing_ = aggregateProgressPanel(QStringLiteral("Analyzing file kinds…"), summaryBody_);
  // Page order matters: the list is 0, the centred empty caption 1 and the progress panel 2, and
  // refreshSummary() selects the caption by its index.
  summaryBody_->addWidget(aggregateList_);
  summaryBody_->addWidget(kindsCentred(emptyCaption_, summaryBody_));
  summaryBody_->addWidget(analyzing_);
  column->addWidget(summaryBody_, 1);
  return page;
}

QWidget* FileKindStatsPanelView::buildConstituents() {
  constituentPage_ = new QWidget(this);
  auto* column = new QVBoxLayout(constituentPage_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  auto* header = new QWidget(constituentPage_);
  header->setObjectName(QStringLiteral("file-kinds.constituent-header"));
  auto* headerRow = new QHBoxLayout(header);
  headerRow->setContentsMargins(12, 9, 12, 9);
  headerRow->setSpacing(8);
  auto* back = new QToolButton(header);
  back->setObjectName(QStringLiteral("file-kinds.back"));
  back->setText(QStringLiteral("Back"));
  back->setIcon(SymbolIcons::icon("chevron.left"));
  back->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  back->setAutoRaise(true);
  back->setToolTip(QStringLiteral("Return to the File Kinds summary"));
  back->setAccessibleDescription(QStringLiteral("Returns to the File Kinds summary"));
  // Changes the model alone; refresh() turns back to the summary when it finds no selected
  // category.
  connect(back, &QToolButton::clicked, this, [this] { model_->fileKinds().clearFileKindConstituents(); });
  headerRow->addWidget(back);
  headerRow->addStretch(1);
  kindSwatch_ = new QLabel(header);
  headerRow->addWidget(kindSwatch_);
  kindTitle_ = kindsHeadline({}, header);
  headerRow->addWidget(kindTitle_);
  column->addWidget(header);
  column->addWidget(aggregateDivider(constituentPage_));
  column->addWidget(buildConstituentControls(constituentPage_));
  column->addWidget(aggregateDivider(constituentPage_));

  constituentBody_ = new QStackedWidget(constituentPage_);
  auto* error = new QWidget(constituentBody_);
  auto* errorColumn = new QVBoxLayout(error);
  errorColumn->setSpacing(10);
  auto* warning = new QLabel(error);
  warning->setPixmap(
      SymbolIcons::tinted("exclamationmark.triangle", ViewerWindowColors::secondaryForeground(palette())).pixmap(20, 20));
  errorText_ = aggregateCaption({}, error);
  errorText_->setWordWrap(true);
  errorText_->setAlignment(Qt::AlignCenter);
  auto* tryAgain = new QPushButton(QStringLiteral("Try Again"), error);
  tryAgain->setObjectName(QStringLiteral("file-kinds.try-again"));
  // Retries through the same call as the Retry button in the footer, which serves a failure that
  // leaves rows on screen.
  connect(tryAgain, &QPushButton::clicked, this, [this] { state_.retryConstituents(); });
  errorColumn->addStretch(1);
  errorColumn->addWidget(warning, 0, Qt::AlignHCenter);
  errorColumn->addWidget(errorText_);
  errorColumn->addWidget(tryAgain, 0, Qt::AlignHCenter);
  errorColumn->addStretch(1);
  errorState_ = error;
  finding_ = aggregateProgressPanel(QStringLiteral("Finding matching files…"), constituentBody_);
  noMatch_ = aggregateCaption({}, constituentBody_);
  noMatch_->setWordWrap(true);

  rowsPage_ = new QWidget(constituentBody_);
  auto* rowsColumn = new QVBoxLayout(rowsPage_);
  rowsColumn->setContentsMargins(0, 0, 0, 0);
  rowsColumn->setSpacing(0);
  selectionNote_ = aggregateSelectionNote(kindsText(FileKindStatsPanel::selectionScopeNoticeText), rowsPage_);
  selectionNote_->setAccessibleName(kindsText(FileKindStatsPanel::selectionScopeNoticeText));
  rowsColumn->addWidget(selectionNote_);
  constituentList_ = aggregateListView(QStringLiteral("file-kinds.constituent-list"), rowsPage_);
  constituentList_->setMouseTracking(true);
  constituentList_->setItemDelegate(new FileKindConstituentRowDelegate(constituentList_));
  constituentRows_ = new QStandardItemModel(constituentList_);
  constituentList_->setModel(constituentRows_);
  // Lets eventFilter() see the list's key presses before the list handles them.
  constituentList_->installEventFilter(this);
  connect(constituentList_->selectionModel(), &QItemSelectionModel::selectionChanged, this,
          [this] { constituentSelectionChanged(); });
  // The row carries its path as raw bytes, so opening it does not depend on the displayed text,
  // which may differ from the real name.
  connect(constituentList_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    state_.openRow(index.data(fileKindPathRole).toByteArray().toStdString());
  });
  // The point is in viewport coordinates, so the same viewport turns it into a row and into a
  // screen position. A click below the last row opens no menu.
  connect(constituentList_, &QListView::customContextMenuRequested, this, [this](const QPoint& point) {
    const QModelIndex index = constituentList_->indexAt(point);
    if (index.isValid()) {
      actions_.showContextMenu(index.data(fileKindPathRole).toByteArray().toStdString(),
                               constituentList_->viewport()->mapToGlobal(point), this);
    }
  });
  rowsColumn->addWidget(constituentList_, 1);
  rowsColumn->addWidget(buildConstituentFooter(rowsPage_));

  // refreshConstituents() and constituentCaption() rely on this order: error 0, rows 1, progress
  // 2, no match 3. Inserting a page means updating the indices in both.
  constituentBody_->addWidget(kindsCentred(errorState_, constituentBody_));
  constituentBody_->addWidget(rowsPage_);
  constituentBody_->addWidget(finding_);
  constituentBody_->addWidget(kindsCentred(noMatch_, constituentBody_));
  column->addWidget(constituentBody_, 1);
  return constituentPage_;
}

QWidget* FileKindStatsPanelView::buildConstituentControls(QWidget* page) {
  auto* controls = new QWidget(page);
  auto* column = new QVBoxLayout(controls);
  column->setContentsMargins(12, 8, 12, 8);
  column->setSpacing(8);
  auto* scopeRow = new QHBoxLayout();
  scopeRow->setSpacing(0);
  // A button group is exclusive by default, so checking one scope unchecks the other.
  auto* group = new QButtonGroup(controls);
  for (const FileKindConstituentScopeChoice choice :
       {FileKindConstituentScopeChoice::currentZoom, FileKindConstituentScopeChoice::wholeScan}) {
    auto* button = new QToolButton(controls);
    button->setText(kindsText(title(choice)));
    button->setCheckable(true);
    AppStyle::markSegment(*button);
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    button->setAccessibleName(QStringLiteral("Scope: ") + button->text());
    group->addButton(button);
    // Listens to clicked and not to toggled: refreshConstituents() calls setChecked(), which would
    // otherwise send the model's own value back to it.
    connect(button, &QToolButton::clicked, this,
            [this, choice] { model_->fileKinds().setFileKindConstituentScope(choice); });
    // Stored under the enum's value, which is how refreshConstituents() finds the button for the
    // model's scope.
    scopeButtons_[static_cast<int>(choice)] = button;
    scopeRow->addWidget(button);
  }
  column->addLayout(scopeRow);
  usesFilter_ = new QCheckBox(QStringLiteral("Use current filter"), controls);
  QFont caption = usesFilter_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  usesFilter_->setFont(caption);
  usesFilter_->setAccessibleDescription(QStringLiteral("Limits this list using the shared investigation filter"));
  // As with the scope buttons, clicked leaves out the setChecked() call made during a refresh.
  connect(usesFilter_, &QCheckBox::clicked, this,
          [this](bool checked) { model_->fileKinds().setFileKindConstituentUsesCurrentFilter(checked); });
  column->addWidget(usesFilter_);

  auto* summaryRow = new QHBoxLayout();
  summaryRow->setSpacing(6);
  summaryLine_ = aggregateCaption({}, controls);
  summaryRow->addWidget(summaryLine_);
  summaryRow->addStretch(1);
  sortMenu_ = new QToolButton(controls);
  sortMenu_->setObjectName(QStringLiteral("file-kinds.sort"));
  sortMenu_->setIcon(SymbolIcons::icon("arrow.up.arrow.down"));
  sortMenu_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  sortMenu_->setAutoRaise(true);
  // Follows the summary line's caption font, so that label has to be created first.
  sortMenu_->setFont(summaryLine_->font());
  sortMenu_->setToolTip(QStringLiteral("Sort Files — choose the field used to order matching files"));
  sortMenu_->setAccessibleDescription(QStringLiteral("Choose the field used to order matching files"));
  connect(sortMenu_, &QToolButton::clicked, this, [this] { showSortMenu(); });
  sortDirection_ = new QToolButton(controls);
  sortDirection_->setObjectName(QStringLiteral("file-kinds.sort-direction"));
  sortDirection_->setAutoRaise(true);
  sortDirection_->setIconSize(QSize(16, 16));
  connect(sortDirection_, &QToolButton::clicked, this, [this] { state_.flipSortDirection(); });
  auto* sortControls = new QHBoxLayout();
  sortControls->setSpacing(2);
  sortControls->addWidget(sortMenu_);
  sortControls->addWidget(sortDirection_);
  summaryRow->addLayout(sortControls);
  column->addLayout(summaryRow);
  return controls;
}

// Builds the loading, load-more, retry and limit parts together in one column; refreshFooter()
// then decides which of them are visible.
QWidget* FileKindStatsPanelView::buildConstituentFooter(QWidget* page) {
  auto* footer = new QWidget(page);
  auto* column = new QVBoxLayout(footer);
  column->setContentsMargins(12, 0, 12, 0);
  column->setSpacing(0);
  loadingMore_ = aggregateProgressPanel({}, footer);
  loadingMore_->setAccessibleName(QStringLiteral("Loading more files"));
  loadingMore_->setFixedHeight(30);
  column->addWidget(loadingMore_);
  loadMore_ = new QPushButton(QStringLiteral("Load More"), footer);
  loadMore_->setObjectName(QStringLiteral("file-kinds.load-more"));
  loadMore_->setToolTip(QStringLiteral("Load More — show the next page of matching files"));
  loadMore_->setAccessibleDescription(QStringLiteral("Loads the next page of matching files"));
  connect(loadMore_, &QPushButton::clicked, this, [this] { state_.loadNextPage(); });
  column->addWidget(loadMore_, 0, Qt::AlignHCenter);
  retryLine_ = new QWidget(footer);
  auto* retryRow = new QHBoxLayout(retryLine_);
  retryRow->setContentsMargins(0, 5, 0, 5);
  retryRow->setSpacing(8);
  retryText_ = aggregateCaption({}, retryLine_);
  retryText_->setWordWrap(true);
  auto* retry = new QPushButton(QStringLiteral("Retry"), retryLine_);
  retry->setObjectName(QStringLiteral("file-kinds.retry"));
  connect(retry, &QPushButton::clicked, this, [this] { state_.retryConstituents(); });
  retryRow->addWidget(retryText_, 1);
  retryRow->addWidget(retry);
  column->addWidget(retryLine_);
  limitNote_ = aggregateCaption(kindsText(FileKindStatsPanel::limitNote()), footer);
  limitNote_->setWordWrap(true);
  limitNote_->setAlignment(Qt::AlignCenter);
  limitNote_->setContentsMargins(0, 5, 0, 5);
  limitNote_->setAccessibleName(
      QStringLiteral("Result limit reached. Refine the current filter to investigate the remaining files."));
  column->addWidget(limitNote_);
  return footer;
}

// The zoom may have moved while the panel was hidden, as refresh() does not pass it on then. The
// path is therefore set before the state is told that it appears, and the refresh then draws the
// outcome.
void FileKindStatsPanelView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  state_.setParentPath(*model_->navigation().treemapZoomedPath);
  state_.appear();
  refresh();
}

// Return and keypad Enter are swallowed only if a selected row was opened. Otherwise the key goes
// on to the list's normal handling.
bool FileKindStatsPanelView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == constituentList_ && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && state_.openSelectedRow()) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// Dereferences the settings store, so the environment must carry one before the constructor runs.
// The caller has to refresh afterwards for the new colours to show.
void FileKindStatsPanelView::reloadColorTheme() { colorTheme_ = SettingsStore::colorTheme(*environment_.settings); }

// Folds a burst of model changes into one refresh: five notifications in one pass of the event
// loop start a single timer. The delay also means the model is read after the notifying call has
// returned. With the panel as the timer's context, nothing runs once it is destroyed.
void FileKindStatsPanelView::scheduleRefresh() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void FileKindStatsPanelView::refresh() {
  // Cleared before the work starts, so a model change raised during this refresh can schedule the
  // next one.
  refreshPending_ = false;
  // A hidden panel asks for nothing; coming on screen asks for what it shows.
  if (isVisible()) {
    // The path goes in before modelDidChange(), so the state judges the change against the folder
    // now shown.
    state_.setParentPath(*model_->navigation().treemapZoomedPath);
    state_.modelDidChange();
  }
  // Runs for a hidden panel too, so its widgets keep up with the model even though its state is
  // left alone.
  const bool listing = model_->fileKinds().selectedFileKindCategory->has_value();
  pages_->setCurrentIndex(listing ? 1 : 0);
  if (listing) {
    refreshConstituents();
  } else {
    refreshSummary();
  }
}

void FileKindStatsPanelView::refreshSummary() {
  switch (state_.summaryState()) {
    case FileKindStatsPanel::SummaryState::analyzing: summaryBody_->setCurrentWidget(analyzing_); break;
    case FileKindStatsPanel::SummaryState::empty: summaryBody_->setCurrentIndex(1); break;
    case FileKindStatsPanel::SummaryState::rows: summaryBody_->setCurrentWidget(aggregateList_); break;
  }
  // Statistics that are not there yet count as an empty list; the switch above has already chosen
  // between the analysing and empty pages.
  const std::vector<FileKindStatsRow> stats =
      model_->fileKinds().fileKindStats->value_or(std::vector<FileKindStatsRow>{});
  // Rebuilding drops the items and can disturb scrolling, so it is skipped when neither the
  // figures nor their colours have changed.
  if (stats == shownStats_ && colorTheme_ == shownTheme_) {
    return;
  }
  shownStats_ = stats;
  shownTheme_ = colorTheme_;
  // Each row's texts are worked out against the total of the same list, so it is computed once
  // before the loop.
  const std::int64_t total = FileKindStatsPanel::grandTotal(stats);
  // Keeps aggregateSelectionChanged() from running while the rows are cleared and refilled.
  const QSignalBlocker blocker(aggregateList_->selectionModel());
  aggregateRows_->clear();
  for (const FileKindStatsRow& row : stats) {
    const FileKindStatsPanel::RowTexts texts = FileKindStatsPanel::rowTexts(row, total);
    auto* item = new QStandardItem(kindsText(displayName(row.category)));
    item->setData(static_cast<int>(row.category), fileKindCategoryRole);
    item->setData(aggregateCategoryColor(row.category, colorTheme_), fileKindColorRole);
    item->setData(kindsText(texts.bytes), fileKindBytesRole);
    item->setData(kindsText(texts.percent + " \u00B7 " + texts.count), fileKindDetailRole);
    item->setData(QStringLiteral("file-kinds.aggregate.") + kindsText(FileKindStatsPanel::categoryIdentifier(row.category)),
                  fileKindIdentifierRole);
    item->setData(kindsText(texts.accessibilityLabel), Qt::AccessibleTextRole);
    item->setData(QStringLiteral("Shows the files in this category"), Qt::AccessibleDescriptionRole);
    item->setEditable(false);
    aggregateRows_->appendRow(item);
  }
}

// Treats a selection as a button press: the category is read, the selection is dropped, and the
// category is then handed to the state.
void FileKindStatsPanelView::aggregateSelectionChanged() {
  if (updatingSelection_) {
    return;
  }
  const QModelIndexList selected = aggregateList_->selectionModel()->selectedIndexes();
  if (selected.isEmpty()) {
    return;
  }
  const auto category = static_cast<FileKindCategory>(selected.front().data(fileKindCategoryRole).toInt());
  // Clearing emits the signals that lead back here, and the flag stops that inner call. Without
  // the clearing, choosing the same kind again after Back would change no selection and so do
  // nothing.
  updatingSelection_ = true;
  aggregateList_->selectionModel()->clear();
  updatingSelection_ = false;
  // Comes last, when the list is already reset and the category is a plain value that no longer
  // depends on the row.
  state_.selectCategory(category);
}

// Needs a selected category, which refresh() checks before calling, because the optional is
// dereferenced here without a test.
void FileKindStatsPanelView::refreshConstituents() {
  const FileKindCategory category = **model_->fileKinds().selectedFileKindCategory;
  kindSwatch_->setPixmap(kindCircle(aggregateCategoryColor(category, colorTheme_), devicePixelRatioF()));
  kindTitle_->setText(kindsText(displayName(category)));
  scopeButtons_[static_cast<int>(*model_->fileKinds().fileKindConstituentScope)]->setChecked(true);
  // With no current filter the checkbox has nothing to apply, so it is hidden, though its checked
  // state still follows the model.
  usesFilter_->setVisible(model_->fileKinds().currentInvestigationFilter->has_value());
  usesFilter_->setChecked(*model_->fileKinds().fileKindConstituentUsesCurrentFilter);
  summaryLine_->setText(kindsText(state_.summaryLine()));
  const QString field = kindsText(title(*model_->fileKinds().fileKindConstituentSort));
  sortMenu_->setText(field);
  sortMenu_->setAccessibleName(QStringLiteral("Sort files by ") + field);
  const bool ascending = *model_->fileKinds().fileKindConstituentSortDirection == InvestigationSortDirection::ascending;
  // Without an icon theme the button shows its arrow as text.
  sortDirection_->setIcon(SymbolIcons::icon(ascending ? "arrow.up" : "arrow.down"));
  sortDirection_->setText(ascending ? QStringLiteral("↑") : QStringLiteral("↓"));
  sortDirection_->setToolTip(ascending ? QStringLiteral("Ascending") : QStringLiteral("Descending"));
  sortDirection_->setAccessibleName(ascending ? QStringLiteral("Sort ascending") : QStringLiteral("Sort descending"));

  // The error and no-match texts are set before their pages come up. Those two go by index because
  // the stack holds their centring wrappers.
  switch (state_.constituentBody()) {
    case FileKindStatsPanel::ConstituentBody::error:
      errorText_->setText(kindsText(model_->fileKinds().fileKindConstituentError->value_or("")));
      constituentBody_->setCurrentIndex(0);
      break;
    case FileKindStatsPanel::ConstituentBody::rows: constituentBody_->setCurrentWidget(rowsPage_); break;
    case FileKindStatsPanel::ConstituentBody::loading: constituentBody_->setCurrentWidget(finding_); break;
    case FileKindStatsPanel::ConstituentBody::noMatch:
      noMatch_->setText(kindsText(state_.noMatchCaption()));
      constituentBody_->setCurrentIndex(3);
      break;
  }
  // Rows and footer are updated whichever page is up, so the rows page is current when the body
  // switches to it.
  refreshConstituentRows();
  refreshFooter();
}

// Brings the list in line with the model's rows, then moves the highlight to the model's selected
// path. Existing items stay in place when rows were merely added at the end.
void FileKindStatsPanelView::refreshConstituentRows() {
  const std::vector<InvestigationMatch>& rows = *model_->fileKinds().fileKindConstituentRows;
  // Covers both the refill and the selection below; otherwise constituentSelectionChanged() would
  // report the panel's own changes as the user's.
  const QSignalBlocker blocker(constituentList_->selectionModel());
  if (rows != shownRows_) {
    // Pages only ever grow the list, so a longer list that starts with the shown rows appends.
    const bool appends = rows.size() > shownRows_.size() && std::equal(shownRows_.begin(), shownRows_.end(), rows.begin());
    if (!appends) {
      constituentRows_->clear();
      shownRows_.clear();
    }
    // Starts after the rows already shown: going from 100 rows to 200 with the same first 100 adds
    // indices 100 to 199. A new sort order has cleared the copy above, so the loop then starts at
    // 0.
    for (std::size_t index = shownRows_.size(); index < rows.size(); ++index) {
      const InvestigationMatch& row = rows[index];
      auto* item = new QStandardItem(kindNodeSymbol(row.nodeKind, ViewerWindowColors::secondaryForeground(palette())),
                                     kindsText(displayedName(row.name)));
      // The exact bytes are kept for opening and selecting, while the detail role below holds the
      // readable form for drawing.
      item->setData(QByteArray::fromStdString(row.path), fileKindPathRole);
      item->setData(kindsText(displayedName(row.path)), fileKindDetailRole);
      item->setData(kindsText(FileKindStatsPanel::byteText(row.sizeBytes)), fileKindBytesRole);
      item->setData(QStringLiteral("file-kinds.constituent.") + kindsText(FileKindStatsPanel::fileIdentifier(row.path)),
                    fileKindIdentifierRole);
      item->setData(kindsText(displayedName(row.name) + ", " + FileKindStatsPanel::byteText(row.sizeBytes)), Qt::AccessibleTextRole);
      item->setData(QStringLiteral("Selects this file and shows it in the file browser"), Qt::AccessibleDescriptionRole);
      item->setEditable(false);
      constituentRows_->appendRow(item);
    }
    // Has to match the item model row for row, as the next refresh compares against it to decide
    // between appending and rebuilding.
    shownRows_ = rows;
  }
  const std::optional<std::string>& selected = *model_->navigation().selectedNodePath;
  QModelIndex current;
  // List rows and item rows share their order, so the position found here is also the item's row.
  // A selected path outside the list leaves the index invalid.
  if (selected) {
    for (std::size_t index = 0; index < rows.size(); ++index) {
      if (rows[index].path == *selected) {
        current = constituentRows_->index(static_cast<int>(index), 0);
        break;
      }
    }
  }
  if (current.isValid()) {
    constituentList_->selectionModel()->select(current, QItemSelectionModel::ClearAndSelect);
  } else {
    // The model's selection is not among these rows, so an old highlight must not stay behind.
    constituentList_->selectionModel()->clearSelection();
  }
  // The view is cut off from the blocked selection signals as well, so it has to be told to
  // repaint.
  constituentList_->viewport()->update();
  selectionNote_->setVisible(state_.selectionScopeNotice().has_value());
}

void FileKindStatsPanelView::refreshFooter() {
  const FileKindStatsPanel::FooterPaging paging = state_.footerPaging();
  loadingMore_->setVisible(paging == FileKindStatsPanel::FooterPaging::loading);
  loadMore_->setVisible(paging == FileKindStatsPanel::FooterPaging::loadMore);
  // Does not depend on the paging value, unlike the two parts above, so the state decides about it
  // separately.
  retryLine_->setVisible(state_.showsRetryLine());
  retryText_->setText(kindsText(model_->fileKinds().fileKindConstituentError->value_or("")));
  limitNote_->setVisible(state_.showsLimitNote());
}

// Passes on the first selected row's exact path, or no path when the selection has become empty.
void FileKindStatsPanelView::constituentSelectionChanged() {
  const QModelIndexList selected = constituentList_->selectionModel()->selectedIndexes();
  state_.listSelectionChanged(selected.isEmpty()
                                  ? std::nullopt
                                  : std::optional(selected.front().data(fileKindPathRole).toByteArray().toStdString()));
}

// Built afresh on each click, so the checkmark follows the model's current sort field. The menu
// lives on the stack, which works because exec() blocks until it closes.
void FileKindStatsPanelView::showSortMenu() {
  QMenu menu(this);
  for (const FileKindConstituentSortChoice choice :
       {FileKindConstituentSortChoice::name, FileKindConstituentSortChoice::path,
        FileKindConstituentSortChoice::sizeBytes, FileKindConstituentSortChoice::modifiedAt}) {
    QAction* action = menu.addAction(kindsText(title(choice)));
    if (choice == *model_->fileKinds().fileKindConstituentSort) {
      action->setIcon(SymbolIcons::icon("checkmark"));
    }
    connect(action, &QAction::triggered, this, [this, choice] { state_.chooseSort(choice); });
  }
  // Opens at the button's lower left corner, converted to screen coordinates.
  menu.exec(sortMenu_->mapToGlobal(QPoint(0, sortMenu_->height())));
}

// Tells in words what stands in place of the summary rows, and is empty while the rows are up.
QString FileKindStatsPanelView::summaryCaption() const {
  if (summaryBody_->currentWidget() == aggregateList_) {
    return {};
  }
  return summaryBody_->currentWidget() == analyzing_ ? QStringLiteral("Analyzing file kinds…") : emptyCaption_->text();
}

// Reads the page order set in buildConstituents(); the rows page, index 1, falls to the default
// and gives an empty text.
QString FileKindStatsPanelView::constituentCaption() const {
  switch (constituentBody_->currentIndex()) {
    case 0: return errorText_->text();
    case 2: return QStringLiteral("Finding matching files…");
    case 3: return noMatch_->text();
    default: return {};
  }
}

// Fills in one slot and returns the other factories as they came. The environment is copied into
// the factory, so it outlives this call. The model must already be owned by a shared_ptr, or
// shared_from_this() throws, and the parent widget owns the new panel.
ViewerSlotFactories withViewerFileKindPanel(ViewerSlotFactories factories, AggregateViewEnvironment environment) {
  factories.fileKindPanel = [environment](ViewerViewModel& model, QWidget* parent) -> QWidget* {
    return new FileKindStatsPanelView(model.shared_from_this(), environment, parent);
  };
  return factories;
}

}  // namespace quorrel
