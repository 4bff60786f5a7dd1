/*
 * Shows the saved filters and recent searches as clickable rows, with an error banner below them.
 * refresh() compares the store's lists with the copies last shown and rebuilds just the list that
 * differs, then updates the save button and the banner. Clicks go to the panel or its viewer and
 * do not touch the rows; the rows follow at the next refresh(). Between rebuilds a timer rewrites
 * the captions of the recent rows through ageLabels_, which must stay in step with shownRecent_ by
 * index.
 */
#include "Quorrel/search/ui/SavedFilterSectionsView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/layout/SemanticColorLegendContent.h"
#include "Quorrel/search/SavedFilterSummary.h"
#include "Quorrel/search/SearchFilterPanel.h"
#include "Quorrel/search/ui/SearchFilterFormSection.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

constexpr int kSavedRowSymbol = 14;
// The ages can therefore lag the clock by up to half a minute.
constexpr int kRecentAgeRefreshMs = 30'000;

// A flat button whose face is a row: symbol, a title over a caption, and a chevron.
QPushButton* makeSavedFilterRowButton(std::string_view symbol, QPalette::ColorRole symbolRole, const QString& title,
                                      QLabel** caption, QWidget* parent) {
  // The button has no text of its own; its face is a layout of child labels. The caption is handed
  // back through the out parameter, empty, for the caller to fill now or update later.
  auto* button = new QPushButton(parent);
  button->setFlat(true);
  button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(4, 3, 4, 3);
  row->setSpacing(8);
  auto* icon = new QLabel(button);
  icon->setPixmap(SymbolIcons::tinted(symbol, button->palette().color(symbolRole)).pixmap(kSavedRowSymbol, kSavedRowSymbol));
  row->addWidget(icon);
  auto* column = new QVBoxLayout();
  column->setSpacing(1);
  auto* name = new QLabel(button);
  // The title is elided once, at a fixed 260 pixels, and is not cut again when the view is
  // resized; the minimum width of 10 lets the label shrink below its text.
  name->setText(name->fontMetrics().elidedText(title, Qt::ElideRight, 260));
  name->setMinimumWidth(10);
  column->addWidget(name);
  *caption = makeSearchFilterCaption({}, button);
  (*caption)->setWordWrap(false);
  column->addWidget(*caption);
  row->addLayout(column, 1);
  auto* chevron = new QLabel(button);
  chevron->setPixmap(SymbolIcons::icon("chevron.right").pixmap(10, 10));
  row->addWidget(chevron);
  // The labels cover the button's face, so they let the mouse through for the click to land on the
  // button.
  for (QLabel* label : {icon, name, *caption, chevron}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  // A push button's size hint does not count a layout set on it, so without this the two lines of
  // text would be squeezed into the height of an empty button.
  button->setMinimumHeight(row->sizeHint().height());
  return button;
}

void clearSavedFilterRows(QVBoxLayout* rows) {
  // takeAt() returns null once the layout is empty, which ends the loop. The item no longer
  // belongs to the layout and is deleted here, but that does not delete its widget. The widget
  // goes with deleteLater(), so it outlives a signal it may still be handling, and is hidden so
  // that it is not seen in the meantime.
  while (QLayoutItem* item = rows->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      widget->deleteLater();
      widget->hide();
    }
    delete item;
  }
}

}  // namespace

SavedFilterSectionsView::SavedFilterSectionsView(SearchFilterPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(14);

  auto* saved = new SearchFilterFormSection(QStringLiteral("Saved Filters"), this);
  savedRows_ = new QVBoxLayout();
  savedRows_->setSpacing(2);
  // The rows get a layout of their own, so a rebuild can empty it without touching the note and
  // the button below.
  saved->content()->addLayout(savedRows_);
  noSaved_ = makeSearchFilterCaption(QStringLiteral("No saved filters yet."), saved);
  noSaved_->setAccessibleName(QStringLiteral("No saved filters"));
  saved->content()->addWidget(noSaved_);
  saveCurrent_ = new QPushButton(SymbolIcons::icon("bookmark.badge.plus"), QStringLiteral("Save Current\u2026"), saved);
  saveCurrent_->setObjectName(QStringLiteral("search-filter.saved-filters.save-current"));
  connect(saveCurrent_, &QPushButton::clicked, this, [this] { panel_.requestSave(); });
  saved->content()->addWidget(saveCurrent_, 0, Qt::AlignLeft);
  column->addWidget(saved);

  auto* recent = new SearchFilterFormSection(QStringLiteral("Recent Searches"), this);
  recent->header()->addStretch();
  clearRecent_ = new QPushButton(QStringLiteral("Clear"), recent);
  clearRecent_->setObjectName(QStringLiteral("search-filter.recent-searches.clear"));
  clearRecent_->setFlat(true);
  QFont caption = clearRecent_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  clearRecent_->setFont(caption);
  clearRecent_->setToolTip(QStringLiteral("Clear Recent Searches \u2014 remove local search history"));
  clearRecent_->setAccessibleName(QStringLiteral("Clear recent searches"));
  clearRecent_->setAccessibleDescription(
      QStringLiteral("Removes the local recent-search history but does not change saved filters"));
  connect(clearRecent_, &QPushButton::clicked, this, [this] { panel_.viewer().clearRecentSearches(); });
  recent->header()->addWidget(clearRecent_);
  recentRows_ = new QVBoxLayout();
  recentRows_->setSpacing(2);
  recent->content()->addLayout(recentRows_);
  noRecent_ = makeSearchFilterCaption(QStringLiteral("No recent searches yet."), recent);
  noRecent_->setAccessibleName(QStringLiteral("No recent searches"));
  recent->content()->addWidget(noRecent_);
  column->addWidget(recent);

  // The banner is built once and stays in the column; refresh() shows it while the viewer reports
  // a library error and hides it otherwise.
  banner_ = new SearchFilterFormSection({}, this);
  banner_->setObjectName(QStringLiteral("search-filter.saved-filter-error"));
  auto* bannerRow = new QHBoxLayout();
  auto* bannerIcon = new QLabel(banner_);
  bannerIcon->setPixmap(SymbolIcons::tinted("exclamationmark.triangle.fill", QColor(0xd7, 0x26, 0x26)).pixmap(12, 12));
  bannerRow->addWidget(bannerIcon, 0, Qt::AlignTop);
  bannerText_ = makeSearchFilterCaption({}, banner_);
  // Drops the secondary colour that the caption helper sets, leaving the style sheet's red to
  // decide.
  bannerText_->setForegroundRole(QPalette::NoRole);
  bannerText_->setStyleSheet(QStringLiteral("color: #d72626;"));
  bannerRow->addWidget(bannerText_, 1);
  static_cast<SearchFilterFormSection*>(banner_)->content()->addLayout(bannerRow);
  column->addWidget(banner_);

  ageTimer_ = new QTimer(this);
  ageTimer_->setInterval(kRecentAgeRefreshMs);
  connect(ageTimer_, &QTimer::timeout, this, [this] { refreshAges(); });
  ageTimer_->start();
  // Runs last because it uses the rows' layouts, notes, buttons and banner created above.
  refresh();
}

void SavedFilterSectionsView::refresh() {
  InvestigationFilterStore& store = panel_.viewer().filterStore();
  // shownOnce_ forces the first build. Without it, an empty store would equal the empty copies,
  // rebuildRecent() would not run, and the Clear button would stay visible over an empty list.
  if (!shownOnce_ || *store.savedFilters != shownSaved_) {
    // The copy is updated before the rebuild, since rebuildSaved() reads the copy and not the
    // store.
    shownSaved_ = *store.savedFilters;
    rebuildSaved();
  }
  if (!shownOnce_ || *store.recentSearches != shownRecent_) {
    shownRecent_ = *store.recentSearches;
    rebuildRecent();
  }
  shownOnce_ = true;
  // These depend on the active search as well as on the lists, so they are updated on each
  // refresh, even when no row changed.
  saveCurrent_->setEnabled(panel_.canSaveCurrent());
  saveCurrent_->setToolTip(searchFilterText(panel_.saveCurrentHelp()));
  saveCurrent_->setAccessibleDescription(searchFilterText(panel_.saveCurrentHint()));
  const std::optional<std::string> error = panel_.viewer().libraryError();
  banner_->setVisible(error.has_value());
  if (error) {
    bannerText_->setText(searchFilterText(*error));
    bannerText_->setAccessibleName(QStringLiteral("Saved filter error: ") + searchFilterText(*error));
  }
}

void SavedFilterSectionsView::rebuildSaved() {
  clearSavedFilterRows(savedRows_);
  // Rows are added in list order, which savedRows() relies on when it reports them in the store's
  // order.
  for (const SavedInvestigationFilter& saved : shownSaved_) {
    savedRows_->addWidget(makeSavedRow(saved));
  }
  noSaved_->setVisible(shownSaved_.empty());
}

QWidget* SavedFilterSectionsView::makeSavedRow(const SavedInvestigationFilter& saved) {
  // The apply button and the actions button sit side by side in a plain container, so opening the
  // menu does not apply the filter.
  auto* row = new QWidget(this);
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  QLabel* caption = nullptr;
  QPushButton* apply = makeSavedFilterRowButton("bookmark.fill", QPalette::Highlight, searchFilterText(saved.name), &caption, row);
  apply->setObjectName(QStringLiteral("search-filter.saved-filter"));
  caption->setText(searchFilterText(title(saved.mode)));
  apply->setToolTip(QStringLiteral("Apply Saved Filter \u2014 ") + searchFilterText(saved.name));
  apply->setAccessibleName(searchFilterText(SavedFilterSummary::savedRowAccessibleName(saved)));
  apply->setAccessibleDescription(QStringLiteral("Loads and applies this filter to the viewer"));
  // The filter is captured by value. A reference into shownSaved_ would dangle once refresh()
  // assigns a new list, while the old row may still exist until its deferred deletion.
  connect(apply, &QPushButton::clicked, this, [this, saved] { panel_.applySavedFilter(saved); });
  layout->addWidget(apply, 1);
  auto* actions = new QToolButton(row);
  actions->setObjectName(QStringLiteral("search-filter.saved-filter.actions"));
  actions->setIcon(SymbolIcons::icon("ellipsis.circle"));
  actions->setText(QStringLiteral("\u2026"));  // shown where the desktop has no such icon
  actions->setAutoRaise(true);
  actions->setPopupMode(QToolButton::InstantPopup);
  actions->setAccessibleName(QStringLiteral("Actions for ") + searchFilterText(saved.name));
  actions->setToolTip(QStringLiteral("Saved Filter Actions \u2014 rename or delete ") + searchFilterText(saved.name));
  actions->setAccessibleDescription(QStringLiteral("Rename or delete this saved filter"));
  // The tool button owns the menu, which therefore goes away with the row; setMenu() alone does
  // not take ownership.
  auto* menu = new QMenu(actions);
  connect(menu->addAction(SymbolIcons::icon("pencil"), QStringLiteral("Rename\u2026")), &QAction::triggered, this,
          [this, saved] { panel_.requestRename(saved); });
  connect(menu->addAction(SymbolIcons::icon("trash"), QStringLiteral("Delete")), &QAction::triggered, this,
          [this, saved] { panel_.requestDeletion(saved); });
  actions->setMenu(menu);
  layout->addWidget(actions);
  return row;
}

void SavedFilterSectionsView::rebuildRecent() {
  clearSavedFilterRows(recentRows_);
  // The labels belong to the rows just scheduled for deletion. Emptying the list here keeps the
  // age timer from writing to them afterwards.
  ageLabels_.clear();
  for (std::size_t position = 0; position < shownRecent_.size(); ++position) {
    recentRows_->addWidget(makeRecentRow(position, shownRecent_[position]));
  }
  noRecent_->setVisible(shownRecent_.empty());
  clearRecent_->setVisible(!shownRecent_.empty());
  // makeRecentRow() leaves the captions empty, so they are filled here instead of waiting for the
  // first timer tick.
  refreshAges();
}

QPushButton* SavedFilterSectionsView::makeRecentRow(std::size_t position, const RecentInvestigationSearch& recent) {
  const QString summary = searchFilterText(SavedFilterSummary::of(recent.filter));
  QLabel* caption = nullptr;
  QPushButton* apply = makeSavedFilterRowButton("clock.arrow.circlepath", QPalette::PlaceholderText, summary, &caption, this);
  apply->setObjectName(QStringLiteral("search-filter.recent-search"));
  apply->setToolTip(QStringLiteral("Apply Recent Search \u2014 ") + summary);
  apply->setAccessibleName(searchFilterText(SavedFilterSummary::recentRowAccessibleName(recent)));
  apply->setAccessibleDescription(QStringLiteral("Applies this recent search to the viewer"));
  // The entry at this position of the store's list when clicked.
  connect(apply, &QPushButton::clicked, this, [this, position] {
    const auto& searches = *panel_.viewer().filterStore().recentSearches;
    // The list can have changed between the click and the last rebuild, because the window
    // refreshes on a later turn. If row 4 is clicked after the list was cleared, 4 < 0 is false
    // and nothing is applied.
    if (position < searches.size()) {
      panel_.applyRecentSearch(searches[position]);
    }
  });
  // Rows are made in order from position 0, so the label at an index belongs to the search at the
  // same index in shownRecent_.
  ageLabels_.push_back(caption);
  return apply;
}

void SavedFilterSectionsView::refreshAges() {
  // One reading of the clock serves the whole pass, so the rows' ages are measured from the same
  // moment.
  const Timestamp now = currentTimestamp();
  for (std::size_t index = 0; index < ageLabels_.size() && index < shownRecent_.size(); ++index) {
    const RecentInvestigationSearch& recent = shownRecent_[index];
    ageLabels_[index]->setText(searchFilterText(title(recent.mode)) + QStringLiteral(" \u00b7 ") +
                               searchFilterText(SemanticColorLegendContent::relativeDateText(recent.lastUsedAt, now)));
  }
}

std::vector<QPushButton*> SavedFilterSectionsView::savedRows() const {
  std::vector<QPushButton*> rows;
  // Walks the layout, not the child widgets: rows waiting for deletion have left the layout but
  // are still children of this view.
  for (int index = 0; index < savedRows_->count(); ++index) {
    if (QWidget* row = savedRows_->itemAt(index)->widget()) {
      // The layout holds the container, so the apply button is looked up inside it by the object
      // name that makeSavedRow() gave it.
      rows.push_back(row->findChild<QPushButton*>(QStringLiteral("search-filter.saved-filter")));
    }
  }
  return rows;
}

std::vector<QPushButton*> SavedFilterSectionsView::recentRows() const {
  std::vector<QPushButton*> rows;
  for (int index = 0; index < recentRows_->count(); ++index) {
    // A recent row is itself the apply button, so a cast is enough here.
    if (auto* row = qobject_cast<QPushButton*>(recentRows_->itemAt(index)->widget())) {
      rows.push_back(row);
    }
  }
  return rows;
}

}  // namespace quorrel
