/*
 * Shows the capacity entries side by side, or stacked when the width is too small for one row. The
 * constructor makes one widget per entry, a clickable one for other used space and a plain one for
 * free space, both with a swatch and the two-line text from capacityEntryTexts(). arrange() then
 * picks the direction from the entries' size hints, and runs again on each resize. Clicks on the
 * other-used entry reach the host through onExplain_.
 */
#include "Quorrel/viewer/window/ui/CapacitySpaceLegend.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

#include "Quorrel/layout/render/TreemapRasterizer.h"
#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

constexpr int kCapacitySwatchWidth = 26;
constexpr int kCapacitySwatchHeight = 20;

// The free-space tile as the treemap draws it, 26 × 20 points, clipped to a rounded rectangle.
// Its short side is under the tile's threshold for dots, so both styles show the plain fill.
class FreeSpaceTileSwatch final : public QWidget {
 public:
  FreeSpaceTileSwatch(FreeSpaceStyle style, QWidget* parent) : QWidget(parent), style_(style) {
    setFixedSize(kCapacitySwatchWidth, kCapacitySwatchHeight);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    // The clip has to be in place before the tile is drawn, since the rasterizer is given the full
    // rectangle.
    painter.setClipPath(clip);
    // Chosen at each paint, so a changed palette shows at the next repaint.
    const ColorMode mode = ViewerWindowColors::isDark(palette()) ? ColorMode::dark : ColorMode::light;
    TreemapRasterizer::drawFreeSpaceTile(style_, mode, painter,
                                         LayoutRect{0, 0, static_cast<double>(width()), static_cast<double>(height())});
  }

 private:
  FreeSpaceStyle style_;
};

QWidget* capacityEntryTexts(const CapacitySpaceLegendContent::Entry& entry, QWidget* parent) {
  auto* texts = new QWidget(parent);
  // Mouse events pass through the texts, so in the other-used entry they reach the button
  // underneath.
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
  // Derived from the parent's palette when the entry is built, and not computed again later.
  secondary.setColor(QPalette::WindowText, ViewerWindowColors::secondaryForeground(parent->palette()));
  detail->setPalette(secondary);
  // Inside the other-used button a label would take the button's text colour.
  title->setForegroundRole(QPalette::WindowText);
  detail->setForegroundRole(QPalette::WindowText);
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
  entries_ = new QBoxLayout(QBoxLayout::LeftToRight);
  outer->addLayout(entries_);
  // The stretch takes the spare width, which keeps the entries together at the leading edge.
  outer->addStretch(1);
  for (const auto& entry : content_.entries()) {
    // Any kind other than otherUsed is built as a free-space entry, so a new kind needs its own
    // branch here.
    entries_->addWidget(entry.kind == CapacitySpaceLegendContent::EntryKind::otherUsed ? makeOtherUsedEntry(entry)
                                                                                       : makeFreeEntry(entry),
                        0, Qt::AlignLeft | Qt::AlignVCenter);
  }
  // Needs the finished entries, since it adds up their size hints.
  arrange();
}

QWidget* CapacitySpaceLegend::makeOtherUsedEntry(const CapacitySpaceLegendContent::Entry& entry) {
  auto* button = new QPushButton(this);
  button->setObjectName(QStringLiteral("viewer.capacity-legend.other-used"));
  button->setFlat(true);
  button->setCursor(Qt::PointingHandCursor);
  button->setToolTip(QString::fromUtf8(CapacitySpaceLegendContent::kOtherUsedHelp.data(),
                                       static_cast<qsizetype>(CapacitySpaceLegendContent::kOtherUsedHelp.size())));
  button->setAccessibleName(QString::fromStdString(entry.title));
  auto* row = new QHBoxLayout(button);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(7);
  auto* swatch = new OtherUsedSpaceEvidenceSwatch(button);
  swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(swatch);
  row->addWidget(capacityEntryTexts(entry, button));
  auto* info = new QLabel(button);
  info->setPixmap(SymbolIcons::tinted("info.circle", ViewerWindowColors::secondaryForeground(palette()))
                      .pixmap(QSize(14, 14), devicePixelRatioF()));
  info->setAttribute(Qt::WA_TransparentForMouseEvents);
  row->addWidget(info);
  // A push button's own size hint comes from its text and icon, both unset here, and ignores the
  // layout inside it. Without this minimum the contents would be squeezed, and arrange() would
  // count the entry too narrow. It has to follow the last addWidget() so that the whole row is
  // measured.
  button->setMinimumSize(row->sizeHint());
  connect(button, &QPushButton::clicked, this, [this] {
    // Without a callback the button still shows, and a click does nothing.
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
  row->addWidget(new FreeSpaceTileSwatch(content_.freeSpaceStyle, box));
  row->addWidget(capacityEntryTexts(entry, box));
  return box;
}

void CapacitySpaceLegend::arrange() {
  // The first 24 is the outer layout's side margins, 12 + 12; the second is the gap between
  // neighbours. Entries 150 and 160 wide need 24 + 24 + 310 = 358, so they share a row from 358 up
  // and stack below that. The max() keeps an empty legend from counting a negative gap.
  int rowWidth = 24 + 24 * std::max(entries_->count() - 1, 0);
  for (int at = 0; at < entries_->count(); ++at) {
    // Size hints do not depend on the present direction, so the choice cannot flip back and forth
    // at one width.
    rowWidth += entries_->itemAt(at)->sizeHint().width();
  }
  // A width of zero or less counts as fitting, so a legend that has no size yet starts as a row.
  const bool fits = width() <= 0 || rowWidth <= width();
  entries_->setDirection(fits ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
  // The spacing changes with the direction: 24 between neighbours in a row, which the sum above
  // relies on, and 6 between stacked lines.
  entries_->setSpacing(fits ? 24 : 6);
}

void CapacitySpaceLegend::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  arrange();
}

}  // namespace quorrel
