#pragma once

#include <QString>
#include <QWidget>

namespace quorrel {

// A value of the inspector: wraps anywhere (paths have no blanks), at most `maximumLines` lines,
// anything longer shortened in the middle, never at the end, so a path keeps both its root and
// its name. The whole text stays the copy: Ctrl+C and the context menu copy it.
class ItemInspectorValueText final : public QWidget {
 public:
  ItemInspectorValueText(QString text, int maximumLines, Qt::Alignment alignment, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // The text as drawn at `width`, its lines joined by "\n".
  QString shownText(int width) const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QStringList lines(int width) const;
  QStringList fittedLines(int width) const;
  void copy() const;

  QString text_;
  int maximumLines_;
  Qt::Alignment alignment_;
  // Layouts ask the height at one width many times over.
  mutable int cachedWidth_ = -1;
  mutable QStringList cachedLines_;
};

}  // namespace quorrel
