/*
 * Shows the state of a search as a header over a stack of pages, one of them the list of matches.
 * refresh() carries state inwards: it reads the pane and the viewer, then updates labels, page,
 * rows and selection in that order. User actions go the other way, with selection, double click
 * and Return handed to pane_ and the context menu made by the owner's callback. applyingSelection_
 * keeps the two directions apart, so a selection set by refresh() is not reported back as the
 * user's.
 */
#include "Quorrel/search/ui/SearchResultsView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "Quorrel/search/ui/SearchResultsListModel.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QString resultsText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QFrame* resultsDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

QFont resultsCaptionFont(const QFont& base) {
  QFont font = base;
  font.setPointSizeF(base.pointSizeF() * 0.85);
  return font;
}

}  // namespace

SearchResultsView::SearchResultsView(SearchFilterViewer& viewer, MakeItemMenu makeItemMenu, QWidget* parent)
    : QWidget(parent), viewer_(viewer), pane_(viewer), makeItemMenu_(std::move(makeItemMenu)) {
  setObjectName(QStringLiteral("search-filter.results"));
  setMinimumWidth(360);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  layout->addWidget(resultsDivider(this));
  // The stack must exist before makePlaceholder() and makeListPage() run, because they make it the
  // parent of their pages.
  bodyStack_ = new QStackedWidget(this);
  auto* searching = new QWidget(bodyStack_);
  {
    auto* column = new QVBoxLayout(searching);
    column->addStretch();
    auto* spinner = new QProgressBar(searching);
    // An empty range makes the bar a busy indicator, as there is no progress to measure.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setMaximumWidth(160);
    spinner->setAccessibleName(QStringLiteral("Search in progress"));
    column->addWidget(spinner, 0, Qt::AlignHCenter);
    auto* label = new QLabel(QStringLiteral("Searching the latest snapshot\u2026"), searching);
    column->addWidget(label, 0, Qt::AlignHCenter);
    column->addStretch();
  }
  // The order of the addWidget() calls fixes the page numbers: searching 0, unavailable 1, no
  // matches 2, build a filter 3, list 4. refresh() casts a SearchResultsPane::Body to such a
  // number, so a change to the enum's order needs the same change here.
  bodyStack_->addWidget(searching);
  bodyStack_->addWidget(makePlaceholder("exclamationmark.magnifyingglass", QStringLiteral("Search unavailable"),
                                         &unavailableDescription_));
  // The texts of this page and the next are set once, so their labels stay local; the unavailable
  // page's label is a member because refresh() fills it with the current error.
  QLabel* noMatches = nullptr;
  bodyStack_->addWidget(makePlaceholder("magnifyingglass", QStringLiteral("No matches"), &noMatches));
  noMatches->setText(QStringLiteral("Try removing a condition or widening a range."));
  QLabel* buildFilter = nullptr;
  bodyStack_->addWidget(makePlaceholder("line.3.horizontal.decrease.circle", QStringLiteral("Build a filter"), &buildFilter));
  buildFilter->setText(resultsText(SearchResultsPane::buildFilterText));
  bodyStack_->addWidget(makeListPage());
  layout->addWidget(bodyStack_, 1);
  // Has to come last: it uses the labels, the list and the model without null checks, and they are
  // all made above.
  refresh();
}

QWidget* SearchResultsView::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 10, 12, 10);
  row->setSpacing(8);
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  title_ = new QLabel(header);
  title_->setObjectName(QStringLiteral("search-filter.results.title"));
  QFont headline = title_->font();
  headline.setBold(true);
  title_->setFont(headline);
  column->addWidget(title_);
  subtitle_ = new QLabel(header);
  subtitle_->setObjectName(QStringLiteral("search-filter.results.subtitle"));
  subtitle_->setFont(resultsCaptionFont(subtitle_->font()));
  subtitle_->setWordWrap(true);
  column->addWidget(subtitle_);
  row->addLayout(column, 1);
  refreshing_ = new QProgressBar(header);
  refreshing_->setRange(0, 0);
  refreshing_->setTextVisible(false);
  refreshing_->setFixedSize(48, 10);
  refreshing_->setToolTip(QStringLiteral("Refreshing from a newer snapshot"));
  refreshing_->setAccessibleName(QStringLiteral("Refreshing search results"));
  row->addWidget(refreshing_);
  return header;
}

// Centres the content between two stretches and hands the still empty description label back
// through `description`, which must not be null. The label takes plain text, so an error message
// containing angle brackets shows as written and is not read as markup.
QWidget* SearchResultsView::makePlaceholder(const char* symbol, const QString& title, QLabel** description) {
  auto* page = new QWidget(bodyStack_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(24, 24, 24, 24);
  column->addStretch();
  auto* icon = new QLabel(page);
  icon->setPixmap(SymbolIcons::icon(symbol).pixmap(40, 40));
  column->addWidget(icon, 0, Qt::AlignHCenter);
  auto* heading = new QLabel(title, page);
  QFont font = heading->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.2);
  heading->setFont(font);
  column->addWidget(heading, 0, Qt::AlignHCenter);
  *description = new QLabel(page);
  (*description)->setWordWrap(true);
  (*description)->setAlignment(Qt::AlignHCenter);
  (*description)->setTextFormat(Qt::PlainText);
  (*description)->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(*description);
  column->addStretch();
  return page;
}

QWidget* SearchResultsView::makeListPage() {
  auto* page = new QWidget(bodyStack_);
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  note_ = new QLabel(page);
  note_->setObjectName(QStringLiteral("search-filter.results.note"));
  note_->setText(resultsText(SearchResultsPane::outsideResultsText));
  note_->setAccessibleName(note_->text());
  note_->setFont(resultsCaptionFont(note_->font()));
  note_->setForegroundRole(QPalette::PlaceholderText);
  note_->setContentsMargins(12, 7, 12, 7);
  note_->setWordWrap(true);
  column->addWidget(note_);
  noteDivider_ = resultsDivider(page);
  column->addWidget(noteDivider_);
  list_ = new QListView(page);
  list_->setObjectName(QStringLiteral("search-filter.results.list"));
  // Lets the list take one row's size for all of them instead of asking for 100,000 hints. This
  // holds because the delegate's sizeHint() depends on the font and not on the index.
  list_->setUniformItemSizes(true);
  list_->setSelectionMode(QAbstractItemView::SingleSelection);
  list_->setContextMenuPolicy(Qt::CustomContextMenu);
  list_->setFrameShape(QFrame::NoFrame);
  // setModel() and setItemDelegate() take no ownership, so the list is given as parent to both
  // objects and deletes them with itself.
  model_ = new SearchResultsListModel(viewer_, list_);
  list_->setModel(model_);
  list_->setItemDelegate(new SearchResultRowDelegate(list_));
  list_->installEventFilter(this);
  // setModel() installs a new selection model, so this connection must follow it; one made earlier
  // would listen to the wrong object or to none.
  connect(list_->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { selectionChanged(); });
  connect(list_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    // Takes the path from the clicked row itself, so the commit does not depend on what the pane
    // holds as its selection.
    const std::string path = index.data(SearchResultsListModel::pathRole).toByteArray().toStdString();
    pane_.commitSelection({path}, shownMatches());
  });
  connect(list_, &QListView::customContextMenuRequested, this, [this](const QPoint& position) { showMenu(position); });
  column->addWidget(list_, 1);
  return page;
}

// Without a result, a shared empty one stands in, so callers need no null check. The reference is
// meant for use within the current call, since the viewer may move on to another result.
const InvestigationNodeResult& SearchResultsView::shownMatches() const {
  static const InvestigationNodeResult none;
  const auto& result = viewer_.result();
  return result ? *result : none;
}

void SearchResultsView::refresh() {
  title_->setText(resultsText(pane_.title()));
  switch (pane_.subtitle()) {
    case SearchResultsPane::Subtitle::none:
      subtitle_->hide();
      break;
    case SearchResultsPane::Subtitle::selectToReveal:
      subtitle_->setText(resultsText(SearchResultsPane::selectToRevealText));
      // Removes the orange left by an earlier truncated result; a style sheet colour would win
      // over the foreground role set next.
      subtitle_->setStyleSheet({});
      subtitle_->setForegroundRole(QPalette::PlaceholderText);
      subtitle_->show();
      break;
    case SearchResultsPane::Subtitle::truncated:
      subtitle_->setText(resultsText(SearchResultsPane::truncatedText));
      subtitle_->setStyleSheet(QStringLiteral("color: #e67e00;"));
      subtitle_->show();
      break;
  }
  refreshing_->setVisible(pane_.showsRefreshing());
  body_ = pane_.body();
  bodyStack_->setCurrentIndex(static_cast<int>(body_));
  if (const auto error = viewer_.filterError(); body_ == SearchResultsPane::Body::unavailable && error) {
    unavailableDescription_->setText(resultsText(*error));
  }
  // Rows are reset only for a new revision, so a refresh for another reason keeps the list's
  // scroll position. shownRevision_ starts empty, which makes the first refresh always reset.
  const std::uint64_t revision = viewer_.presentationRevision();
  if (shownRevision_ != revision) {
    shownRevision_ = revision;
    // A selection lost through the reset must not reach the pane as if the user had cleared it;
    // showSelection() below restores it from the pane.
    applyingSelection_ = true;
    model_->reset();
    applyingSelection_ = false;
  }
  const bool outside = pane_.selectionOutsideResultsMessage().has_value();
  note_->setVisible(outside);
  noteDivider_->setVisible(outside);
  // Comes after the reset, because rowOf() accepts only rows within the model's current count.
  showSelection();
}

// Brings the list in line with the pane's selection. A selected path that is not among the matches
// gives row -1: the list then shows no selection, while the pane keeps its own.
void SearchResultsView::showSelection() {
  const std::optional<std::string> selected = pane_.selection();
  const int row = selected && viewer_.isMatch(*selected) ? model_->rowOf(*selected) : -1;
  // When the list already agrees, nothing is touched. Otherwise each refresh would scroll back to
  // the selected row after the user had scrolled away.
  const bool shown = row >= 0 ? list_->selectionModel()->isRowSelected(row) : !list_->selectionModel()->hasSelection();
  if (shown) {
    return;
  }
  applyingSelection_ = true;
  if (row >= 0) {
    list_->selectionModel()->setCurrentIndex(model_->index(row), QItemSelectionModel::ClearAndSelect);
    list_->scrollTo(model_->index(row));
  } else {
    list_->selectionModel()->clearSelection();
  }
  applyingSelection_ = false;
}

// Passes on the user's selection only; changes made under applyingSelection_ came from the pane in
// the first place. An empty selection is handed over as nullopt, so deselecting clears the pane's
// too.
void SearchResultsView::selectionChanged() {
  if (applyingSelection_) {
    return;
  }
  const QModelIndexList rows = list_->selectionModel()->selectedRows();
  if (rows.isEmpty()) {
    pane_.setSelection(std::nullopt);
  } else {
    pane_.setSelection(rows.first().data(SearchResultsListModel::pathRole).toByteArray().toStdString());
  }
}

// The position is in viewport coordinates, which is what indexAt() expects and why the viewport
// maps it to the screen. A click below the last row opens no menu, nor does a missing callback or
// a null menu from it.
void SearchResultsView::showMenu(const QPoint& position) {
  const QModelIndex index = list_->indexAt(position);
  if (!index.isValid() || !makeItemMenu_) {
    return;
  }
  QMenu* menu = makeItemMenu_(index.data(SearchResultsListModel::pathRole).toByteArray().toStdString(), this);
  if (menu) {
    // popup() returns at once while the menu is still open, so the menu has to delete itself when
    // it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(list_->viewport()->mapToGlobal(position));
  }
}

bool SearchResultsView::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    // Return is the main key and Enter the one on the keypad. The pane is asked only for these
    // two, and if it declines, the key goes on to the list as usual.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && pane_.handleReturnKey(shownMatches())) {
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorrel
