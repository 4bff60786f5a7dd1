#pragma once

#include <vector>

#include <QWidget>

#include "Quorrel/storage/OtherUsedSpaceExplanation.h"

class QLabel;
class QToolButton;

namespace quorrel {

// The collapsible note on what "Other used space" can hold: its title, and its paragraphs once
// expanded.
class OtherUsedSpaceExplanationView final : public QWidget {
 public:
  explicit OtherUsedSpaceExplanationView(const OtherUsedSpaceExplanation& explanation, QWidget* parent = nullptr);

  void setExpanded(bool expanded);
  bool isExpanded() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* toggle_;
  std::vector<QLabel*> paragraphs_;
};

}  // namespace quorrel
