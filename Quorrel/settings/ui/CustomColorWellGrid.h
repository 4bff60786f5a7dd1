#pragma once

#include <QLayout>
#include <QList>

namespace quorrel {

// Lays its items out left to right in rows of as many equal columns, each at least
// `minimumColumnWidth` wide and as wide as the widest item, as the width holds (at least one), so
// a narrow window wraps them and no title is cut.
class CustomColorWellGrid final : public QLayout {
 public:
  CustomColorWellGrid(int minimumColumnWidth, int rowSpacing, QWidget* parent = nullptr);
  ~CustomColorWellGrid() override;

  int columnCount(int width) const;

  void addItem(QLayoutItem* item) override;
  int count() const override { return static_cast<int>(items_.size()); }
  QLayoutItem* itemAt(int index) const override { return items_.value(index); }
  QLayoutItem* takeAt(int index) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override;
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  void setGeometry(const QRect& rect) override;

 private:
  int arrange(const QRect& rect, bool apply) const;
  int rowHeight() const;
  int columnWidth() const;

  int minimumColumnWidth_;
  int rowSpacing_;
  QList<QLayoutItem*> items_;
};

}  // namespace quorrel
