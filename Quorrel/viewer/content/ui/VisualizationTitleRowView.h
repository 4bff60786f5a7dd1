#pragma once

#include <QLabel>
#include <QWidget>
#include <optional>

#include "Quorrel/viewer/content/VisualizationTitle.h"

namespace quorrel {

class ElidedLabel;

// The header of the visualisation column: the kind's symbol, its title over "Scan root: …" (cut in
// the middle), and at the right the completeness chip, or "Comparing…" while a Growth comparison
// is prepared. Hovering names the visualisation. Main queue only.
class VisualizationTitleRowView final : public QWidget {
 public:
  // `accessChip` (may be null) is the access-wait chip, `chip` (may be null) the completeness
  // chip, kept at its size as the title shrinks.
  VisualizationTitleRowView(QWidget* accessChip, QWidget* chip, QWidget* parent = nullptr);

  void setTitle(const VisualizationTitle& title);

 private:
  std::optional<VisualizationTitle> shown_;
  QLabel* symbol_;
  QLabel* title_;
  ElidedLabel* subtitle_;
  QWidget* comparing_;
  QWidget* chip_;
};

}  // namespace quorrel
