/*
 * Shows the featured quick filters as a two-column grid of tiles and offers further ones in a
 * menu; both routes end in the panel's applyQuickFilter(). The constructor builds everything once,
 * and refresh() later updates just the tiles' active marks from the viewer's mode and query. Menu
 * entries carry no such mark.
 */
#include "Quorrel/search/ui/QuickFilterSectionView.h"

#include <QGridLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/search/QuickFilterSection.h"
#include "Quorrel/search/SearchFilterPanel.h"
#include "Quorrel/search/ui/QuickFilterTile.h"
#include "Quorrel/search/ui/SearchFilterFormSection.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

QuickFilterSectionView::QuickFilterSectionView(SearchFilterPanel& panel, QWidget* parent)
    : QWidget(parent), panel_(panel) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(makeSearchFilterCaption(searchFilterText(QuickFilterSection::caption), this));
  auto* grid = new QGridLayout();
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  int index = 0;
  for (const InvestigationQuickFilter& preset : InvestigationQuickFilter::featured()) {
    auto* tile = new QuickFilterTile(preset, this);
    // The tile is a child of this view and supplies its own preset at the time of the click.
    connect(tile, &QPushButton::clicked, this, [this, tile] { panel_.applyQuickFilter(tile->preset()); });
    // Fills row by row: index 5 lands in row 2, column 1. An odd count leaves the last right-hand
    // cell empty.
    grid->addWidget(tile, index / 2, index % 2);
    tiles_.push_back(tile);
    ++index;
  }
  // Equal stretch factors share spare width evenly between the columns.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  column->addLayout(grid);

  more_ = new QToolButton(this);
  more_->setObjectName(QStringLiteral("search-filter.quick-filters.more"));
  more_->setText(searchFilterText(QuickFilterSection::menuTitle));
  more_->setIcon(SymbolIcons::icon("ellipsis.circle"));
  more_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  more_->setPopupMode(QToolButton::InstantPopup);
  more_->setToolTip(searchFilterText(QuickFilterSection::menuHelp));
  more_->setAccessibleDescription(
      QStringLiteral("Offers additional editable filters for storage use, cleanup investigation, and common file types"));
  auto* menu = new QMenu(more_);
  for (const QuickFilterSection::MenuSection& section : QuickFilterSection::menuSections()) {
    menu->addSection(searchFilterText(title(section.category)));
    for (const InvestigationQuickFilter& preset : section.presets) {
      QAction* item = menu->addAction(SymbolIcons::icon(preset.symbolName), searchFilterText(preset.title));
      item->setToolTip(searchFilterText(QuickFilterSection::help(preset)));
      // The preset is captured by copy, as the loop's reference ends long before the entry is
      // triggered.
      connect(item, &QAction::triggered, this, [this, preset] { panel_.applyQuickFilter(preset); });
    }
  }
  // QMenu doesn't show its actions' tooltips by default, so the help texts set above depend on
  // this call.
  menu->setToolTipsVisible(true);
  more_->setMenu(menu);
  column->addWidget(more_, 0, Qt::AlignLeft);
  refresh();
}

void QuickFilterSectionView::refresh() {
  const SearchFilterViewer& viewer = panel_.viewer();
  for (QuickFilterTile* tile : tiles_) {
    const bool active = QuickFilterSection::isActive(tile->preset(), viewer.mode(), viewer.query());
    // Tiles whose state is unchanged are left alone, so repeated refreshes call setActive() just
    // for real changes.
    if (active != tile->isActive()) {
      tile->setActive(active);
    }
  }
}

}  // namespace quorrel
