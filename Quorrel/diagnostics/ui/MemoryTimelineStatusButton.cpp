/*
 * Shows the latest memory reading as a small capsule button with a symbol, a text and a chevron.
 * Each new controller snapshot is turned into display content, which sets the text, tooltip and
 * accessible name and asks for a new layout and repaint. The size hint and the painting add up the
 * same widths from left to right, so they have to change together.
 */
#include "Quorrel/diagnostics/ui/MemoryTimelineStatusButton.h"

#include <QFontDatabase>
#include <QPainter>
#include <QPainterPath>

#include "Quorrel/diagnostics/MemoryTimelineController.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {
namespace {

constexpr int kMemoryButtonSymbol = 12;
constexpr int kMemoryButtonChevron = 8;
constexpr int kMemoryButtonGap = 4;

QString memoryButtonText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

QColor memoryButtonSecondary(const QPalette& palette) {
  QColor color = palette.color(QPalette::WindowText);
  color.setAlphaF(0.6F);
  return color;
}

}  // namespace

MemoryTimelineStatusButton::MemoryTimelineStatusButton(MemoryTimelineController& controller,
                                                       std::function<void()> onOpen, QWidget* parent)
    : QAbstractButton(parent), controller_(controller) {
  setObjectName(memoryButtonText(MemoryTimelineStatusButtonContent::identifier));
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  QFont caption = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // One point smaller than the widget's font but never below 7: a 9 point font gives 8, a 7.5
  // point font gives 7.
  caption.setPointSizeF(std::max(7.0, font().pointSizeF() - 1));
  setFont(caption);
  setAccessibleDescription(memoryButtonText(MemoryTimelineStatusButtonContent::accessibilityHint));
  // An empty callback is allowed, and a click then does nothing.
  connect(this, &QAbstractButton::clicked, this, [onOpen = std::move(onOpen)] {
    if (onOpen) {
      onOpen();
    }
  });
  snapshots_ = controller_.snapshot.subscribe([this](const MemoryTimelineSnapshot&) { refresh(); });
  // Fills in the text and accessible name during construction, without waiting for the next
  // snapshot.
  refresh();
}

void MemoryTimelineStatusButton::refresh() {
  // Read from the field's own announcement, which comes after the new snapshot is stored.
  content_ = MemoryTimelineStatusButtonContent::of(MemoryTimelineStatusButtonContent::latestReading(
      *controller_.snapshot, ProcessFootprintReader::installedMemoryBytes()));
  setText(memoryButtonText(content_.label));
  setToolTip(memoryButtonText(content_.help));
  setAccessibleName(memoryButtonText(content_.accessibilityLabel));
  // A new text changes the width in sizeHint(), so the layout has to ask for it again; update()
  // alone would repaint at the old size.
  updateGeometry();
  update();
}

QSize MemoryTimelineStatusButton::sizeHint() const {
  const int textWidth = fontMetrics().horizontalAdvance(text());
  // The fixed parts come to 40: margins of 6, the symbol, two gaps and the chevron. A text 60 wide
  // gives a button 100 wide.
  return {6 + kMemoryButtonSymbol + kMemoryButtonGap + textWidth + kMemoryButtonGap + kMemoryButtonChevron + 6,
          std::max(kMemoryButtonSymbol, fontMetrics().height()) + 6};
}

void MemoryTimelineStatusButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QColor fill = palette().color(QPalette::WindowText);
  // The fill is twice as strong while the button is pressed, which is its only pressed feedback
  // here.
  fill.setAlphaF(isDown() ? 0.16F : 0.08F);
  QPainterPath path;
  // A radius of half the height turns both ends into half circles.
  path.addRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
  painter.fillPath(path, fill);

  const QColor secondary = memoryButtonSecondary(palette());
  // Follows sizeHint(): the symbol starts at 6 and the text at 22, and for a text 60 wide the
  // chevron runs from 86 to 94, leaving the right margin of 6.
  int x = 6;
  const int middle = height() / 2;
  SymbolIcons::tinted("chart.xyaxis.line", secondary)
      .paint(&painter, QRect(x, middle - kMemoryButtonSymbol / 2, kMemoryButtonSymbol, kMemoryButtonSymbol));
  x += kMemoryButtonSymbol + kMemoryButtonGap;
  painter.setPen(secondary);
  // Measured with the same font metrics as in sizeHint(), so the chevron lands in the room
  // reserved for it.
  const int textWidth = fontMetrics().horizontalAdvance(text());
  painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
  x += textWidth + kMemoryButtonGap;
  SymbolIcons::tinted("chevron.right", secondary)
      .paint(&painter, QRect(x, middle - kMemoryButtonChevron / 2, kMemoryButtonChevron, kMemoryButtonChevron));
}

}  // namespace quorrel
