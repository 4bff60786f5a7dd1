/*
 * Builds the Age & Size window and keeps it in step with its viewer. The constructor lays out a
 * header and four stacked pages, subscribes to the viewer's announcements and fills the widgets
 * through refresh(). An announcement leads to a deferred refresh(), which may request an analysis,
 * picks the page and, for a report, passes the result to showReport(). What depends on the metric
 * is redone in applyReport(), which a metric change calls directly. Clicks on cells, bars and
 * findings go straight to the viewer, and their effect comes back as further announcements.
 */
#include "Quorrel/agesize/ui/AgeSizeAnalysisWindow.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "Quorrel/agesize/ui/AgeSizeDensityGridView.h"
#include "Quorrel/agesize/ui/AgeSizeDistributionView.h"
#include "Quorrel/agesize/ui/AgeSizeOutlierList.h"
#include "Quorrel/coverageviews/ui/SecondaryCompletenessStatusChip.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/AppStyle.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

constexpr int kAgeSizeInset = 18;
constexpr int kAgeSizeSectionSpacing = 22;

QString ageSizeText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The scale multiplies the label's own font size, so captions follow the application font. The
// secondary colour is a palette role and not a fixed colour, so it suits light and dark palettes.
QLabel* ageSizeCaption(const QString& text, QWidget* parent, double scale = 0.85, bool secondary = true) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setPointSizeF(font.pointSizeF() * scale);
  label->setFont(font);
  if (secondary) {
    label->setForegroundRole(QPalette::PlaceholderText);
  }
  return label;
}

QLabel* ageSizeHeadline(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

QWidget* ageSizeSectionHeader(const QString& title, const QString& subtitle, QWidget* parent) {
  auto* header = new QWidget(parent);
  auto* layout = new QVBoxLayout(header);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(2);
  layout->addWidget(ageSizeHeadline(title, header));
  QLabel* caption = ageSizeCaption(subtitle, header);
  caption->setWordWrap(true);
  layout->addWidget(caption);
  return header;
}

}  // namespace

// The body reads viewer_ and not the parameter, which is empty after the move. makeItemMenu_ has
// to be set before makeReport() runs, because the outlier lists take it from there. Qt::Window
// keeps this a window of its own even when it has a parent.
AgeSizeAnalysisWindow::AgeSizeAnalysisWindow(std::shared_ptr<AgeSizeAnalysisViewer> viewer, MakeItemMenu makeItemMenu,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window), viewer_(std::move(viewer)), makeItemMenu_(std::move(makeItemMenu)) {
  setObjectName(QStringLiteral("ageSize.window"));
  setAccessibleName(QStringLiteral("Age and size analysis"));
  // The title names the scan's root and is set once; the path label in the header follows the
  // zoomed folder at each refresh.
  setWindowTitle(QStringLiteral("Age & Size Analysis — ") + QString::fromStdString(displayedName(viewer_->rootPath())));
  setMinimumSize(minimumWidth, minimumHeight);
  resize(defaultWidth, defaultHeight);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(makeHeader());
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::HLine);
  divider->setFrameShadow(QFrame::Sunken);
  layout->addWidget(divider);

  // Created before the pages, since makePlaceholder() uses content_ as their parent.
  content_ = new QStackedWidget(this);
  scanIncomplete_ = makePlaceholder(
      QStringLiteral("chart.dots.scatter"), QStringLiteral("Analysis is partial while the scan is in progress"), nullptr);
  unavailable_ = makePlaceholder(QStringLiteral("exclamationmark.triangle"), QStringLiteral("Analysis unavailable"),
                                 &errorText_);
  analyzing_ = new QWidget(content_);
  {
    auto* box = new QVBoxLayout(analyzing_);
    box->addStretch();
    auto* bar = new QProgressBar(analyzing_);
    // An empty range turns the bar into a busy indicator, as no progress figure is known.
    bar->setRange(0, 0);
    bar->setMaximumWidth(200);
    bar->setTextVisible(false);
    box->addWidget(bar, 0, Qt::AlignHCenter);
    auto* label = new QLabel(QStringLiteral("Analyzing files once…"), analyzing_);
    box->addWidget(label, 0, Qt::AlignHCenter);
    box->addStretch();
  }
  auto* scroll = new QScrollArea(content_);
  // The report takes the width of the viewport, so its captions wrap instead of running off the
  // side; the grid, which may be wider, scrolls in an area of its own.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // makeReport() returns a page without a parent; the scroll area takes ownership of it here.
  scroll->setWidget(makeReport());
  reportPage_ = scroll;
  for (QWidget* page : {scanIncomplete_, unavailable_, analyzing_, reportPage_}) {
    content_->addWidget(page);
  }
  layout->addWidget(content_, 1);

  // The announcement comes before the change, so reading the viewer inside the callback would give
  // the old state. The callback therefore does no more than schedule a refresh.
  viewerChanges_ = viewer_->viewerWillChange().subscribe([this] { scheduleRefresh(); });
  // This first pass runs while the window is still hidden, so it fills the widgets without
  // requesting an analysis; showEvent() does that. It has to come last, as it writes to labels the
  // calls above create.
  refresh();
}

AgeSizeAnalysisWindow::~AgeSizeAnalysisWindow() = default;

void AgeSizeAnalysisWindow::present() { bringWindowToFront(*this); }

// Runs at each show, also when the window system restores a minimised window, and asks for an
// analysis even if the inputs have not changed.
void AgeSizeAnalysisWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  const AgeSizeAnalysisRequestTrigger::Inputs inputs = requestInputs();
  // Recording the inputs here lets the next refresh() find them unchanged and not repeat the
  // request made below.
  trigger_.shown(inputs);
  viewer_->requestAnalysis(inputs.zoomedPath);
}

QWidget* AgeSizeAnalysisWindow::makeHeader() {
  auto* header = new QWidget(this);
  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(kAgeSizeInset, 14, kAgeSizeInset, 14);
  row->setSpacing(10);
  auto* titles = new QVBoxLayout;
  titles->setSpacing(2);
  auto* title = new QLabel(QStringLiteral("Age & Size Analysis"), header);
  QFont titleFont = title->font();
  titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  titles->addWidget(title);
  pathLabel_ = ageSizeCaption({}, header);
  pathLabel_->setFont(QFont(QStringLiteral("monospace"), pathLabel_->font().pointSize()));
  // refresh() shortens the path to this maximum width, so the limit is set in this one place.
  pathLabel_->setMaximumWidth(360);
  titles->addWidget(pathLabel_);
  row->addLayout(titles);
  chip_ = new SecondaryCompletenessStatusChip(viewer_->completenessStatus(), header);
  row->addWidget(chip_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  // Shown whenever the viewer reports loading, whatever page is up, so a report can stay readable
  // while its successor is worked out.
  updating_ = new QProgressBar(header);
  updating_->setRange(0, 0);
  updating_->setFixedSize(40, 8);
  updating_->setTextVisible(false);
  updating_->setAccessibleName(QStringLiteral("Updating analysis"));
  updating_->hide();
  row->addWidget(updating_, 0, Qt::AlignVCenter);
  row->addWidget(makeQuickFindings(), 0, Qt::AlignVCenter);
  row->addWidget(makeMetricControl(), 0, Qt::AlignVCenter);
  return header;
}

QToolButton* AgeSizeAnalysisWindow::makeQuickFindings() {
  auto* button = new QToolButton(this);
  button->setObjectName(QStringLiteral("ageSize.quickFindings"));
  button->setText(QStringLiteral("Quick findings"));
  button->setIcon(SymbolIcons::icon("magnifyingglass"));
  button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button->setAutoRaise(true);
  // The button has no action of its own; a click opens the menu at once.
  button->setPopupMode(QToolButton::InstantPopup);
  button->setAccessibleName(QStringLiteral("Quick analysis findings"));
  button->setAccessibleDescription(
      QStringLiteral("Offers old large files, recently modified files, and Growth investigations"));
  button->setToolTip(QStringLiteral("Open ready-made investigations for stale large files, recent changes, or Growth"));
  // Parented to the button because setMenu() does not take ownership.
  auto* menu = new QMenu(button);
  // QMenu leaves the tooltips of its actions hidden unless told otherwise.
  menu->setToolTipsVisible(true);
  QAction* old = menu->addAction(QStringLiteral("Old large files (1 GB+, 180 days+)"));
  old->setToolTip(QStringLiteral("Find large files that have not been modified for at least six months"));
  // The limits are 1,000,000,000 bytes (decimal, not 2^30) and 180 days. The entry's text spells
  // out the same figures, so the two have to change together.
  connect(old, &QAction::triggered, this, [this] { viewer_->showLargeOldFiles(1'000'000'000, 180); });
  QAction* recent = menu->addAction(QStringLiteral("Recently modified files (last 7 days)"));
  recent->setToolTip(QStringLiteral("Find files modified within the last seven days"));
  // The 7 days are repeated in the entry's text and tooltip.
  connect(recent, &QAction::triggered, this, [this] { viewer_->showRecentlyModifiedFiles(7); });
  menu->addSeparator();
  QAction* growth = menu->addAction(QStringLiteral("Growing fastest since starting scan"));
  growth->setToolTip(
      QStringLiteral("Open Growth to compare the current completed scan with its saved starting scan"));
  connect(growth, &QAction::triggered, this, [this] { viewer_->showGrowth(); });
  button->setMenu(menu);
  return button;
}

// One checkable button for each metric, in a group that is exclusive by default, so checking one
// releases the other.
QWidget* AgeSizeAnalysisWindow::makeMetricControl() {
  auto* control = new QWidget(this);
  control->setObjectName(QStringLiteral("ageSize.metric"));
  control->setFixedWidth(270);
  control->setAccessibleName(QStringLiteral("Density measure"));
  control->setToolTip(QStringLiteral("Density Measure — color cells by allocated size or file count"));
  control->setAccessibleDescription(QStringLiteral("Choose whether cell intensity represents size or file count"));
  auto* row = new QHBoxLayout(control);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  metricButtons_ = new QButtonGroup(control);
  for (const AgeSizeMetric metric : kAgeSizeMetrics) {
    auto* segment = new QPushButton(ageSizeText(ageSizeMetricTitle(metric)), control);
    segment->setObjectName(QStringLiteral("ageSize.metric.") + ageSizeText(ageSizeMetricRawValue(metric)));
    segment->setCheckable(true);
    AppStyle::markSegment(*segment);
    segment->setChecked(metric == metric_);
    // The enum value serves as the button's id. The click handler casts it back to a metric, and
    // setMetric() finds the button by it.
    metricButtons_->addButton(segment, static_cast<int>(metric));
    row->addWidget(segment, 1);
  }
  // idClicked follows a click and not setChecked(), so the setChecked() in setMetric() does not
  // call back into it.
  connect(metricButtons_, &QButtonGroup::idClicked, this,
          [this](int id) { setMetric(static_cast<AgeSizeMetric>(id)); });
  return control;
}

// With a null `description` the page keeps the fixed explanation below. Otherwise its label starts
// empty and is handed back through the pointer, as for errorText_, which refresh() fills.
QWidget* AgeSizeAnalysisWindow::makePlaceholder(const QString& symbol, const QString& title, QLabel** description) {
  auto* page = new QWidget(content_);
  auto* box = new QVBoxLayout(page);
  box->addStretch();
  auto* icon = new QLabel(page);
  icon->setPixmap(SymbolIcons::icon(symbol.toStdString()).pixmap(40, 40));
  box->addWidget(icon, 0, Qt::AlignHCenter);
  QLabel* heading = ageSizeHeadline(title, page);
  QFont font = heading->font();
  font.setPointSizeF(font.pointSizeF() * 1.2);
  heading->setFont(font);
  box->addWidget(heading, 0, Qt::AlignHCenter);
  QLabel* text = ageSizeCaption(
      description ? QString()
                  : QStringLiteral("Age and size needs a coherent completed tree. Open Scan Coverage to review "
                                   "unreadable paths, exclusions, and metadata limits separately."),
      page, 1.0);
  text->setWordWrap(true);
  text->setAlignment(Qt::AlignCenter);
  // The fixed width makes the wrapped height predictable: it is measured for 460 here, and
  // refresh() measures the error text against the label's own width.
  text->setFixedWidth(460);
  // A centred label is not given its wrapped height; an empty one (the error text, set later) has none.
  text->setMinimumHeight(std::max(0, text->heightForWidth(460)));
  box->addWidget(text, 0, Qt::AlignHCenter);
  box->addStretch();
  if (description) {
    *description = text;
  }
  return page;
}

// Hands the empty value label back through `value` for showReport() to fill. The label must stay a
// direct child of the card, because showReport() reaches the card through the label's
// parentWidget() to set its accessible name.
QWidget* AgeSizeAnalysisWindow::makeCard(const char* symbol, const QString& title, QLabel** value) {
  auto* card = new QFrame(this);
  card->setObjectName(QStringLiteral("ageSize.card"));
  // A faint wash of the text colour over the window, light or dark alike.
  QColor fill = palette().color(QPalette::WindowText);
  fill.setAlphaF(0.07f);
  // The dot in the object name is escaped, since in a style sheet it would start a class selector.
  // Selecting by name keeps the background off the labels inside the card, and the HexArgb form
  // carries the alpha that a plain #RRGGBB would lose.
  card->setStyleSheet(QStringLiteral("#ageSize\\.card { background: %1; border-radius: 10px; }")
                          .arg(fill.name(QColor::HexArgb)));
  card->setAccessibleName(title);
  auto* row = new QHBoxLayout(card);
  row->setContentsMargins(12, 12, 12, 12);
  row->setSpacing(8);
  auto* icon = new QLabel(card);
  icon->setPixmap(SymbolIcons::tinted(symbol, palette().color(QPalette::Highlight)).pixmap(18, 18));
  row->addWidget(icon, 0, Qt::AlignTop);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(ageSizeCaption(title, card));
  *value = new QLabel(card);
  QFont font = (*value)->font();
  font.setWeight(QFont::DemiBold);
  (*value)->setFont(font);
  texts->addWidget(*value);
  row->addLayout(texts, 1);
  return card;
}

QWidget* AgeSizeAnalysisWindow::makeLegend() {
  legend_ = new QWidget(this);
  auto* row = new QHBoxLayout(legend_);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(6);
  legendTitle_ = ageSizeCaption({}, legend_, 0.85, false);
  row->addWidget(legendTitle_);
  row->addWidget(ageSizeCaption(QStringLiteral("Less"), legend_, 0.75));
  legendBar_ = new QLabel(legend_);
  // paintLegend() draws a pixmap of exactly this logical size, so both places have to agree.
  legendBar_->setFixedSize(170, 10);
  row->addWidget(legendBar_);
  row->addWidget(ageSizeCaption(QStringLiteral("More"), legend_, 0.75));
  row->addStretch(1);
  return legend_;
}

// Creates the report's widgets without content and stores those that change in members.
// showReport() and applyReport() fill them later, so a new result does not rebuild the page.
QWidget* AgeSizeAnalysisWindow::makeReport() {
  auto* page = new QWidget;
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(kAgeSizeInset, kAgeSizeInset, kAgeSizeInset, kAgeSizeInset);
  column->setSpacing(kAgeSizeSectionSpacing);

  auto* cards = new QHBoxLayout;
  cards->setSpacing(12);
  cards->addWidget(makeCard("doc", QStringLiteral("Files"), &filesValue_), 1);
  cards->addWidget(makeCard("externaldrive", QStringLiteral("Allocated"), &allocatedValue_), 1);
  cards->addWidget(makeCard("clock", QStringLiteral("Reference"), &referenceValue_), 1);
  column->addLayout(cards);

  auto* density = new QVBoxLayout;
  density->setSpacing(8);
  density->addWidget(ageSizeSectionHeader(
      QStringLiteral("Age × Size density"),
      QStringLiteral("Color highlights the busiest cells. Select one to apply it as a reversible viewer filter."), page));
  density->addWidget(makeLegend());
  // Turns a cell's row and column back into the two bin definitions to filter by. The position
  // must belong to the current result: at() throws for an index outside its bins.
  grid_ = new AgeSizeDensityGridView([this](AgeSizeDensityPosition position) {
    // refresh() drops report_ when it shows another page, and a cell activated after that has no
    // bins to look up.
    if (!report_) {
      return;
    }
    const AgeSizeAnalysisResult& result = report_->result();
    viewer_->showFilesInBins(result.ageBins.at(static_cast<std::size_t>(position.row)).definition,
                             result.sizeBins.at(static_cast<std::size_t>(position.column)).definition);
  });
  gridScroll_ = new QScrollArea(page);
  gridScroll_->setWidget(grid_);
  // The grid keeps its own size instead of being squeezed to the viewport, which is why
  // applyReport() has to resize it itself.
  gridScroll_->setWidgetResizable(false);
  gridScroll_->setFrameShape(QFrame::NoFrame);
  // applyReport() makes the area tall enough for all rows, so vertical scrolling is left to the
  // page around it.
  gridScroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  density->addWidget(gridScroll_);
  column->addLayout(density);

  // Shared by both distributions: a row brings its own optional age and size bins, and the viewer
  // is given both as they are.
  const auto apply = [this](const AnalysisDistributionRow& row) { viewer_->showFilesInBins(row.age, row.size); };
  auto* distributions = new QHBoxLayout;
  distributions->setSpacing(18);
  // Each pair holds the address of a member pointer, so one loop body builds both columns and
  // stores the view that applyReport() later fills.
  for (auto [title, view] : {std::pair{QStringLiteral("Modified age distribution"), &ageDistribution_},
                             std::pair{QStringLiteral("Allocated-size distribution"), &sizeDistribution_}}) {
    auto* box = new QVBoxLayout;
    box->setSpacing(6);
    box->addWidget(ageSizeHeadline(title, page));
    *view = new AgeSizeDistributionView(apply, page);
    box->addWidget(*view);
    box->addStretch(1);
    distributions->addLayout(box, 1);
  }
  column->addLayout(distributions);

  column->addWidget(ageSizeSectionHeader(
      QStringLiteral("Useful starting points"),
      QStringLiteral("Bounded lists keep analysis memory independent of the number of files."), page));
  // Both lists get the same actions, differing just in their title and in the rows showReport()
  // gives them.
  const AgeSizeOutlierList::Actions actions{
      .reveal = [this](const std::string& path, bool suppressHistory) { viewer_->revealInFileBrowser(path, suppressHistory); },
      .makeItemMenu = makeItemMenu_};
  auto* lists = new QHBoxLayout;
  lists->setSpacing(16);
  largest_ = new AgeSizeOutlierList(QStringLiteral("Largest files"), actions, page);
  oldest_ = new AgeSizeOutlierList(QStringLiteral("Oldest modified"), actions, page);
  lists->addWidget(largest_, 1);
  lists->addWidget(oldest_, 1);
  column->addLayout(lists);

  auto* reading = new QVBoxLayout;
  reading->setSpacing(5);
  auto* readingTitle = new QHBoxLayout;
  auto* info = new QLabel(page);
  info->setPixmap(SymbolIcons::icon("info.circle").pixmap(16, 16));
  readingTitle->addWidget(info);
  readingTitle->addWidget(ageSizeHeadline(QStringLiteral("How to read this"), page));
  readingTitle->addStretch(1);
  reading->addLayout(readingTitle);
  QLabel* explanation = ageSizeCaption(
      QStringLiteral("Age uses indexed modification time; last-access time is not inferred. Size is allocated bytes, "
                     "not guaranteed reclaimable space. The analysis runs only after scanning and checks cancellation "
                     "while walking the tree."),
      page);
  explanation->setWordWrap(true);
  reading->addWidget(explanation);
  invalidLine_ = ageSizeCaption({}, page);
  invalidLine_->setObjectName(QStringLiteral("ageSize.invalidValues"));
  reading->addWidget(invalidLine_);
  column->addLayout(reading);
  column->addStretch(1);
  return page;
}

// The one source of the inputs for showEvent() and refresh(), so the trigger compares like with
// like. The values are matched by position to the fields of Inputs, so their order counts.
AgeSizeAnalysisRequestTrigger::Inputs AgeSizeAnalysisWindow::requestInputs() const {
  return {viewer_->isScanComplete(), viewer_->snapshotIndexVersion(), viewer_->zoomedPath()};
}

// Gathers a burst of announcements into one refresh: five in a row set one timer, and the flag
// turns the other four away. The zero timer fires back in the event loop, after the code that
// announced has gone on to make its change. With `this` as context, the timer does not fire once
// the window is destroyed.
void AgeSizeAnalysisWindow::scheduleRefresh() {
  if (refreshPending_) {
    return;
  }
  refreshPending_ = true;
  QTimer::singleShot(0, this, [this] { refresh(); });
}

void AgeSizeAnalysisWindow::refresh() {
  // Cleared first, so that an announcement made during this pass, for example by
  // requestAnalysis(), schedules another one instead of being lost.
  refreshPending_ = false;
  const AgeSizeAnalysisRequestTrigger::Inputs inputs = requestInputs();
  // The visibility test comes first on purpose: while the window is hidden the trigger neither
  // records the inputs nor asks, and the next showEvent() makes the request. A visible window
  // asks, for instance, when the snapshot version goes from 3 to 4.
  if (isVisible() && trigger_.changed(inputs)) {
    viewer_->requestAnalysis(inputs.zoomedPath);
  }
  const QString zoomed = QString::fromStdString(displayedName(inputs.zoomedPath));
  // Cut in the middle, so that the start of the path and the folder's own name stay readable; the
  // tooltip keeps the full path.
  pathLabel_->setText(pathLabel_->fontMetrics().elidedText(zoomed, Qt::ElideMiddle, pathLabel_->maximumWidth()));
  pathLabel_->setToolTip(zoomed);
  chip_->setStatus(viewer_->completenessStatus());
  updating_->setVisible(viewer_->isAnalysisLoading());

  const std::optional<std::string> error = viewer_->analysisError();
  // The pointer is not owned here and is null when there is no result for the zoomed folder. It is
  // used within this pass alone; showReport() makes the copy that lasts.
  const AgeSizeAnalysisResult* displayed =
      ageSizeDisplayedResult(viewer_->analysis(), viewer_->analysisScopePath(), inputs.zoomedPath);
  // The switch below relies on this choice: `unavailable` must imply an error and `report` a
  // displayed result, as those cases dereference them unchecked.
  state_ = ageSizeContentState(inputs.scanComplete, error.has_value(), displayed != nullptr);
  switch (state_) {
    case AgeSizeContentState::scanIncomplete: content_->setCurrentWidget(scanIncomplete_); break;
    case AgeSizeContentState::unavailable:
      errorText_->setText(QString::fromStdString(*error));
      // Each new message may wrap to a different number of lines, so the height is measured again
      // after the text is set.
      errorText_->setMinimumHeight(std::max(0, errorText_->heightForWidth(errorText_->width())));
      content_->setCurrentWidget(unavailable_);
      break;
    case AgeSizeContentState::analyzing: content_->setCurrentWidget(analyzing_); break;
    case AgeSizeContentState::report: showReport(*displayed); break;
  }
  // Letting go of the result makes the next report fill everything afresh, turns cell clicks into
  // no-ops, and leaves setMetric() with just the metric to remember.
  if (state_ != AgeSizeContentState::report) {
    shownResult_.reset();
    report_.reset();
  }
}

void AgeSizeAnalysisWindow::showReport(const AgeSizeAnalysisResult& result) {
  content_->setCurrentWidget(reportPage_);
  // Announcements also arrive for changes that leave the result alone, such as the loading flag.
  // Comparing by value then spares the grid, the bars and the lists a needless refill.
  if (shownResult_ && *shownResult_ == result) {
    return;
  }
  // The copy is immutable and shared with the report, so the viewer may replace its own result
  // while the widgets still draw from this one.
  shownResult_ = std::make_shared<const AgeSizeAnalysisResult>(result);
  // Has to come first, as it creates the report_ that the lines below read. They set what does not
  // depend on the metric, which is why setMetric() can call applyReport() alone.
  applyReport();
  filesValue_->setText(QString::fromStdString(report_->filesText()));
  allocatedValue_->setText(QString::fromStdString(report_->allocatedText()));
  referenceValue_->setText(QString::fromStdString(report_->referenceText()));
  // A card is read as one element: its title and its value.
  for (const auto& [value, title] : {std::pair{filesValue_, QStringLiteral("Files")},
                                     std::pair{allocatedValue_, QStringLiteral("Allocated")},
                                     std::pair{referenceValue_, QStringLiteral("Reference")}}) {
    value->parentWidget()->setAccessibleName(title + QStringLiteral(", ") + value->text());
  }
  largest_->setRows(report_->largestFiles());
  oldest_->setRows(report_->oldestFiles());
  const std::optional<std::string> invalid = report_->invalidValuesLine();
  invalidLine_->setVisible(invalid.has_value());
  invalidLine_->setText(QString::fromStdString(invalid.value_or("")));
}

void AgeSizeAnalysisWindow::setMetric(AgeSizeMetric metric) {
  metric_ = metric;
  // After a click the button is checked already; this keeps the control right for a call from
  // elsewhere.
  metricButtons_->button(static_cast<int>(metric))->setChecked(true);
  // Without a result the metric is just stored, and the next showReport() applies it.
  if (shownResult_) {
    applyReport();
  }
}

// Needs shownResult_ to be set; both callers see to that. A report is fixed to one metric, so a
// change of metric builds a new one over the same shared result.
void AgeSizeAnalysisWindow::applyReport() {
  report_ = std::make_shared<const AgeSizeAnalysisReport>(shownResult_, metric_);
  grid_->setReport(report_);
  // Comes after setReport(), so that the size hint is asked for with the new report in place.
  grid_->resize(grid_->sizeHint());
  // The whole grid's height, and room for the horizontal scroll bar under it.
  gridScroll_->setMinimumHeight(grid_->sizeHint().height() + gridScroll_->horizontalScrollBar()->sizeHint().height() + 4);
  ageDistribution_->setRows(report_->ageRows(), metric_);
  sizeDistribution_->setRows(report_->sizeRows(), metric_);
  legendTitle_->setText(QString::fromStdString(report_->legendTitle()));
  legend_->setAccessibleName(QString::fromStdString(report_->legendAccessibilityLabel()));
  legend_->setToolTip(QString::fromStdString(report_->legendHelp()));
  paintLegend();
}

void AgeSizeAnalysisWindow::paintLegend() {
  const qreal ratio = devicePixelRatioF();
  // The pixmap is in device pixels while the drawing below is in logical ones: at a ratio of 2 it
  // measures 340 by 20 and is still drawn as 170 by 10, which keeps the bar sharp.
  QPixmap bar(QSize(170, 10) * ratio);
  bar.setDevicePixelRatio(ratio);
  // A new pixmap has undefined content, which would show through outside the rounded corners.
  bar.fill(Qt::transparent);
  QPainter painter(&bar);
  painter.setRenderHint(QPainter::Antialiasing);
  QLinearGradient gradient(0, 0, 170, 0);
  const std::array<OKLCh, 5> stops = densityScaleStops(metric_);
  for (std::size_t index = 0; index < stops.size(); ++index) {
    const SRGBComponents rgb = stops[index].sRGBComponents();
    // Five stops land at 0, 0.25, 0.5, 0.75 and 1, the same intensities at which
    // densityScaleColor() reaches them.
    gradient.setColorAt(static_cast<double>(index) / static_cast<double>(stops.size() - 1),
                        QColor::fromRgbF(static_cast<float>(rgb[0]), static_cast<float>(rgb[1]),
                                         static_cast<float>(rgb[2])));
  }
  QPainterPath shape;
  // Inset by half the 0.5 wide pen, so the outline's outer edge falls exactly on the bar's: 0.25 +
  // 169.5 + 0.25 = 170 across and 0.25 + 9.5 + 0.25 = 10 down.
  shape.addRoundedRect(QRectF(0.25, 0.25, 169.5, 9.5), 3, 3);
  painter.fillPath(shape, gradient);
  QColor outline = palette().color(QPalette::WindowText);
  outline.setAlphaF(0.18f);
  painter.setPen(QPen(outline, 0.5));
  painter.drawPath(shape);
  // Painting has to end before the pixmap is handed to the label, as the painter would otherwise
  // still be active on it.
  painter.end();
  legendBar_->setPixmap(bar);
}

}  // namespace quorrel
