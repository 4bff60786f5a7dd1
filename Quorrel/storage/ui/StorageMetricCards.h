#pragma once

#include <vector>

#include <QWidget>

#include "Quorrel/storage/StorageMetricCardContent.h"

class QGridLayout;
class QLabel;
class QToolButton;

namespace quorrel {

// The six reading cards of a storage accounting in a grid, every card as tall as the tallest;
// each card's info button opens the explanation of its reading.
class StorageMetricCards final : public QWidget {
 public:
  explicit StorageMetricCards(QWidget* parent = nullptr);

  void setResult(const StorageAccountingResult& result);
  // The card's frame of a kind, for tests and pictures.
  QWidget* card(StorageMetricKind kind) const;

 private:
  QGridLayout* grid_;
  std::vector<QWidget*> cards_;
};

// The box in the bar's place when a result cannot be drawn in proportion: collapsed, it names the
// question; expanded, the reason and what still holds.
class StorageAccountingBarUnavailableView final : public QWidget {
 public:
  explicit StorageAccountingBarUnavailableView(QWidget* parent = nullptr);
  void setResult(const StorageAccountingResult& result);
  void setExpanded(bool expanded);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QToolButton* toggle_;
  QLabel* details_;
};

}  // namespace quorrel
