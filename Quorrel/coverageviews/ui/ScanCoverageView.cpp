/*
 * Builds the scan coverage panel once, in the constructor, from a view state derived from the
 * presentation. makeContent stacks the header and facts, then adds the boundary, unreadable and
 * remediation sections when the state has something for them. The popover mode wraps that stack in
 * a scroll area, while the inspector mode shows it at full height. After construction, the
 * boundary section alone changes: its rows are created on the first expansion and then shown or
 * hidden. A click on the unreadable section's button passes a snapshot of the state to the
 * caller's action.
 */
#include "Quorrel/coverageviews/ui/ScanCoverageView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// A panel on a rounded rectangle of one colour; its content is laid out by the caller.
class CoverageRoundedPanel final : public QWidget {
 public:
  // The fill is a function of the palette, not a colour, so a panel can follow a theme change.
  // Panels in a severity colour pass a lambda that ignores the palette.
  CoverageRoundedPanel(std::function<QColor(const QPalette&)> fill, double radius, QWidget* parent)
      : QWidget(parent), fill_(std::move(fill)), radius_(radius) {}

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Evaluated on each paint with the current palette, so nothing has to be refreshed when it
    // changes.
    painter.setBrush(fill_(palette()));
    painter.drawRoundedRect(QRectF(rect()), radius_, radius_);
  }

 private:
  std::function<QColor(const QPalette&)> fill_;
  double radius_;
};

// The severity badge: the symbol on a circle of its colour at 12 %.
class CoverageSeverityBadge final : public QWidget {
 public:
  CoverageSeverityBadge(ScanCoverageSeverity severity, std::string symbol, QWidget* parent)
      : QWidget(parent), color_(coverageSeverityColor(severity)), symbol_(std::move(symbol)) {
    // The colour was taken from the severity in the initialiser and the size is fixed, so a badge
    // shows one severity for its whole life.
    setFixedSize(30, 30);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(withCompletenessOpacity(color_, 0.12));
    painter.drawEllipse(QRectF(rect()));
    // An inset of 6 on each side leaves the symbol an 18 by 18 square inside the 30 by 30 circle.
    SymbolIcons::tinted(symbol_, color_).paint(&painter, rect().adjusted(6, 6, -6, -6));
  }

 private:
  QColor color_;
  std::string symbol_;
};

QLabel* coverageLabel(const QString& text, QWidget* parent, double scale = 1.0, QFont::Weight weight = QFont::Normal,
                      std::optional<QColor> color = std::nullopt) {
  auto* label = new QLabel(text, parent);
  // Plain text stops QLabel from detecting rich text, so a path or title that contains angle
  // brackets is shown literally.
  label->setTextFormat(Qt::PlainText);
  // Wrapping is the default here; callers that need a single line, such as the severity capsule,
  // turn it off again.
  label->setWordWrap(true);
  // The scale applies to the parent's font: with a 10 point parent, 0.85 gives 8.5 points.
  label->setFont(completenessFont(*parent, scale, weight));
  QPalette palette = label->palette();
  // Without an explicit colour the label's own text colour is written back, so the text looks as
  // it would by default.
  palette.setColor(QPalette::WindowText, color.value_or(palette.color(QPalette::WindowText)));
  label->setPalette(palette);
  return label;
}

QLabel* coverageSecondaryLabel(const QString& text, QWidget* parent, double scale = 0.85) {
  // The colour is computed from the parent's palette when the label is built and then stored in
  // the label.
  return coverageLabel(text, parent, scale, QFont::Normal, completenessSecondaryTextColor(parent->palette()));
}

// A symbol drawn `glyph` square, top-centred in a `frame` that may be taller so it sits on the
// first line of the text beside it.
QLabel* coverageSymbol(std::string_view symbol, const QColor& color, QSize frame, QWidget* parent, int glyph = 14) {
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, color).pixmap(QSize(glyph, glyph), parent->devicePixelRatioF()));
  label->setFixedSize(frame);
  // With the 14 by 18 frame used for facts, the 14 high glyph sits at the top and leaves 4 below
  // it.
  label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  return label;
}

// A hairline in the text colour at a tenth of its strength.
class CoverageDivider final : public QWidget {
 public:
  explicit CoverageDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), withCompletenessOpacity(palette().color(QPalette::WindowText), 0.1));
  }
};

QWidget* coverageDivider(QWidget* parent) {
  return new CoverageDivider(parent);
}

QColor coverageListFill(const QPalette& palette) {
  // A faint share of the text colour darkens a light theme and lightens a dark one, so one value
  // serves both.
  return withCompletenessOpacity(palette.color(QPalette::WindowText), 0.055);
}

// The disclosure label's picture: the style's own disclosure arrow, then the boundary symbol.
QIcon boundaryToggleIcon(const QWidget& toggle, bool expanded) {
  constexpr int side = 16;
  const double ratio = toggle.devicePixelRatioF();
  // The logical size is 36 by 16: two squares of 16 and a gap of 4, equal to the icon size set on
  // the toggle. At a pixel ratio of 2 the pixmap holds 72 by 32 pixels.
  QPixmap picture(QSize(2 * side + 4, side) * ratio);
  // With the ratio set on the pixmap, the painting below can use logical coordinates.
  picture.setDevicePixelRatio(ratio);
  picture.fill(Qt::transparent);
  QPainter painter(&picture);
  QStyleOption option;
  option.initFrom(&toggle);
  // initFrom sets the option's rectangle to the whole toggle; this narrows it to the left square,
  // where the arrow belongs.
  option.rect = QRect(0, 0, side, side);
  toggle.style()->drawPrimitive(expanded ? QStyle::PE_IndicatorArrowDown : QStyle::PE_IndicatorArrowRight, &option,
                                &painter, &toggle);
  SymbolIcons::tinted("externaldrive.connected.to.line.below", toggle.palette().color(QPalette::ButtonText))
      .paint(&painter, QRect(side + 4, 0, side, side));
  // Painting has to end before the pixmap is copied into the icon, so that the icon holds the
  // finished picture.
  painter.end();
  return QIcon(picture);
}

QString coverageCountWord(std::int64_t count, const char* singular, const char* plural) {
  // Only exactly 1 takes the singular; 0 takes the plural.
  return QString::fromLatin1(count == 1 ? singular : plural);
}

}  // namespace

ScanCoverageView::ScanCoverageView(const ScanCoveragePresentation& presentation, Arguments arguments, QWidget* parent)
    : QWidget(parent), state_(ScanCoverageViewState::make(presentation)), arguments_(std::move(arguments)) {
  setObjectName(QStringLiteral("coverage.view"));
  setAccessibleName(QStringLiteral("Scan coverage details"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  // The content starts as a child of this view; setWidget or addWidget below then moves it to its
  // final place.
  QWidget* content = makeContent();
  if (arguments_.displayMode == DisplayMode::compactPopover) {
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("coverage.scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's width. Together with the disabled horizontal bar, this
    // makes long text wrap and leaves scrolling to the vertical direction.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(content);
    outer->addWidget(scroll);
    setMaximumSize(440, 560);
    // This is the opening size; the popover can still grow to the 440 by 560 maximum.
    resize(380, 480);
  } else {
    outer->addWidget(content);
    // There is no scroll area here, so the surroundings must provide the height the wrapped text
    // needs; only the width is capped.
    setMaximumWidth(720);
  }
}

QString ScanCoverageView::grouped(std::int64_t count) const {
  // Grouping follows the locale in the arguments: 184320 becomes "184,320" in US English.
  return arguments_.locale.toString(static_cast<qlonglong>(count));
}

QWidget* ScanCoverageView::makeContent() {
  auto* content = new QWidget(this);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(16, 16, 16, 16);
  column->setSpacing(16);
  column->addWidget(makeHeader(content));
  column->addWidget(makeFacts(content));
  // The observed count decides, not the number of retained paths, so the section also appears when
  // a scan kept the count alone.
  if (state_.filesystemBoundaryObservedCount >= 1) {
    column->addWidget(makeBoundaries(content));
  }
  if (state_.unreadableObservedCount >= 1) {
    column->addWidget(makeUnreadable(content));
  }
  if (!state_.remediation.empty()) {
    column->addWidget(makeRemediation(content));
  }
  // Takes up spare height, so that short content stays at the top instead of spreading out.
  column->addStretch(1);
  return content;
}

QWidget* ScanCoverageView::makeHeader(QWidget* parent) {
  auto* header = new CoverageRoundedPanel(
      [](const QPalette& palette) { return palette.color(QPalette::AlternateBase); }, 10, parent);
  header->setObjectName(QStringLiteral("coverage.summary"));
  header->setAccessibleName(completenessText(state_.summaryAccessibilityLabel));
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(12);
  row->addWidget(new CoverageSeverityBadge(state_.severity, state_.severitySystemImage, header), 0, Qt::AlignTop);

  auto* column = new QVBoxLayout;
  column->setSpacing(7);
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(8);
  titleRow->addWidget(coverageLabel(completenessText(state_.title), header, 1.15, QFont::DemiBold));
  // One severity colour serves both the capsule's text and, at 11 %, its fill.
  const QColor severityColor = coverageSeverityColor(state_.severity);
  auto* capsule = new CoverageRoundedPanel(
      [severityColor](const QPalette&) { return withCompletenessOpacity(severityColor, 0.11); }, 9, header);
  capsule->setObjectName(QStringLiteral("coverage.severity"));
  auto* capsuleRow = new QHBoxLayout(capsule);
  capsuleRow->setContentsMargins(7, 3, 7, 3);
  auto* severityLabel =
      coverageLabel(completenessText(state_.severityLabel), capsule, 0.85, QFont::DemiBold, severityColor);
  // The label sits in a small capsule beside the title, so it must stay on one line.
  severityLabel->setWordWrap(false);
  capsuleRow->addWidget(severityLabel);
  titleRow->addWidget(capsule, 0, Qt::AlignVCenter);
  titleRow->addStretch(1);
  column->addLayout(titleRow);
  if (arguments_.completenessStatus) {
    column->addWidget(new SecondaryCompletenessStatusChip(*arguments_.completenessStatus, header), 0, Qt::AlignLeft);
  }
  column->addWidget(coverageSecondaryLabel(completenessText(state_.summary), header, 0.95));
  if (const auto& detail = arguments_.snapshotDetail) {
    auto* lines = new QWidget(header);
    lines->setObjectName(QStringLiteral("coverage.snapshot-detail"));
    auto* linesColumn = new QVBoxLayout(lines);
    linesColumn->setContentsMargins(0, 0, 0, 0);
    linesColumn->setSpacing(2);
    // Collects the visible lines for the accessible name. With both parts present, a screen reader
    // gets "Snapshot updated today at 09:41", a full stop, and then the degradation reason.
    QStringList spoken;
    if (detail->updatedAtText) {
      spoken << QStringLiteral("Snapshot updated ") + completenessText(*detail->updatedAtText);
      linesColumn->addWidget(coverageSecondaryLabel(spoken.back(), lines));
    }
    if (detail->degradationReason) {
      spoken << completenessText(*detail->degradationReason);
      linesColumn->addWidget(coverageSecondaryLabel(spoken.back(), lines));
    }
    lines->setAccessibleName(spoken.join(QStringLiteral(". ")));
    column->addWidget(lines);
  }
  row->addLayout(column, 1);
  return header;
}

QWidget* ScanCoverageView::makeFacts(QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(coverageLabel(QStringLiteral("Observed facts"), section, 0.95, QFont::DemiBold));
  auto* list = new CoverageRoundedPanel(coverageListFill, 9, section);
  list->setObjectName(QStringLiteral("coverage.facts"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (const ScanCoverageViewState::Fact& fact : state_.facts) {
    // A divider goes in before each row except the first. count() includes dividers, but only zero
    // matters here: three facts give five items.
    if (rows->count() > 0) {
      rows->addWidget(coverageDivider(list));
    }
    auto* row = new QWidget(list);
    row->setObjectName(QStringLiteral("coverage.fact"));
    row->setAccessibleName(completenessText(fact.accessibilityLabel));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(11, 9, 11, 9);
    line->setSpacing(10);
    line->addWidget(coverageSymbol(fact.severitySystemImage, coverageSeverityColor(fact.severity), QSize(14, 18), row),
                    0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(3);
    auto* labelValue = new QHBoxLayout;
    labelValue->setSpacing(8);
    auto* label = coverageSecondaryLabel(completenessText(fact.label), row);
    // The label keeps to one line at its natural width, while the value gets the stretch, wraps
    // and aligns to the right edge.
    label->setWordWrap(false);
    labelValue->addWidget(label, 0, Qt::AlignTop);
    labelValue->addSpacing(6);
    auto* value = coverageLabel(completenessText(fact.value), row, 0.95, QFont::Medium);
    value->setAlignment(Qt::AlignRight | Qt::AlignTop);
    // Lets the user select the value with the mouse and copy it.
    value->setTextInteractionFlags(Qt::TextSelectableByMouse);
    labelValue->addWidget(value, 1);
    text->addLayout(labelValue);
    if (fact.detail) {
      text->addWidget(coverageSecondaryLabel(completenessText(*fact.detail), row));
    }
    line->addLayout(text, 1);
    rows->addWidget(row);
  }
  column->addWidget(list);
  return section;
}

QWidget* ScanCoverageView::makeBoundaries(QWidget* parent) {
  const QColor blue = coverageSeverityColor(ScanCoverageSeverity::informational);
  auto* section =
      new CoverageRoundedPanel([blue](const QPalette&) { return withCompletenessOpacity(blue, 0.07); }, 9, parent);
  section->setObjectName(QStringLiteral("coverage.filesystem-boundaries"));
  section->setAccessibleDescription(QStringLiteral("Expands the bounded list of exact filesystem boundary paths"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(0);
  const std::int64_t count = state_.filesystemBoundaryObservedCount;
  auto* toggle = new QToolButton(section);
  toggle->setObjectName(QStringLiteral("coverage.filesystem-boundaries.toggle"));
  toggle->setCheckable(true);
  toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  toggle->setAutoRaise(true);
  toggle->setIconSize(QSize(36, 16));
  // The icon is drawn from the toggle's own palette and pixel ratio, so it is made after the
  // toggle exists, and again whenever the section opens or closes.
  toggle->setIcon(boundaryToggleIcon(*toggle, false));
  toggle->setFont(completenessFont(*section, 0.95, QFont::DemiBold));
  // The number is the observed count, which can exceed the paths listed below. A count of 1 reads
  // "Review 1 filesystem boundary".
  toggle->setText(QStringLiteral("Review ") + grouped(count) + QStringLiteral(" filesystem ") +
                  coverageCountWord(count, "boundary", "boundaries"));
  boundaryToggle_ = toggle;
  // toggled fires for clicks and for setChecked alike, so both lead to the same method.
  connect(toggle, &QToolButton::toggled, this, [this](bool expanded) { setFilesystemBoundariesExpanded(expanded); });
  column->addWidget(toggle, 0, Qt::AlignLeft);
  // The body starts hidden and without a layout; the missing layout is what later marks the list
  // as not yet built.
  boundaryBody_ = new QWidget(section);
  boundaryBody_->setVisible(false);
  column->addWidget(boundaryBody_);
  return section;
}

void ScanCoverageView::setFilesystemBoundariesExpanded(bool expanded) {
  // Returns when there is no boundary section to open, or when the requested state already holds.
  if (boundaryBody_ == nullptr || expanded == boundariesExpanded_) {
    return;
  }
  // The flag must change before setChecked. When code calls this method, setChecked emits toggled,
  // which calls back in with the same value; the guard above then returns because the flag already
  // matches.
  boundariesExpanded_ = expanded;
  auto* toggle = static_cast<QToolButton*>(boundaryToggle_);
  toggle->setChecked(expanded);
  toggle->setIcon(boundaryToggleIcon(*toggle, expanded));
  // A layout on the body means the list was built earlier, so closing and reopening reuses the
  // rows.
  if (expanded && boundaryBody_->layout() == nullptr) {
    buildBoundaryList();  // up to 500 rows, built only once someone asks for them
  }
  boundaryBody_->setVisible(expanded);
}

void ScanCoverageView::buildBoundaryList() {
  // Expects a body without a layout, since a widget holds one layout at a time; the caller checks
  // this.
  auto* column = new QVBoxLayout(boundaryBody_);
  column->setContentsMargins(0, 10, 0, 0);
  column->setSpacing(10);
  if (!state_.filesystemBoundaryLocations.empty()) {
    auto* list = new CoverageRoundedPanel(coverageListFill, 9, boundaryBody_);
    list->setObjectName(QStringLiteral("coverage.filesystem-boundaries.list"));
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    const QColor blue = coverageSeverityColor(ScanCoverageSeverity::informational);
    const QColor orange = coverageSeverityColor(ScanCoverageSeverity::attention);
    for (const auto& location : state_.filesystemBoundaryLocations) {
      auto* row = new QWidget(list);
      // The spoken name and the visible label both use displayedName, so they present the path in
      // the same form.
      row->setAccessibleName(QStringLiteral("Filesystem boundary ") + completenessText(displayedName(location.path)) +
                             QStringLiteral(". ") + completenessText(location.detail));
      auto* lines = new QVBoxLayout(row);
      lines->setContentsMargins(11, 9, 11, 9);
      lines->setSpacing(5);
      auto* path = coverageLabel(completenessText(displayedName(location.path)), row, 0.85);
      // Swaps in a monospaced family but carries over the size that coverageLabel scaled, as whole
      // points.
      path->setFont(QFont(QStringLiteral("monospace"), path->font().pointSize()));
      path->setTextInteractionFlags(Qt::TextSelectableByMouse);
      lines->addWidget(path);
      // Mounted filesystems are shown in blue, the informational colour; other boundaries in
      // orange, the attention colour.
      lines->addWidget(coverageLabel(completenessText(location.detail), row, 0.8, QFont::Normal,
                                     location.isMountedFilesystem ? blue : orange));
      rows->addWidget(row);
      rows->addWidget(coverageDivider(list));
    }
    column->addWidget(list);
  } else {
    // No retained paths can mean two things: the report exists but holds none, or the scan kept
    // just a number, in which case a new scan is suggested.
    auto* none = coverageSecondaryLabel(
        state_.filesystemBoundaryReportIsAvailable
            ? QStringLiteral("No exact boundary paths were retained in this bounded report.")
            : QStringLiteral("This scan retained only the boundary count. Scan again to collect the exact paths."),
        boundaryBody_);
    none->setObjectName(QStringLiteral("coverage.filesystem-boundaries.none"));
    none->setContentsMargins(0, 8, 0, 8);
    column->addWidget(none);
  }
  // Independent of the branches above: the omitted count is shown below a list as well as below
  // the message that replaces one.
  if (state_.filesystemBoundaryOmittedCount >= 1) {
    auto* omitted = coverageSecondaryLabel(grouped(state_.filesystemBoundaryOmittedCount) +
                                               QStringLiteral(" additional filesystem boundary paths were not retained "
                                                              "in the bounded list."),
                                           boundaryBody_);
    omitted->setObjectName(QStringLiteral("coverage.filesystem-boundaries.omitted"));
    column->addWidget(omitted);
  }
}

QWidget* ScanCoverageView::makeUnreadable(QWidget* parent) {
  const QColor orange = coverageSeverityColor(ScanCoverageSeverity::attention);
  auto* section =
      new CoverageRoundedPanel([orange](const QPalette&) { return withCompletenessOpacity(orange, 0.07); }, 9, parent);
  section->setObjectName(QStringLiteral("coverage.unreadable"));
  section->setAccessibleDescription(QStringLiteral("Opens the dedicated unreadable-items window for this scan"));
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(9);
  const std::int64_t count = state_.unreadableObservedCount;
  auto* titleRow = new QHBoxLayout;
  titleRow->setSpacing(6);
  titleRow->addWidget(
      coverageSymbol("list.bullet.rectangle", palette().color(QPalette::WindowText), QSize(14, 14), section));
  // For a count of 1 the title reads "1 unreadable path observed", otherwise "paths".
  auto* title = coverageLabel(grouped(count) + QStringLiteral(" unreadable ") +
                                  coverageCountWord(count, "path", "paths") + QStringLiteral(" observed"),
                              section, 0.95, QFont::DemiBold);
  title->setObjectName(QStringLiteral("coverage.unreadable.title"));
  titleRow->addWidget(title, 1);
  column->addLayout(titleRow);
  column->addWidget(coverageSecondaryLabel(
      QStringLiteral("Open the full list to select one or more paths, reveal them in the File Manager, or check them "
                     "again with Rescan."),
      section));
  unreadableButton_ = new QPushButton(QStringLiteral("View Unreadable Items\u2026"), section);
  unreadableButton_->setObjectName(QStringLiteral("coverage.unreadable.view"));
  unreadableButton_->setIcon(SymbolIcons::icon("macwindow"));
  unreadableButton_->setToolTip(QStringLiteral("Open this scan's retained unreadable paths in a separate window"));
  // Without an action the button stays visible but disabled.
  unreadableButton_->setEnabled(static_cast<bool>(arguments_.unreadableItemsActions.showAction));
  connect(unreadableButton_, &QPushButton::clicked, this, [this] {
    if (arguments_.unreadableItemsActions.showAction) {
      // The snapshot is made from the view state at the moment of the click, so the window opened
      // by the action works on the same scan as this view.
      arguments_.unreadableItemsActions.showAction(state_.unreadableItemsSnapshot());
    }
  });
  column->addWidget(unreadableButton_, 0, Qt::AlignLeft);
  return section;
}

QWidget* ScanCoverageView::makeRemediation(QWidget* parent) {
  auto* section = new QWidget(parent);
  auto* column = new QVBoxLayout(section);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  column->addWidget(coverageLabel(QStringLiteral("Suggested next steps"), section, 0.95, QFont::DemiBold));
  auto* list = new CoverageRoundedPanel(
      [](const QPalette& palette) { return withCompletenessOpacity(palette.color(QPalette::Highlight), 0.07); }, 9,
      section);
  list->setObjectName(QStringLiteral("coverage.remediation"));
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(12, 12, 12, 12);
  rows->setSpacing(10);
  for (const ScanCoverageViewState::Remediation& step : state_.remediation) {
    auto* row = new QWidget(list);
    // The row carries the step's full accessible text, because the title and detail are separate
    // labels.
    row->setAccessibleName(completenessText(step.accessibilityLabel));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(9);
    line->addWidget(coverageSymbol("arrow.right.circle.fill", palette().color(QPalette::Highlight), QSize(14, 14), row),
                    0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(2);
    text->addWidget(coverageLabel(completenessText(step.title), row, 0.95, QFont::Medium));
    text->addWidget(coverageSecondaryLabel(completenessText(step.detail), row));
    // The stretch gives the text the width left over by the arrow, which the wrapped detail needs.
    line->addLayout(text, 1);
    rows->addWidget(row);
  }
  column->addWidget(list);
  return section;
}

}  // namespace quorrel
