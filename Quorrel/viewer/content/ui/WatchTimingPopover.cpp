/*
 * Shows a timing presentation in a popup and builds its content anew for each one. The constructor
 * and `setPresentation` both store a copy and call `rebuild`, which empties the column, fills it
 * from top to bottom and fits the popup to the result. No child widget is kept between rebuilds,
 * so pointers to them must not be held across one.
 */
#include "Quorrel/viewer/content/ui/WatchTimingPopover.h"

#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QString watchTimingText(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Text at 90% of the default size, so 10 points become 9. With `digits` only the font families are
// exchanged, which keeps that size while the figures take equal widths.
QLabel* watchTimingLabel(std::string_view text, QWidget* parent, bool digits = false, bool secondary = false) {
  auto* label = new QLabel(watchTimingText(text), parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * 0.9);
  if (digits) {
    font.setFamilies(QFontDatabase::systemFont(QFontDatabase::FixedFont).families());
  }
  label->setFont(font);
  if (secondary) {
    label->setForegroundRole(QPalette::PlaceholderText);
  }
  return label;
}

QFrame* watchTimingDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  return line;
}

// Deleting a layout does not delete the widgets it arranges, as they belong to the parent widget.
// Nested layouts are therefore emptied first and then deleted as items themselves; a stretch has
// neither widget nor layout and only its item goes. Widgets are deleted at once, so this must not
// run from one of their own event handlers.
void clearWatchTimingLayout(QLayout* layout) {
  while (QLayoutItem* item = layout->takeAt(0)) {
    if (QWidget* widget = item->widget()) {
      delete widget;
    } else if (QLayout* inner = item->layout()) {
      clearWatchTimingLayout(inner);
    }
    delete item;
  }
}

}  // namespace

WatchTimingPopover::WatchTimingPopover(const WatchTimingPresentation& presentation, QWidget* parent)
    : QFrame(parent, Qt::Popup), presentation_(presentation) {
  setObjectName(QStringLiteral("viewer.watch-timing.popover"));
  setFrameShape(QFrame::StyledPanel);
  setFixedWidth(fixedWidth);
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(16, 16, 16, 16);
  column_->setSpacing(12);
  rebuild();
}

void WatchTimingPopover::setPresentation(const WatchTimingPresentation& presentation) {
  presentation_ = presentation;
  rebuild();
}

void WatchTimingPopover::rebuild() {
  // The column itself stays: a widget accepts no second layout while it has one.
  clearWatchTimingLayout(column_);
  auto* header = new QHBoxLayout;
  auto* symbol = new QLabel(this);
  symbol->setPixmap(SymbolIcons::icon("stopwatch").pixmap(16, 16));
  header->addWidget(symbol);
  auto* title = new QLabel(watchTimingText(WatchTimingPresentation::title), this);
  QFont headline = title->font();
  headline.setWeight(QFont::DemiBold);
  title->setFont(headline);
  header->addWidget(title);
  header->addStretch(1);
  auto* count = watchTimingLabel(presentation_.sampleCount, this, true, true);
  count->setObjectName(QStringLiteral("viewer.watch-timing.count"));
  header->addWidget(count);
  column_->addLayout(header);

  auto* grid = new QGridLayout;
  grid->setHorizontalSpacing(16);
  grid->setVerticalSpacing(5);
  for (std::size_t row = 0; row < presentation_.grid.size(); ++row) {
    const auto& [label, value] = presentation_.grid[row];
    // The last row's value is set in the ordinary font, the others in the fixed one. With four
    // rows, rows 0 to 2 get fixed digits and row 3 does not, since 3 + 1 == 4.
    const bool isLast = row + 1 == presentation_.grid.size();
    grid->addWidget(watchTimingLabel(label, this), static_cast<int>(row), 0);
    grid->addWidget(watchTimingLabel(value, this, !isLast), static_cast<int>(row), 1);
  }
  // Column 2 holds nothing and takes the spare width, which keeps labels and values together at
  // the left.
  grid->setColumnStretch(2, 1);
  column_->addLayout(grid);

  if (presentation_.pendingSamplesNote) {
    auto* note = watchTimingLabel(*presentation_.pendingSamplesNote, this, false, true);
    // The fixed width less the two 16 point margins leaves at most 308 points for a line.
    note->setWordWrap(true);
    column_->addWidget(note);
  }
  column_->addWidget(watchTimingDivider(this));
  auto* recent = new QLabel(watchTimingText(WatchTimingPresentation::samplesTitle), this);
  QFont subheadline = recent->font();
  subheadline.setWeight(QFont::Medium);
  recent->setFont(subheadline);
  column_->addWidget(recent);

  if (presentation_.samples.empty()) {
    column_->addWidget(watchTimingLabel(WatchTimingPresentation::noSamples, this, false, true));
  } else {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("viewer.watch-timing.samples"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(scroll);
    auto* list = new QVBoxLayout(rows);
    list->setContentsMargins(0, 0, 0, 0);
    list->setSpacing(0);
    for (std::size_t index = 0; index < presentation_.samples.size(); ++index) {
      auto* row = new QHBoxLayout;
      row->setContentsMargins(0, 4, 0, 4);
      row->addWidget(watchTimingLabel(presentation_.samples[index].first, rows, false, true));
      row->addStretch(1);
      row->addWidget(watchTimingLabel(presentation_.samples[index].second, rows, true));
      list->addLayout(row);
      // Dividers stand between rows only: three samples get two, and a single one gets none.
      if (index + 1 < presentation_.samples.size()) {
        list->addWidget(watchTimingDivider(rows));
      }
    }
    scroll->setWidget(rows);
    scroll->setMaximumHeight(samplesMaximumHeight);
    // Read after the rows are in place, since the hint depends on them. Rows needing 130 points
    // give a list at least 130 high; rows needing 400 stop at 240 and scroll.
    scroll->setMinimumHeight(std::min(samplesMaximumHeight, rows->sizeHint().height()));
    column_->addWidget(scroll);
  }
  // The popup would not shrink by itself when a rebuild leaves less to show. The width stays as
  // fixed in the constructor.
  adjustSize();
}

}  // namespace quorrel
