#pragma once

#include <QLabel>

namespace quorrel {

// A one-line label that cuts its text to the width it is given (at `mode`), never asking for
// more; the whole text stays its tool tip and accessible name.
class ElidedLabel final : public QLabel {
 public:
  explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

  void setWholeText(const QString& text);
  const QString& wholeText() const { return whole_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void elide();

  Qt::TextElideMode mode_;
  QString whole_;
};

}  // namespace quorrel
