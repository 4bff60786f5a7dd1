#pragma once

#include <vector>

#include <QWidget>

class QToolButton;

namespace quorrel {

class QuickFilterTile;
class SearchFilterPanel;

// The Quick Filters section: a caption, the six featured presets as tiles in three rows of two
// (the active one marked), and the other presets in the "More Quick Filters" menu by category.
// A tile or item applies its preset at once in Include mode.
class QuickFilterSectionView final : public QWidget {
 public:
  QuickFilterSectionView(SearchFilterPanel& panel, QWidget* parent = nullptr);

  void refresh();
  const std::vector<QuickFilterTile*>& tiles() const { return tiles_; }

 private:
  SearchFilterPanel& panel_;
  std::vector<QuickFilterTile*> tiles_;
  QToolButton* more_ = nullptr;
};

}  // namespace quorrel
