/*
 * Builds the three pages that open from the Advanced list, each starting with a back button and a
 * title. The pages do not handle the back button; they hand it out, and the owner connects it. The
 * privacy page follows its model: each change notice runs refresh(), which rewrites the switches
 * and rebuilds the status rows. The developer page reads its model when it is made and again for
 * the viewer group when its main switch is toggled, and the scan page holds no state and only
 * opens a window or a help topic.
 */
#include "Quorrel/settings/ui/DiagnosticsPages.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/app/HelpRouter.h"
#include "Quorrel/diagnostics/MemoryTimelineWindowViewModel.h"
#include "Quorrel/settings/ScanDiagnosticsActions.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

QLabel* makeDiagnosticsTitle(std::string_view text, QWidget* parent) {
  auto* title = new QLabel(settingsText(text), parent);
  QFont font = title->font();
  font.setWeight(QFont::DemiBold);
  title->setFont(font);
  return title;
}

// Gives the page its top-level layout, so call it once per page and before any other layout is
// set. The button is returned through `back` and the caller adds its own content to the returned
// column.
QVBoxLayout* makeDiagnosticsColumn(QWidget* page, QPushButton*& back, std::string_view title) {
  auto* column = new QVBoxLayout(page);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(10);
  back = makeAdvancedBackButton(page);
  auto* backRow = new QHBoxLayout;
  backRow->addWidget(back);
  backRow->addStretch(1);
  column->addLayout(backRow);
  column->addWidget(makeDiagnosticsTitle(title, page));
  return column;
}

}  // namespace

QPushButton* makeAdvancedBackButton(QWidget* parent) {
  auto* back = new QPushButton(SymbolIcons::icon("chevron.left"), QStringLiteral("Advanced"), parent);
  // AdvancedTabView finds the button by this name to give it the focus after a page swap, so the
  // two strings must stay the same.
  back->setObjectName(QStringLiteral("settings.advanced.back"));
  back->setFlat(true);
  back->setToolTip(QStringLiteral("Return to Advanced settings."));
  back->setAccessibleDescription(QStringLiteral("Returns to the Advanced settings list."));
  return back;
}

// Each control is made before the first refresh(), which uses `analytics_`, `clear_` and `rows_`
// without a check.
PrivacyDiagnosticsPage::PrivacyDiagnosticsPage(PrivacyDiagnosticsModel::Services services, QWidget* parent)
    : QWidget(parent), model_(std::move(services)) {
  setObjectName(QStringLiteral("settings.advanced.privacy"));
  QVBoxLayout* column = makeDiagnosticsColumn(this, back_, "Privacy & Diagnostics");
  // The switch exists only if the model wants it shown at this moment. The choice is not made
  // again later, which is why refresh() tests the pointer.
  if (model_.showsAutomaticUpdateSwitch()) {
    automaticChecks_ = new QCheckBox(QStringLiteral("Check for software updates automatically"), this);
    automaticChecks_->setObjectName(QStringLiteral("settings.advanced.automatic-update-checks"));
    automaticChecks_->setToolTip(QStringLiteral("Check the Direct update feed automatically once a day."));
    QObject::connect(automaticChecks_, &QCheckBox::toggled, this, [this](bool on) {
      // The model is written first and then read back, so the switch ends up showing what the
      // model holds, not what was clicked.
      model_.setAutomaticallyChecksForUpdates(on);
      refresh();  // without a handler the switch goes back
    });
    column->addWidget(automaticChecks_);
    column->addWidget(makeSettingsCaption(
        "You can still check manually in Software Updates or the app menu when this is off.", this));
  }
  analytics_ = new QCheckBox(QStringLiteral("Share anonymous usage analytics"), this);
  analytics_->setObjectName(QStringLiteral("settings.advanced.analytics"));
  analytics_->setToolTip(QStringLiteral("Turn anonymous usage analytics on or off."));
  analytics_->setAccessibleDescription(
      QStringLiteral("Controls whether Quorrel sends anonymous, privacy-filtered usage events."));
  // The same write and read back as above: if the model keeps its old value, the switch returns to
  // it.
  QObject::connect(analytics_, &QCheckBox::toggled, this, [this](bool on) {
    model_.setAnalyticsEnabled(on);
    refresh();
  });
  column->addWidget(analytics_);
  for (const char* caption :
       {"Includes app version, operating system version, broad scan outcome and duration buckets, feature use, and "
        "aggregated interaction counts.",
        "Turning analytics off sends one final anonymous setting-change signal, then stops collection and uploads.",
        "Never includes filenames, paths, directory or volume names, file extensions, disk contents, exact sizes or "
        "free space, exclusion patterns, search text, CLI arguments, logs, or error messages."}) {
    column->addWidget(makeSettingsCaption(caption, this));
  }
  auto* group = new QGroupBox(QStringLiteral("Local analytics data"), this);
  auto* groupColumn = new QVBoxLayout(group);
  // The status rows get a layout of their own, so refresh() can empty it without touching the
  // buttons below.
  rows_ = new QVBoxLayout;
  groupColumn->addLayout(rows_);
  auto* buttons = new QHBoxLayout;
  auto* view = new QPushButton(QStringLiteral("View Analytics Data\u2026"), group);
  view->setObjectName(QStringLiteral("settings.advanced.view-analytics-data"));
  view->setToolTip(QStringLiteral("Open the local analytics inspector."));
  view->setAccessibleDescription(QStringLiteral("Shows locally stored analytics events and upload state."));
  QObject::connect(view, &QPushButton::clicked, this, [this] { model_.viewAnalyticsData(); });
  clear_ = new QPushButton(QStringLiteral("Clear Local History"), group);
  clear_->setObjectName(QStringLiteral("settings.advanced.clear-analytics-history"));
  clear_->setToolTip(QStringLiteral("Delete locally stored analytics events and upload history."));
  clear_->setAccessibleDescription(
      QStringLiteral("Clears pending and recently sent analytics records from this computer."));
  QObject::connect(clear_, &QPushButton::clicked, this, [this] { model_.clearLocalHistory(); });
  buttons->addWidget(view);
  buttons->addWidget(clear_);
  buttons->addStretch(1);
  groupColumn->addSpacing(6);
  groupColumn->addLayout(buttons);
  column->addWidget(group);
  column->addStretch(1);
  // Subscribed only once all controls exist, as a notice runs refresh() straight away on them. The
  // call after it fills the page for the first time.
  modelChanged_ = model_.changed.subscribe([this] { refresh(); });
  refresh();
}

PrivacyDiagnosticsPage::~PrivacyDiagnosticsPage() = default;

// Runs on each show event, not once per page, so appeared() may be called again on the same page.
void PrivacyDiagnosticsPage::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  model_.appeared();
}

// Copies the model into the controls and never writes to it. It may run at any time after
// construction, including from inside the switches' own handlers.
void PrivacyDiagnosticsPage::refresh() {
  if (automaticChecks_ != nullptr) {
    // Unblocked, a changed check mark would emit toggled, whose handler writes to the model and
    // calls refresh() again.
    const QSignalBlocker quiet(automaticChecks_);
    automaticChecks_->setChecked(model_.automaticallyChecksForUpdates());
    automaticChecks_->setEnabled(model_.canChangeAutomaticUpdateChecks());
  }
  {
    // The inner block ends the signal blocking right after the check mark is set.
    const QSignalBlocker quiet(analytics_);
    analytics_->setChecked(model_.analyticsEnabled());
  }
  analytics_->setEnabled(model_.canChangeAnalytics());
  clear_->setEnabled(model_.canClearLocalHistory());
  // Taking an item out of a layout deletes neither the item nor its widget, so both go by hand. If
  // the widget stayed, the old row would remain visible under the new ones. The loop ends when
  // takeAt(0) returns null.
  while (QLayoutItem* item = rows_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (const PrivacyStatusRow& row : model_.statusRows()) {
    // The line starts as a child of the page, and adding it to `rows_` moves it under the group
    // box.
    auto* line = new QWidget(this);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->addWidget(makeSettingsCaption(row.label, line));
    auto* value = new QLabel(QString::fromStdString(row.value), line);
    value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    value->setWordWrap(true);
    // The value takes all the spare width, so it wraps as late as possible while the label keeps
    // its own size.
    lineLayout->addWidget(value, 1);
    rows_->addWidget(line);
  }
}

// Nothing here is read from a model, so the page needs no refresh. The timeline window is asked
// for through a free function, and this page keeps no hold on it.
ScanDiagnosticsPage::ScanDiagnosticsPage(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("settings.advanced.scan-diagnostics"));
  QVBoxLayout* column = makeDiagnosticsColumn(this, back_, "Scan Diagnostics");
  auto* group = new QGroupBox(QStringLiteral("Memory timeline"), this);
  auto* groupColumn = new QVBoxLayout(group);
  groupColumn->addWidget(makeSettingsCaption(
      "The live graph shows Quorrel's exact whole-app physical memory for the last two hours while debug "
      "diagnostics are enabled. Neutral marks show when a scan started or ended; they do not attribute memory to "
      "that scan.",
      group));
  groupColumn->addWidget(makeSettingsCaption(
      "Enabling diagnostics during a scan starts with a current reference sample and continues from that point. "
      "Turning diagnostics off stops collection and clears the timeline. Nothing is written to disk.",
      group));
  column->addWidget(group);
  auto* buttons = new QHBoxLayout;
  auto* open = new QPushButton(QStringLiteral("Open Memory Timeline\u2026"), this);
  open->setObjectName(QStringLiteral("settings.scan-diagnostics.open-memory-timeline"));
  QObject::connect(open, &QPushButton::clicked, this, [] { requestMemoryTimelineWindow(); });
  auto* help = new QPushButton(QStringLiteral("Learn More\u2026"), this);
  help->setObjectName(QStringLiteral("settings.scan-diagnostics.memory-timeline-help"));
  // The anchor comes from the timeline's own view model, so the help topic is named in one place.
  QObject::connect(help, &QPushButton::clicked, this, [] { HelpRouter::openAnchor(MemoryTimelineWindowViewModel::helpAnchor); });
  buttons->addWidget(open);
  buttons->addWidget(help);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addStretch(1);
}

// Both switches are set from the model here and there is no subscription, so a change made
// elsewhere shows only when the page is built again, as AdvancedTabView does on each visit.
DebugTabView::DebugTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent)
    : QWidget(parent), model_(std::move(defaults)) {
  setObjectName(QStringLiteral("settings.advanced.developer-diagnostics"));
  QVBoxLayout* column = makeDiagnosticsColumn(this, back_, "Developer Diagnostics");
  column->addWidget(makeDiagnosticsTitle("Debug", this));
  column->addWidget(makeSettingsCaption("Optional diagnostics for investigating Quorrel performance.", this));
  auto* diagnostics = new QGroupBox(QStringLiteral("Diagnostics"), this);
  auto* diagnosticsColumn = new QVBoxLayout(diagnostics);
  auto* enable = new QCheckBox(QStringLiteral("Enable debug diagnostics"), diagnostics);
  enable->setObjectName(QStringLiteral("settings.developer-diagnostics.enable"));
  // Set before the toggled connections at the end, so filling in the stored state writes nothing
  // back. The redraw switch relies on the same order.
  enable->setChecked(model_.debugDiagnosticsEnabled());
  enable->setToolTip(QStringLiteral("Show Quorrel memory, Watch timing, and optional viewer diagnostics."));
  enable->setAccessibleDescription(
      QStringLiteral("Adds memory, Watch timing, and optional viewer diagnostics to the app UI."));
  diagnosticsColumn->addWidget(enable);
  diagnosticsColumn->addWidget(makeSettingsCaption(
      "While enabled, shows Quorrel's live memory use, post-scan Watch timing history, and optional viewer timings. "
      "Turning this off stops memory sampling and clears the in-memory timeline. Developer/profile builds also "
      "collect internal profiling and trace signposts; standard release builds keep that collection compiled out.",
      diagnostics));
  column->addWidget(diagnostics);
  auto* viewer = new QGroupBox(QStringLiteral("Viewer diagnostics"), this);
  viewer->setObjectName(QStringLiteral("settings.developer-diagnostics.viewer"));
  auto* viewerColumn = new QVBoxLayout(viewer);
  auto* redraw = new QCheckBox(QStringLiteral("Show visualization redraw timing in the status bar"), viewer);
  redraw->setObjectName(QStringLiteral("settings.developer-diagnostics.redraw-timing"));
  redraw->setChecked(model_.showVisualizationRedrawTiming());
  redraw->setToolTip(QStringLiteral("Show visualization redraw timing in the viewer status bar."));
  redraw->setAccessibleDescription(
      QStringLiteral("Shows the active redraw timer and most recent visualization render duration."));
  viewerColumn->addWidget(redraw);
  viewerColumn->addWidget(makeSettingsCaption("Shows the active redraw timer and the duration of the most recent "
                                              "visualization layout and raster pass.",
                                              viewer));
  // Disabling the group also disables the redraw switch inside it, but its check mark stays as it
  // was, so turning diagnostics on again brings back the earlier choice.
  viewer->setEnabled(model_.viewerDiagnosticsEnabled());
  column->addWidget(viewer);
  column->addStretch(1);
  // `viewer` is captured by value as a pointer; it is a child of this page, and the page is the
  // connection's context, so the handler does not outlive the page.
  QObject::connect(enable, &QCheckBox::toggled, this, [this, viewer](bool on) {
    model_.setDebugDiagnosticsEnabled(on);
    // Asked after the write, so the group follows what the model now answers and not the raw `on`
    // value.
    viewer->setEnabled(model_.viewerDiagnosticsEnabled());
  });
  QObject::connect(redraw, &QCheckBox::toggled, this, [this](bool on) { model_.setShowVisualizationRedrawTiming(on); });
}

}  // namespace quorrel
