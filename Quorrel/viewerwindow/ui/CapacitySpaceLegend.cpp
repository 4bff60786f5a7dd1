/*
 * Shows a capacity legend with one entry per content item, each a small drawn tile beside a title
 * and a detail line. The entry widgets are built once in the constructor; later resizes only
 * switch their shared layout between a row and a column. The entry for other used space is a
 * button that runs the caller's callback, while the free space entry is passive.
 */
#include "Quorrel/viewerwindow/ui/CapacitySpaceLegend.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewerwindow/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

constexpr int kCapacitySwatchWidth = 26;
constexpr int kCapacitySwatchHeight = 20;

// A 26 × 20 point drawing of a capacity tile, clipped to a rounded rectangle.
class CapacityTileSwatch final : public QWidget {
 public:
  CapacityTileSwatch(bool free, FreeSpaceStyle style, QWidget* parent) : QWidget(parent), free_(free), style_(style) {
    setFixedSize(kCapacitySwatchWidth, kCapacitySwatchHeight);
    // Lets clicks on the drawing reach the button it sits in.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    painter.setClipPath(clip);
    // Read at each paint, so a repaint after a palette change uses the matching colours.
    const ColorMode mode = ViewerWindowColors::isDark(palette()) ? ColorMode::dark : ColorMode::light;
    const LayoutRect tile{0, 0, static_cast<double>(width()), static_cast<double>(height())};
    if (free_) {
      TreemapRasterizer::drawFreeSpaceTile(style_, mode, painter, tile);
      return;
    }
    TreemapRasterizer::drawUnscannedSpaceTile(mode, painter, tile);
    // The outline is drawn unclipped, because the clip shares its rounded edge and would trim the
    // antialiased corners.
    painter.setClipping(false);
    painter.setPen(QPen(ViewerWindowColors::foreground(palette(), 0.55F * 0.75F), 1));
    // A 1-wide pen is centred on its path, so the half-pixel inset makes it cover whole pixels: in
    // a 26-wide swatch the sides run at 0.5 and 25.5 and fill 0 to 1 and 25 to 26.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  }

 private:
  bool free_;
  FreeSpaceStyle style_;
};

QWidget* capacityEntryTexts(const CapacitySpaceLegendContent::Entry& entry, QWidget* parent) {
  auto* texts = new QWidget(parent);
  // Covers the labels inside as well, so the whole text area of the button entry stays clickable.
  texts->setAttribute(Qt::WA_TransparentForMouseEvents);
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  auto* title = new QLabel(QString::fromStdString(entry.title), texts);
  QFont medium = title->font();
  medium.setPixelSize(11);
  medium.setWeight(QFont::Medium);
  title->setFont(medium);
  auto* detail = new QLabel(QString::fromStdString(entry.detail), texts);
  QFont small = detail->font();
  small.setPixelSize(11);
  detail->setFont(small);
  QPalette secondary = detail->palette();
  secondary.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(parent->palette()));
  detail->setPalette(secondary);
  column->addWidget(title);
  column->addWidget(detail);
  return texts;
}

}  // namespace

CapacitySpaceLegend::CapacitySpaceLegend(const CapacitySpaceLegendContent& content, std::function<void()> onExplain,
                                         QWidget* parent)
    : QFrame(parent), content_(content), onExplain_(std::move(onExplain)) {
  setObjectName(QStringLiteral("viewer.capacity-legend"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* outer = new QHBoxLayout(this);
  outer->setContentsMargins(12, 7, 12, 7);
  // A plain QBoxLayout rather than a QHBoxLayout, since arrange() changes its direction.
  entries_ = new QBoxLayout(QBoxLayout::LeftToRight);
  outer->addLayout(entries_);
  // Takes up the spare width so the entries stay at the left edge.
  outer->addStretch(1);
  for (const auto& entry : content_.entries()) {
    entries_->addWidget(entry.kind == CapacitySpaceLegendContent::EntryKind::otherUsed ? makeOtherUsedEntry(entry)
                                                                                       : makeFreeEntry(entry),
                        0, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Sets direction and spacing once here, without waiting for a resize event.
  arrange();
}

QWidget* CapacitySpaceLegend::makeOtherUsedEntry(const CapacitySpaceLegendContent::Entry& entry) {
  auto* button = new QPushButton(this);
  button->setObjectName(QStringLiteral("viewer.capacity-legend.other-used"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  // The length is passed along, so the help text need not end in a null character.
  button->setToolTip(QString::fromUtf8(CapacitySpaceLegendContent::kOtherUsedHelp.data(),
                                       static_cast<qsizetype>(CapacitySpaceLegendContent::kOtherUsedHelp.size())));
  // The button has no text of its own, as its title is a child label, so assistive tools need the
  // name set here.
  button->setAccessibleName(QString::fromStdString(entry.title));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(7);
  row->addWidget(new CapacityTileSwatch(false, content_.freeSpaceStyle, button));
  row->addWidget(capacityEntryTexts(entry, button));
  auto* info = new QLabel(button);
  info->setPixmap(SymbolIcons::icon("info.circle").pixmap(14, 14));
  info->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(info);
  // A QPushButton works out its size hint from its own text and icon and ignores a layout placed
  // inside it. Without this minimum the entry would be too small for its contents, so it must come
  // after the last addWidget.
  button->setMinimumSize(row->sizeHint());
  connect(button, &QPushButton::clicked, this, [this] {
    // Without a callback a click does nothing.
    if (onExplain_) {
      onExplain_();
    }
  });
  return button;
}

QWidget* CapacitySpaceLegend::makeFreeEntry(const CapacitySpaceLegendContent::Entry& entry) {
  auto* box = new QWidget(this);
  box->setObjectName(QStringLiteral("viewer.capacity-legend.free"));
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(7);
  row->addWidget(new CapacityTileSwatch(true, content_.freeSpaceStyle, box));
  row->addWidget(capacityEntryTexts(entry, box));
  return box;
}

void CapacitySpaceLegend::arrange() {
  // The first 24 is the outer layout's left and right margins of 12, the second the gap between
  // neighbours in a row. Entries 150 and 120 wide need 24 + 24 + 270 = 318, so they sit in a row
  // at a width of 318 and stack at 317.
  int rowWidth = 24 + 24 * std::max(entries_->count() - 1, 0);
  for (int at = 0; at < entries_->count(); ++at) {
    // Summed from the items rather than taken from the layout's own hint, which in a column
    // reports only the widest entry and would bring the row back too early.
    rowWidth += entries_->itemAt(at)->sizeHint().width();
  }
  const bool fits = width() <= 0 || rowWidth <= width();
  entries_->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  entries_->setSpacing(fits ? 24 : 6);
}

void CapacitySpaceLegend::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  // Only the width decides the direction, so the legend may turn from row to column and back as it
  // is resized.
  arrange();
}

}  // namespace quorrel
