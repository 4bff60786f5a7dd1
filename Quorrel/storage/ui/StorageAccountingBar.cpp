/*
 * Draws a capacity bar with a legend under it, inside a panel with a title, a palette checkbox and
 * an explanation button. setResult() hands the figures to the canvas, which works out bands and
 * rectangles from them afresh when it paints or answers a click, so drawing and hit testing share
 * one geometry. A click goes from the canvas to the panel's lambda, which finds the next
 * selection, sets it on the canvas and then tells the owner. The palette choice lives in the user
 * defaults and is read at each paint.
 */
#include "Quorrel/storage/ui/StorageAccountingBar.h"

#include <cmath>
#include <set>

#include <QCheckBox>
#include <QFontMetricsF>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/StorageAccountingBarAccessible.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/format/ByteCountFormatter.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {
namespace {

// The length is passed along because a string_view need not end in a null byte.
QString storageBarText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Sizes are relative to the base font: 0.88 of 12 points is 10.56.
QFont storageBarFont(const QFont& base, double scale, QFont::Weight weight) {
  QFont font = base;
  font.setPointSizeF(font.pointSizeF() * scale);
  font.setWeight(weight);
  return font;
}

// Replaces the colour's own alpha, where storageBandOpacity() below multiplies it.
QColor storageBarAlpha(QColor color, double alpha) {
  color.setAlphaF(static_cast<float>(alpha));
  return color;
}

// A band colour drawn at `opacity`, over whatever opacity the colour has itself.
QColor storageBandOpacity(QColor color, double opacity) {
  // For the free band in the ordinary palette, alpha 0.5 drawn at 0.36 gives 0.18; in the
  // colour-blind palette the colour is opaque and the result is 0.36.
  color.setAlphaF(static_cast<float>(color.alphaF() * opacity));
  return color;
}

}  // namespace

// Bands are told apart by id, and an id that matches none of the three tests gets the neutral
// colour at the end, as "free" does. In the ordinary palette the scanned and neutral colours
// follow the given palette; the colour-blind ones are fixed.
QColor StorageAccountingBar::bandColor(const StorageBand& band, bool colorBlind, const QPalette& palette) {
  if (band.id == "scanned") {
    return colorBlind ? QColor::fromRgbF(0, 0.45F, 0.7F) : palette.color(QPalette::Highlight);
  }
  if (band.id == "purgeable") {
    return colorBlind ? QColor::fromRgbF(0.9F, 0.62F, 0) : QColor(255, 149, 0);
  }
  if (band.id == "unexplained") {
    return colorBlind ? QColor::fromRgbF(0.8F, 0.47F, 0.65F) : QColor(175, 82, 222);
  }
  return colorBlind ? QColor::fromRgbF(0.35F, 0.35F, 0.35F) : storageBarAlpha(palette.color(QPalette::WindowText), 0.5);
}

StorageAccountingBar::StorageAccountingBar(std::shared_ptr<UserDefaults> defaults,
                                           std::function<void(std::optional<std::string>)> select, QWidget* parent)
    : QWidget(parent), defaults_(std::move(defaults)) {
  setObjectName(QStringLiteral("storage.capacity-bar"));
  setAccessibleName(storageBarText(StorageAccountingBarModel::accessibilityLabel));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  layout->setSpacing(10);

  auto* header = new QHBoxLayout;
  auto* title = new QLabel(storageBarText(StorageAccountingBarModel::title), this);
  title->setFont(storageBarFont(font(), 1.1, QFont::DemiBold));
  header->addWidget(title);
  header->addStretch();
  colorBlind_ = new QCheckBox(storageBarText(StorageAccountingBarModel::colorBlindToggleLabel), this);
  colorBlind_->setObjectName(QStringLiteral("storage.color-blind-palette"));
  colorBlind_->setToolTip(storageBarText(StorageAccountingBarModel::colorBlindToggleHelp));
  // Set before the toggled signal is connected further down, so loading the stored choice does not
  // write it back.
  colorBlind_->setChecked(StorageAccountingBarModel::colorBlindPalette(*defaults_));
  header->addWidget(colorBlind_);
  explain_ = new QToolButton(this);
  explain_->setIcon(SymbolIcons::icon("info.circle"));
  explain_->setAutoRaise(true);
  explain_->setToolTip(storageBarText(StorageAccountingBarModel::explainHelp));
  explain_->setAccessibleName(storageBarText(StorageAccountingBarModel::explainAccessibilityLabel));
  header->addWidget(explain_);
  layout->addLayout(header);

  // The second callback reads canvas_, which is only being assigned here; that works because it
  // runs on a later click or pressBand(), not during construction.
  canvas_ = new StorageAccountingBarCanvas(
      [defaults = defaults_] { return StorageAccountingBarModel::colorBlindPalette(*defaults); },
      [this, select = std::move(select)](const std::string& bandID) {
        std::optional<std::string> next = StorageAccountingBarModel::toggledSelection(canvas_->selectedBandID(), bandID);
        // `next` is copied here because it is moved to the owner afterwards. The canvas changes
        // first, so `select`, which may be empty, runs with the new selection in place.
        setSelectedBandID(next);
        if (select) {
          select(std::move(next));
        }
      },
      this);
  layout->addWidget(canvas_);

  note_ = new QLabel(this);
  note_->setObjectName(QStringLiteral("storage.opportunistic-overlay"));
  note_->setWordWrap(true);
  note_->setFont(storageBarFont(font(), 0.88, QFont::Normal));
  const QColor dash = palette().color(QPalette::WindowText);
  // The dash colour goes into the style sheet as numbers: black becomes rgba(0, 0, 0, 90), about a
  // third opaque.
  note_->setStyleSheet(
      QStringLiteral("QLabel { border: 1px dashed rgba(%1, %2, %3, 90); border-radius: 7px; padding: 10px; }")
          .arg(dash.red())
          .arg(dash.green())
          .arg(dash.blue()));
  // Stays hidden until a result brings a note.
  note_->hide();
  layout->addWidget(note_);

  QObject::connect(colorBlind_, &QCheckBox::toggled, this, [this](bool enabled) {
    // Stored first, because the canvas asks the defaults for the palette when it repaints.
    StorageAccountingBarModel::setColorBlindPalette(*defaults_, enabled);
    canvas_->update();
  });
  QObject::connect(explain_, &QToolButton::clicked, this, [this] { showExplanation(); });
}

// Leaves the selection as it is. A result without a note hides the label and clears the text left
// from an earlier one.
void StorageAccountingBar::setResult(const StorageAccountingResult& result) {
  canvas_->setResult(result);
  const std::optional<std::string> note = StorageAccountingBarModel::opportunisticNote(result);
  note_->setVisible(note.has_value());
  note_->setText(note ? QString::fromStdString(*note) : QString());
}

// Changes only what the canvas shows and does not call `select`, so an owner can set the selection
// without being called back.
void StorageAccountingBar::setSelectedBandID(std::optional<std::string> selectedBandID) {
  canvas_->setSelectedBandID(std::move(selectedBandID));
}

void StorageAccountingBar::showExplanation() {
  auto* popover = new QFrame(this, Qt::Popup);
  // Each click makes a new popover, which deletes itself when it is closed.
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setFrameShape(QFrame::StyledPanel);
  popover->setFixedWidth(360);
  auto* layout = new QVBoxLayout(popover);
  layout->setContentsMargins(14, 14, 14, 14);
  layout->setSpacing(9);
  bool first = true;
  for (const std::string_view line : StorageAccountingBarModel::explanation) {
    auto* label = new QLabel(storageBarText(line), popover);
    label->setWordWrap(true);
    // The first explanation line serves as the heading, the others as body text.
    label->setFont(first ? storageBarFont(font(), 1.05, QFont::DemiBold) : storageBarFont(font(), 0.88, QFont::Normal));
    layout->addWidget(label);
    first = false;
  }
  showPopover(*popover, *explain_, PopoverPlacement::Side::below, PopoverPlacement::Alignment::trailing);
}

void StorageAccountingBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath panel;
  // The half-point inset keeps the 1-point border sharp and inside the widget.
  panel.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
  painter.fillPath(panel, palette().color(QPalette::Base));
  painter.setPen(QPen(storageBarAlpha(palette().color(QPalette::Mid), 0.45), 1));
  painter.drawPath(panel);
}

StorageAccountingBarCanvas::StorageAccountingBarCanvas(std::function<bool()> colorBlind,
                                                       std::function<void(const std::string&)> clicked, QWidget* parent)
    : QWidget(parent), colorBlind_(std::move(colorBlind)), clicked_(std::move(clicked)) {
  StorageAccountingBarAccessible::install();
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void StorageAccountingBarCanvas::setResult(const StorageAccountingResult& result) {
  result_ = result;
  updateGeometry();
  update();
}

void StorageAccountingBarCanvas::setSelectedBandID(std::optional<std::string> selectedBandID) {
  // Held as an id rather than a position, so it still means the same band after a new result.
  selectedBandID_ = std::move(selectedBandID);
  update();
}

double StorageAccountingBarCanvas::legendEntryHeight() const {
  const QFont& base = font();
  return 6 + 2 + 3 + QFontMetricsF(storageBarFont(base, 1.0, QFont::Normal)).height() + 2 +
         QFontMetricsF(storageBarFont(base, 0.88, QFont::Normal)).height() + 2 +
         QFontMetricsF(storageBarFont(base, 0.75, QFont::DemiBold)).height() + 6;
}

// A row of n columns needs n minimum widths and n - 1 gaps, so adding one gap to the width lets a
// plain division count them. With a minimum of 150 and a gap of 10, for example, a width of 470
// gives 480 / 160 = 3. The cast rounds down, and a widget too narrow for one column still gets
// one.
int StorageAccountingBarCanvas::legendColumns(double width) const {
  return std::max(1, static_cast<int>((width + legendSpacing) / (legendColumnMinimum + legendSpacing)));
}

int StorageAccountingBarCanvas::heightForWidth(int width) const {
  // Rounds four cells up to whole rows: 3 columns give (4 + 3 - 1) / 3 = 2 rows, 4 columns give 7
  // / 4 = 1.
  const int rows = (4 + legendColumns(width) - 1) / legendColumns(width);
  // The bar, a gap of 10, then the rows with 10 between them, rounded up so that no fraction of
  // the last row is lost.
  return static_cast<int>(std::ceil(barHeight + 10 + rows * legendEntryHeight() + (rows - 1) * 10));
}

QSize StorageAccountingBarCanvas::sizeHint() const { return {700, heightForWidth(700)}; }

// Yields one rectangle for each band, empty ones included, because callers use the same index for
// both lists. An empty band takes up no gap: widths 300, 0 and 200 start at 0, 301 and 301.
std::vector<QRectF> StorageAccountingBarCanvas::segmentRects() const {
  std::vector<QRectF> rects;
  double x = 0;
  for (const StorageBand& band : StorageAccountingBarModel::bands(result_)) {
    const double width = StorageAccountingBarModel::segmentWidth(band, result_, this->width());
    rects.emplace_back(x, 0, width, barHeight);
    x += width + (width > 0 ? 1 : 0);  // 1 point apart; the overflow is clipped
  }
  return rects;
}

// Fills four cells row by row; with 3 columns, index 3 lands in row 1, column 0. Callers index
// this list by band, so there must be no more than four bands.
std::vector<QRectF> StorageAccountingBarCanvas::legendRects() const {
  const int columns = legendColumns(width());
  // What the gaps leave is shared equally, so the columns reach the right edge.
  const double columnWidth = (width() - legendSpacing * (columns - 1)) / columns;
  const double entryHeight = legendEntryHeight();
  std::vector<QRectF> rects;
  for (int index = 0; index < 4; ++index) {
    const int row = index / columns;
    const int column = index % columns;
    rects.emplace_back(column * (columnWidth + legendSpacing), barHeight + 10 + row * (entryHeight + 10), columnWidth,
                       entryHeight);
  }
  return rects;
}

void StorageAccountingBarCanvas::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPalette& colors = palette();
  // Asked once per paint, so the bar and the legend use the same palette.
  const bool colorBlind = colorBlind_();
  const auto bands = StorageAccountingBarModel::bands(result_);
  const std::set<std::string> highlighted = StorageAccountingBarModel::highlightedBandIDs(selectedBandID_);
  const QColor separator = colors.color(QPalette::Mid);

  QPainterPath bar;
  bar.addRoundedRect(QRectF(0.5, 0.5, width() - 1.0, barHeight - 1), 7, 7);
  painter.save();
  // The clip rounds the outer ends of the segments and cuts off what the gaps push past the right
  // edge.
  painter.setClipPath(bar);
  const std::vector<QRectF> segments = segmentRects();
  for (std::size_t index = 0; index < bands.size(); ++index) {
    if (segments[index].width() <= 0) {
      continue;
    }
    const QColor color = StorageAccountingBar::bandColor(bands[index], colorBlind, colors);
    painter.fillRect(segments[index], storageBandOpacity(color, bands[index].id == "free" ? 0.36 : 0.88));
    if (highlighted.contains(bands[index].id)) {
      painter.setPen(QPen(colors.color(QPalette::WindowText), 3));
      painter.setBrush(Qt::NoBrush);
      // Set in by half the 3-point pen, the highlight frame stays inside its segment.
      painter.drawRoundedRect(segments[index].adjusted(1.5, 1.5, -1.5, -1.5), 5, 5);
    }
  }
  // Lifts the clip before the outline is drawn, so its stroke keeps its full width.
  painter.restore();
  painter.setPen(QPen(storageBarAlpha(separator, 0.7), 1));
  painter.setBrush(Qt::NoBrush);
  painter.drawPath(bar);

  const QFont callout = storageBarFont(font(), 1.0, QFont::Normal);
  const QFont caption = storageBarFont(font(), 0.88, QFont::Normal);
  QFont certaintyFont = storageBarFont(font(), 0.75, QFont::DemiBold);
  certaintyFont.setLetterSpacing(QFont::AbsoluteSpacing, 0.6);
  const std::vector<QRectF> legend = legendRects();
  for (std::size_t index = 0; index < bands.size(); ++index) {
    const StorageBand& band = bands[index];
    const QRectF cell = legend[index];
    if (highlighted.contains(band.id)) {
      QPainterPath tint;
      tint.addRoundedRect(cell, 6, 6);
      painter.fillPath(tint, storageBarAlpha(colors.color(QPalette::Highlight), 0.14));
    }
    const QRectF inner = cell.adjusted(6, 6, -6, -6);
    const QColor color = StorageAccountingBar::bandColor(band, colorBlind, colors);
    // A full-strength rule marks a measured band; any other certainty gets a paler one.
    painter.fillRect(QRectF(inner.left(), inner.top(), inner.width(), 2),
                     storageBandOpacity(color, band.certainty == StorageBandCertainty::measured ? 1.0 : 0.55));
    double top = inner.top() + 2 + 3 + 2;
    // Each call draws one line at `top` and then moves `top` down by the line's height plus 2, so
    // the order of the calls is the order on screen. Text too wide for the cell ends in an
    // ellipsis.
    const auto line = [&](const QFont& lineFont, const QColor& lineColor, const QString& text) {
      const QFontMetricsF metrics(lineFont);
      painter.setFont(lineFont);
      painter.setPen(lineColor);
      painter.drawText(QRectF(inner.left(), top, inner.width(), metrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(text, Qt::ElideRight, inner.width()));
      top += metrics.height() + 2;
    };
    line(callout, colors.color(QPalette::WindowText), QString::fromStdString(formatFileByteCount(band.bytes)));
    line(caption, storageBarAlpha(colors.color(QPalette::WindowText), 0.62), QString::fromStdString(band.label));
    line(certaintyFont, storageBarAlpha(colors.color(QPalette::WindowText), 0.45),
         storageBarText(storageBandCertaintyLabel(band.certainty)).toUpper());
  }
}

// Describes either form of a band: a legend cell gets only a label, a segment also its size and a
// hint that depends on whether it is highlighted. `index` must be below the number of bands.
StorageAccountingBarCanvas::BandAccessibility StorageAccountingBarCanvas::bandAccessibility(std::size_t index,
                                                                                            bool segment) const {
  // Copied out, so the band does not depend on the list that bands() returned.
  const StorageBand band = StorageAccountingBarModel::bands(result_)[index];
  if (!segment) {
    return {StorageAccountingBarModel::legendAccessibilityLabel(band), {}, {}};
  }
  const bool highlighted = StorageAccountingBarModel::highlightedBandIDs(selectedBandID_).contains(band.id);
  return {StorageAccountingBarModel::segmentAccessibilityLabel(band), formatFileByteCount(band.bytes),
          StorageAccountingBarModel::segmentAccessibilityHint(highlighted)};
}

// Uses the same callback as a mouse click, so the selection changes in the same way. `index` must
// be below the number of bands.
void StorageAccountingBarCanvas::pressBand(std::size_t index) { clicked_(StorageAccountingBarModel::bands(result_)[index].id); }

void StorageAccountingBarCanvas::mouseReleaseEvent(QMouseEvent* event) {
  const auto bands = StorageAccountingBarModel::bands(result_);
  const std::vector<QRectF> segments = segmentRects();
  const std::vector<QRectF> legend = legendRects();
  for (std::size_t index = 0; index < bands.size(); ++index) {
    // An empty band has no segment to hit but can still be chosen by its legend cell. A click in a
    // gap matches no band and changes nothing.
    const bool onSegment = segments[index].width() > 0 && segments[index].contains(event->position());
    if (onSegment || legend[index].contains(event->position())) {
      clicked_(bands[index].id);
      // Stops at the first match, so one click reports at most one band.
      return;
    }
  }
}

}  // namespace quorrel
