#pragma once

#include <QFrame>

#include <functional>

#include "Quorrel/growth/DeltaTreemapStatePresentation.h"

namespace quorrel {

// Where the Growth comparison stands, at the top centre of the treemap in Growth mode: a symbol
// or a spinner, the title, the detail unless compact, and the card's button when it has one.
class TreemapGrowthStatusCard final : public QFrame {
 public:
  TreemapGrowthStatusCard(const DeltaTreemapStatePresentation& presentation,
                          std::function<void(DeltaTreemapStatePresentation::Action)> perform, QWidget* parent);

  static constexpr int kMaximumWidth = 430;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace quorrel
