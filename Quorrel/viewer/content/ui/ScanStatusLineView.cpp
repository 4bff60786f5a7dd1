/*
 * Shows the scan's state, coverage, redraw timing, memory and changed files in one row that
 * scrolls when too long. build makes the fixed widgets once; refresh then asks ScanStatusLine for
 * a fresh content_ and the show methods copy it into them, so the wording is decided there and
 * only visibility, colour and width here. While a redraw is in progress a timer calls refresh
 * again on each tick. The memory button and the coverage popover are the exceptions to the fixed
 * widgets: they are made on demand and depend on the handlers, which may be replaced at any time
 * through setHandlers.
 */
#include "Quorrel/viewer/content/ui/ScanStatusLineView.h"

#include <QDateTime>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/ScanCoverageView.h"
#include "Quorrel/diagnostics/ui/MemoryTimelineStatusButton.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/ActivitySpinner.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"

namespace quorrel {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString statusLineText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Groups digits by the default locale: 1234567 reads 1,234,567 in US English.
// ScanStatusLine::content receives this as its number formatter.
std::string statusGroupedCount(std::int64_t count) {
  return QLocale().toString(static_cast<qlonglong>(count)).toStdString();
}

// The widget's text at `opacity` of the text colour of `base`: the line's own palette for a colour
// set again and again, as the widget's would fade further with each call.
void useSecondaryColor(QWidget* widget, const QPalette& base, float opacity = 0.55F) {
  // Starts from the widget's own palette to keep its other roles. Both text roles are set, as
  // labels draw with WindowText and tool buttons with ButtonText.
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, ViewerWindowColors::foreground(base, opacity));
  palette.setColor(QPalette::ButtonText, ViewerWindowColors::foreground(base, opacity));
  widget->setPalette(palette);
}

// For a colour set once, at build time: it takes the widget's present palette as the base, so a
// second call would start from the faded colour.
void useSecondaryColor(QWidget* widget) { useSecondaryColor(widget, widget->palette()); }

QFrame* statusDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::VLine);
  line->setFrameShadow(QFrame::Plain);
  line->setForegroundRole(QPalette::Mid);
  line->setFixedSize(1, 14);
  return line;
}

// One point smaller, but never below 7: a 9 point base gives 8, a 7.5 point base gives 7. A font
// sized in pixels reports -1 points and so also gives 7.
QFont statusCaptionFont(const QFont& base) {
  QFont caption = base;
  caption.setPointSizeF(std::max(7.0, base.pointSizeF() - 1));
  return caption;
}

// A row of its own for a slot's pieces, `spacing` apart.
QWidget* statusSlot(QWidget* parent, int spacing, QHBoxLayout** row) {
  // The layout belongs to the slot; `row` only lends it to the caller for adding pieces.
  auto* slot = new QWidget(parent);
  *row = new QHBoxLayout(slot);
  (*row)->setContentsMargins(0, 0, 0, 0);
  (*row)->setSpacing(spacing);
  return slot;
}

}  // namespace

// build has to run before refresh, which writes to the widgets without checking them for null. The
// timer gets its interval here but is started only by refresh.
ScanStatusLineView::ScanStatusLineView(std::shared_ptr<ViewerViewModel> model, const VisualizationRedrawTiming* redraws,
                                       std::shared_ptr<UserDefaults> settings, const Clock& clock, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), redraws_(redraws), settings_(std::move(settings)), clock_(clock) {
  setObjectName(QStringLiteral("viewer.status-line"));
  build();
  redrawTicks_.setInterval(static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(ScanStatusLine::redrawTick).count()));
  connect(&redrawTicks_, &QTimer::timeout, this, [this] { refresh(); });
  refresh();
}

void ScanStatusLineView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  scroller_ = new QScrollArea(this);
  scroller_->setFrameShape(QFrame::NoFrame);
  // With both bars off, a row that is too long can be scrolled but shows no bar.
  scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The row widget follows the viewport's width but never goes below its own minimum, which
  // refresh sets to the full width of the row.
  scroller_->setWidgetResizable(true);
  scroller_->viewport()->setAutoFillBackground(false);
  outer->addWidget(scroller_);

  auto* line = new QWidget(scroller_);
  line->setAutoFillBackground(false);
  auto* row = new QHBoxLayout(line);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);

  spinner_ = new ActivitySpinner(12, line);
  useSecondaryColor(spinner_);
  row->addWidget(spinner_);
  stopMark_ = new QLabel(line);
  // The size is in logical pixels and the ratio sharpens it: at a ratio of 2 the pixmap holds 28
  // by 28 pixels.
  stopMark_->setPixmap(SymbolIcons::tinted("stop.circle", ViewerWindowColors::secondaryForeground(palette()))
                           .pixmap(QSize(14, 14), devicePixelRatioF()));
  row->addWidget(stopMark_);
  stateText_ = new ElidedLabel(Qt::ElideMiddle, line);
  stateText_->setObjectName(QStringLiteral("viewer.status.scan-state"));
  stateText_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  useSecondaryColor(stateText_);
  row->addWidget(stateText_);
  unreadable_ = new QLabel(line);
  unreadable_->setObjectName(QStringLiteral("viewer.status.unreadable"));
  useSecondaryColor(unreadable_);
  row->addWidget(unreadable_);

  coverage_ = new QToolButton(line);
  coverage_->setObjectName(QStringLiteral("viewer.status.coverage"));
  coverage_->setText(QStringLiteral("Coverage"));
  coverage_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  coverage_->setIconSize(QSize(12, 12));
  coverage_->setToolTip(statusLineText(ScanStatusLine::coverageHelp));
  coverage_->setAccessibleName(statusLineText(ScanStatusLine::coverageAccessibilityLabel));
  coverage_->setAccessibleDescription(statusLineText(ScanStatusLine::coverageHelp));
  connect(coverage_, &QToolButton::clicked, this, [this] { toggleCoveragePopover(); });
  row->addWidget(coverage_);

  QHBoxLayout* redrawRow = nullptr;
  redraw_ = statusSlot(line, 5, &redrawRow);
  redraw_->setObjectName(QStringLiteral("viewer.status.redraw"));
  redrawRow->addWidget(statusDivider(redraw_));
  redrawSpinner_ = new ActivitySpinner(10, redraw_);
  redrawRow->addWidget(redrawSpinner_);
  redrawText_ = new QLabel(redraw_);
  redrawText_->setFont(statusCaptionFont(font()));
  useSecondaryColor(redrawText_);
  // Text of up to 190 pixels leaves the label's minimum as it is, so a figure that changes with
  // each tick does not push the pieces after it about.
  redrawText_->setMinimumWidth(190);
  redrawText_->setMaximumWidth(330);
  redrawRow->addWidget(redrawText_);
  row->addWidget(redraw_);

  QHBoxLayout* watchRow = nullptr;
  watchTimingSlot_ = statusSlot(line, 5, &watchRow);
  watchTimingSlot_->setObjectName(QStringLiteral("viewer.status.watch-timing"));
  watchTimingSlot_->setMaximumWidth(210);
  row->addWidget(watchTimingSlot_);

  QHBoxLayout* memoryRow = nullptr;
  memorySlot_ = statusSlot(line, 5, &memoryRow);
  memorySlot_->setObjectName(QStringLiteral("viewer.status.memory"));
  memorySlot_->setMaximumWidth(224);
  memoryRow->addWidget(statusDivider(memorySlot_));
  memoryRow->addStretch();
  row->addWidget(memorySlot_);

  // Takes up the spare width, so the changed files button sits at the trailing edge.
  row->addStretch(1);
  filesChanged_ = new QToolButton(line);
  filesChanged_->setObjectName(QStringLiteral("viewer.status.files-changed"));
  filesChanged_->setAutoRaise(true);
  useSecondaryColor(filesChanged_);
  // The handler is looked up at each click, so a later setHandlers needs no new connection; with
  // none set, a click does nothing.
  connect(filesChanged_, &QToolButton::clicked, this, [this] {
    if (handlers_.onShowChangeLog) {
      handlers_.onShowChangeLog();
    }
  });
  row->addWidget(filesChanged_);
  // Comes after the row's layout is in place: a scroll area does not show a widget whose layout is
  // added later.
  scroller_->setWidget(line);
}

// The memory button was built on the timeline of the old handlers, so it is thrown away and
// refresh makes another if one is still called for. The pointer must be cleared, as showMemorySlot
// takes a non-null one for a live button.
void ScanStatusLineView::setHandlers(ScanStatusLineHandlers handlers) {
  handlers_ = std::move(handlers);
  delete memoryButton_;
  memoryButton_ = nullptr;
  refresh();
}

void ScanStatusLineView::refresh() {
  // A handler that is not set and one that returns null both count as having no timeline.
  const bool hasTimeline = handlers_.memoryTimeline && handlers_.memoryTimeline() != nullptr;
  content_ = ScanStatusLine::content(ScanStatusLine::inputsOf(*model_, redraws_, *settings_, hasTimeline),
                                     clock_.now(), &statusGroupedCount);
  showState(content_.state);
  showCoverage();
  redraw_->setVisible(content_.redraw.has_value());
  if (content_.redraw) {
    redrawSpinner_->setVisible(content_.redraw->inProgress);
    redrawText_->setText(statusLineText(content_.redraw->text.text));
    redrawText_->setToolTip(statusLineText(content_.redraw->text.help));
  }
  const bool ticking = content_.redraw && content_.redraw->inProgress;
  // The timer is touched only when its state has to change. Calling start() on a running timer
  // begins its interval anew, so refreshes arriving faster than the tick would keep putting the
  // tick off.
  if (ticking != redrawTicks_.isActive()) {
    ticking ? redrawTicks_.start() : redrawTicks_.stop();
  }
  // A visible slot with nothing in it would still cost the row its 12 pixels of spacing.
  watchTimingSlot_->setVisible(content_.showsWatchTimingSlot && watchTimingSlot_->layout()->count() > 0);
  showMemorySlot();
  showFilesChanged();
  // Wide enough for the whole row when it fits; otherwise the row scrolls.
  scroller_->widget()->setMinimumWidth(scroller_->widget()->sizeHint().width());
}

// At most one of the two marks is visible; for a mark that is neither, both are hidden and the
// text stands alone.
void ScanStatusLineView::showState(const ScanStatusLine::StateSlot& state) {
  spinner_->setVisible(state.mark == ScanStatusLine::Mark::spinner);
  stopMark_->setVisible(state.mark == ScanStatusLine::Mark::stopSymbol);
  stateText_->setWholeText(statusLineText(state.primary.text));
  stateText_->setToolTip(statusLineText(state.primary.help));
  // Reserves room for the whole text up to a limit: text 300 pixels wide asks for 302, text 800
  // wide asks for 520 and may be elided in the middle. It measures wholeText(), not the shortened
  // text on display.
  stateText_->setMinimumWidth(std::min(stateText_->fontMetrics().horizontalAdvance(stateText_->wholeText()) + 2, 520));
  unreadable_->setVisible(state.unreadable.has_value());
  if (state.unreadable) {
    unreadable_->setText(statusLineText(state.unreadable->text));
    unreadable_->setToolTip(statusLineText(state.unreadable->help));
  }
}

void ScanStatusLineView::showCoverage() {
  coverage_->setVisible(content_.coverage.has_value());
  if (!content_.coverage) {
    // The popover is anchored to the button that has just been hidden, so it goes too.
    if (coveragePopover_) {
      coveragePopover_->close();
    }
    return;
  }
  const bool dark = ViewerWindowColors::isDark(palette());
  // Taken from the line's palette, not the button's, which may still hold an earlier tint: after
  // red, a plain state returns to the normal text colour. Tints other than orange and red keep
  // this colour.
  QColor tint = palette().color(QPalette::ButtonText);
  if (content_.coverage->tint == ScanStatusLine::Tint::orange) {
    tint = ViewerWindowColors::orange(dark);
  } else if (content_.coverage->tint == ScanStatusLine::Tint::red) {
    tint = ViewerWindowColors::red(dark);
  }
  coverage_->setIcon(SymbolIcons::tinted(content_.coverage->symbol, tint));
  QPalette buttonPalette = palette();
  buttonPalette.setColor(QPalette::ButtonText, tint);
  coverage_->setPalette(buttonPalette);
}

// The slot and its button have separate flags, so the slot may stay visible without a button.
void ScanStatusLineView::showMemorySlot() {
  memorySlot_->setVisible(content_.showsMemorySlot);
  if (!content_.showsMemoryButton) {
    delete memoryButton_;
    memoryButton_ = nullptr;
    return;
  }
  if (memoryButton_ == nullptr) {
    // The timeline is dereferenced here, so showsMemoryButton may be true only when the handler
    // returns one; refresh passes that fact in as hasTimeline.
    memoryButton_ = new MemoryTimelineStatusButton(*handlers_.memoryTimeline(), [this] {
      if (handlers_.showMemoryTimeline) {
        handlers_.showMemoryTimeline();
      }
    }, memorySlot_);
    // Position 1 lies between the divider at 0 and the stretch, which moves to 2 and keeps both at
    // the leading side.
    static_cast<QHBoxLayout*>(memorySlot_->layout())->insertWidget(1, memoryButton_);
  }
}

// With no count the button is hidden and keeps its old texts, which are written again before it
// next shows.
void ScanStatusLineView::showFilesChanged() {
  filesChanged_->setVisible(content_.filesChanged.has_value());
  if (!content_.filesChanged) {
    return;
  }
  const ScanStatusLine::FilesChanged& files = *content_.filesChanged;
  filesChanged_->setText(statusLineText(files.text));
  filesChanged_->setToolTip(statusLineText(files.help));
  filesChanged_->setAccessibleName(statusLineText(files.accessibilityLabel));
  filesChanged_->setAccessibleDescription(statusLineText(files.help));
  filesChanged_->setEnabled(files.pressable);
  // The tertiary style of the label that cannot be pressed.
  useSecondaryColor(filesChanged_, palette(), files.pressable ? 0.55F : 0.3F);
}

// A second call closes the open popover. The popover deletes itself on closing, so this test
// relies on coveragePopover_ reading as null from then on.
void ScanStatusLineView::toggleCoveragePopover() {
  if (coveragePopover_) {
    coveragePopover_->close();
    return;
  }
  const auto presentation = model_->scanCoveragePresentation();
  // Without a presentation there is nothing to show, and the click has no effect.
  if (!presentation) {
    return;
  }
  ScanCoverageView::Arguments arguments;
  if (handlers_.unreadableItemsActions) {
    arguments.unreadableItemsActions = handlers_.unreadableItemsActions();
  }
  arguments.displayMode = ScanCoverageView::DisplayMode::compactPopover;
  arguments.completenessStatus = model_->secondaryCompletenessStatus(SecondaryCompletenessSurface::coverage);
  if (*model_->isSnapshotTier) {
    ScanCoverageView::SnapshotDetail detail;
    if (const auto& completed = *model_->lastScanCompletedAt) {
      const auto milliseconds =
          std::chrono::duration_cast<std::chrono::milliseconds>(completed->time_since_epoch()).count();
      // Local time of day on a 24-hour clock, such as 09:05:07, without the date.
      detail.updatedAtText =
          QDateTime::fromMSecsSinceEpoch(milliseconds).toString(QStringLiteral("HH:mm:ss")).toStdString();
    }
    detail.degradationReason = *model_->degradationReason;
    // The detail is attached only if it says something; a snapshot with neither a time nor a
    // reason goes without one.
    if (detail.updatedAtText || detail.degradationReason) {
      arguments.snapshotDetail = std::move(detail);
    }
  }
  // As a Qt::Popup it also closes on a press outside it, and as a child of the line it is deleted
  // with the line if still open.
  auto* popover = new QFrame(this, Qt::Popup);
  popover->setObjectName(QStringLiteral("viewer.status.coverage-popover"));
  popover->setAttribute(Qt::WA_DeleteOnClose);
  popover->setFrameShape(QFrame::StyledPanel);
  popover->setAutoFillBackground(true);
  auto* column = new QVBoxLayout(popover);
  column->setContentsMargins(0, 0, 0, 0);
  // Built from the presentation at the time of the click; refresh may close the popover but does
  // not rebuild it.
  column->addWidget(new ScanCoverageView(*presentation, std::move(arguments), popover));
  coveragePopover_ = popover;
  // Above the button: the status line runs along the window's bottom edge.
  showPopover(*popover, *coverage_, PopoverPlacement::Side::above);
}

}  // namespace quorrel
