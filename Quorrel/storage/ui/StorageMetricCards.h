#pragma once

#include <cmath>
#include <vector>

#include <QWidget>

#include "Quorrel/storage/StorageMetricCardContent.h"

class QLabel;
class QToolButton;

namespace quorrel {

// The six reading cards of a storage accounting in a grid of as many columns of at least 210
// points as the width holds, every card as tall as the tallest (that height followed only when it
// moves by more than half a point); each card's info button opens the explanation of its reading.
class StorageMetricCards final : public QWidget {
 public:
  explicit StorageMetricCards(QWidget* parent = nullptr);

  void setResult(const StorageAccountingResult& result);
  // The card's frame of a kind, for tests and pictures.
  QWidget* card(StorageMetricKind kind) const;
  int columnCount(int width) const;
  int synchronizedHeight() const { return static_cast<int>(std::ceil(synchronizedHeight_)); }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  int cardWidth(int width) const;
  // The tallest card's own height at `width`.
  int tallestNaturalHeight(int width) const;
  void placeCards();

  std::vector<QWidget*> cards_;
  double synchronizedHeight_ = 0;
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
