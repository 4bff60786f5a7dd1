/*
 * Draws a text that fits a given width and a limited number of lines, while copying gives the full
 * text. Height queries, shownText() and painting all go through lines(), so they agree on the line
 * breaks. lines() keeps the result for one width, and a font change discards it.
 */
#include "Quorrel/viewer/browsers/ui/ItemInspectorValueText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QTextLayout>

namespace quorrel {

namespace {

// Returns the pieces of the text that fall on each line, without drawing anything. Breaks go to
// word boundaries where possible and anywhere else if a word is too long.
QStringList inspectorWrappedLines(const QString& text, const QFont& font, int width) {
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  QStringList lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    // A width of 0 or less is raised to 1, so that the layout still has a positive width to break
    // against.
    line.setLineWidth(std::max(width, 1));
    lines.push_back(text.mid(line.textStart(), line.textLength()));
  }
  layout.endLayout();
  return lines;
}

}  // namespace

void ItemInspectorValueText::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    // The same width breaks differently in another font, so the width alone cannot vouch for the
    // cached lines.
    cachedWidth_ = -1;
  }
  QWidget::changeEvent(event);
}

ItemInspectorValueText::ItemInspectorValueText(QString text, int maximumLines, Qt::Alignment alignment, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), maximumLines_(maximumLines), alignment_(alignment) {
  // A click must give focus, or the Copy shortcut would not reach keyPressEvent().
  setFocusPolicy(Qt::ClickFocus);
  setContextMenuPolicy(Qt::DefaultContextMenu);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  setAccessibleName(text_);
}

QStringList ItemInspectorValueText::lines(int width) const {
  if (width != cachedWidth_) {
    cachedLines_ = fittedLines(width);
    cachedWidth_ = width;
  }
  return cachedLines_;
}

QStringList ItemInspectorValueText::fittedLines(int width) const {
  QStringList wrapped = inspectorWrappedLines(text_, font(), width);
  if (wrapped.size() <= maximumLines_) {
    return wrapped;
  }
  // Shorten in the middle until the text fits the lines allowed.
  const QFontMetrics metrics(font());
  // Starts from the total width of the allowed lines, then narrows because wrapping leaves unused
  // space at line ends. With width 100, two lines and an average character width of 7, the tries
  // are 193, 186 and so on.
  int budget = width * maximumLines_;
  while (budget > 0) {
    // The step of at least 4 makes the loop end even when the font reports a tiny character width.
    budget -= std::max(4, metrics.averageCharWidth());
    wrapped = inspectorWrappedLines(metrics.elidedText(text_, Qt::ElideMiddle, budget), font(), width);
    if (wrapped.size() <= maximumLines_) {
      return wrapped;
    }
  }
  // If no budget fitted, one line shortened to the width itself remains.
  return {metrics.elidedText(text_, Qt::ElideMiddle, width)};
}

QString ItemInspectorValueText::shownText(int width) const { return lines(width).join(QLatin1Char('\n')); }

int ItemInspectorValueText::heightForWidth(int width) const {
  // Counts at least one line, so an empty list still gives a row its height.
  return static_cast<int>(std::max<qsizetype>(1, lines(width).size())) * fontMetrics().lineSpacing();
}

QSize ItemInspectorValueText::sizeHint() const {
  const int natural = fontMetrics().horizontalAdvance(text_) + 2;
  // Long texts ask for 260 and the height they need there: a text 400 wide reports 260 by its
  // wrapped height.
  const int width = std::min(natural, 260);
  return {width, heightForWidth(width)};
}

QSize ItemInspectorValueText::minimumSizeHint() const { return {40, fontMetrics().lineSpacing()}; }

void ItemInspectorValueText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(foregroundRole()));
  const QStringList shown = lines(width());
  const int lineHeight = fontMetrics().lineSpacing();
  for (qsizetype index = 0; index < shown.size(); ++index) {
    const QRect line(0, static_cast<int>(index) * lineHeight, width(), lineHeight);
    painter.drawText(line, static_cast<int>(alignment_ | Qt::AlignVCenter), shown[index]);
  }
}

void ItemInspectorValueText::copy() const {
  if (QClipboard* clipboard = QApplication::clipboard()) {
    clipboard->setText(text_);
  }
}

void ItemInspectorValueText::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copy();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ItemInspectorValueText::contextMenuEvent(QContextMenuEvent* event) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("Copy"), this, [this] { copy(); });
  menu.exec(event->globalPos());
}

}  // namespace quorrel
