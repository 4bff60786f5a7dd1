#pragma once

#include <QPushButton>

#include "Quorrel/search/InvestigationQuickFilter.h"

class QLabel;

namespace quorrel {

// One featured preset as a tile: its symbol, title and two-line detail, and a checkmark while it
// is the active search.
class QuickFilterTile final : public QPushButton {
 public:
  QuickFilterTile(InvestigationQuickFilter preset, QWidget* parent = nullptr);

  const InvestigationQuickFilter& preset() const { return preset_; }
  void setActive(bool active);
  bool isActive() const { return active_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 private:
  InvestigationQuickFilter preset_;
  bool active_ = false;
  QLabel* symbol_ = nullptr;
  QWidget* detail_ = nullptr;
  QLabel* check_ = nullptr;
};

}  // namespace quorrel
