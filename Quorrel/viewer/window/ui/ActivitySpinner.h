#pragma once

#include <QTimer>
#include <QWidget>

namespace quorrel {

// A small indeterminate progress indicator: twelve spokes, the brightest turning while shown.
class ActivitySpinner : public QWidget {
 public:
  explicit ActivitySpinner(int side = 14, QWidget* parent = nullptr);

  QSize sizeHint() const override { return {side_, side_}; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  int side_;
  int step_ = 0;
  QTimer timer_;
};

}  // namespace quorrel
