/*
 * Shows a sidebar next to a scroll area and fills the area with the tab for the selected section.
 * The navigation state's selectionChanged runs showSelectedTab(), which asks for fresh services,
 * builds the tab through makeSettingsTab() and deletes the one before. The constructor makes the
 * same call once for the starting section, so the scroll area has to exist by then.
 */
#include "Quorrel/settings/ui/SettingsWindow.h"

#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/AboutTabView.h"
#include "Quorrel/settings/ui/ChangeLogTabView.h"
#include "Quorrel/settings/ui/ExclusionsTabView.h"
#include "Quorrel/settings/ui/GeneralTabView.h"
#include "Quorrel/settings/ui/GrowthSettingsView.h"
#include "Quorrel/settings/ui/RefreshRateTabView.h"
#include "Quorrel/settings/ui/ResourceUsageSettingsView.h"
#include "Quorrel/settings/ui/ScanPriorityTabView.h"
#include "Quorrel/settings/ui/SafetyAndAdvancedTabs.h"
#include "Quorrel/settings/ui/SettingsSidebar.h"
#include "Quorrel/settings/ui/SettingsTabText.h"
#include "Quorrel/settings/ui/VisualizationTabView.h"
#include "Quorrel/settings/ui/VolumesTabView.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/memory/ProcessFootprintReader.h"

namespace quorrel {
namespace {

constexpr int kTabInset = 24;

// A section whose tab this window does not draw yet shows its title alone.
QWidget* makeTitleOnlyTab(SettingsSection section) {
  auto* tab = new QWidget;
  auto* column = new QVBoxLayout(tab);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(makeSettingsHeading(sectionTitle(section), tab));
  column->addStretch(1);
  return tab;
}

// Where a tab's background work answers: the app's main queue.
Executor& settingsTabQueue(const SettingsTabServices& services) {
  // The shared main queue is used when the services name none, so callers get a valid reference
  // either way.
  return services.mainQueue != nullptr ? *services.mainQueue : MainQueue::shared();
}

// Returns a tab without a parent; showSelectedTab() puts it into a layout, which gives it one and
// so an owner. A new section needs its own case here, or it falls to the default and shows only
// its title.
QWidget* makeSettingsTab(SettingsSection section, const SettingsTabServices& services) {
  switch (section) {
    case SettingsSection::general: return new GeneralTabView(services);
    case SettingsSection::visualization: return new VisualizationTabView(services.defaults);
    case SettingsSection::refreshRate: return new RefreshRateTabView(services.defaults);
    case SettingsSection::changeLog: return new ChangeLogTabView(services.defaults);
    case SettingsSection::volumes: return new VolumesTabView(services);
    case SettingsSection::about: return new AboutTabView(services.showFeedbackComposer, services.dockIcons);
    case SettingsSection::exclusions: return new ExclusionsTabView(services.defaults);
    case SettingsSection::scanOrder: return new ScanPriorityTabView(services.defaults, settingsTabQueue(services));
    case SettingsSection::growth:
      return new GrowthSettingsView({.defaults = services.defaults, .isRecoverySession = services.isRecoverySession,
                                     .storage = services.growthHistory, .mainQueue = settingsTabQueue(services)});
    case SettingsSection::resourceUsage:
      return new ResourceUsageSettingsView(services.defaults, services.retainedScans,
                                           static_cast<std::int64_t>(ProcessFootprintReader::installedMemoryBytes()));
    case SettingsSection::safety: return makeSafetyTab(services);
    case SettingsSection::softwareUpdates: return makeSoftwareUpdatesTab(services);
    case SettingsSection::advanced: return makeAdvancedTab(services);
    default: return makeTitleOnlyTab(section);
  }
}

}  // namespace

// Members are initialised in declaration order, so makeServices_ is already filled when
// navigation_ calls it for the distribution mode; declaring navigation_ first would call it before
// it is constructed.
SettingsWindow::SettingsWindow(std::function<SettingsTabServices()> makeServices, SettingsSection section,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      makeServices_(std::move(makeServices)),
      navigation_(section, makeServices_().distributionMode) {
  setWindowTitle(QStringLiteral("Quorrel Settings"));
  setObjectName(QStringLiteral("settings.content"));
  setMinimumSize(700, 500);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  sidebar_ = new SettingsSidebar(navigation_, this);
  row->addWidget(sidebar_);
  auto* divider = new QFrame(this);
  divider->setFrameShape(QFrame::VLine);
  divider->setFrameShadow(QFrame::Sunken);
  row->addWidget(divider);
  content_ = new QScrollArea(this);
  content_->setObjectName(QStringLiteral("settings-content-scroll-view"));
  content_->setFrameShape(QFrame::NoFrame);
  // The inset follows the viewport's width, and long tabs scroll vertically only.
  content_->setWidgetResizable(true);
  content_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  row->addWidget(content_, 1);

  resize(defaultWidth, defaultHeight);
  // Centres the window, so it needs the size set just above: at 780 by 560, rect().center() is
  // (389, 279), and on an available area of 1920 by 1080 at the origin, whose centre is (959,
  // 539), the window goes to (570, 260). Without a screen the position is left alone.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
  selectionChanged_ = navigation_.selectionChanged.subscribe([this] { showSelectedTab(); });
  showSelectedTab();
}

SettingsWindow::~SettingsWindow() = default;

// The scroll area holds the inset, not the tab, so this looks one level down: the tab is the
// inset's only direct child widget, as margins and stretch are not widgets.
QWidget* SettingsWindow::tab() const {
  const QWidget* inset = content_->widget();
  return inset != nullptr ? inset->findChild<QWidget*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// The old tab goes at once, taking its observers with it, so only the tab shown follows the
// store.
void SettingsWindow::showSelectedTab() {
  auto* inset = new QWidget;
  auto* column = new QVBoxLayout(inset);
  column->setContentsMargins(kTabInset, kTabInset, kTabInset, kTabInset);
  column->addWidget(makeSettingsTab(navigation_.selectedSection(), makeServices_()));
  column->addStretch(1);
  // takeWidget() gives up ownership, and returns null on the first call, where delete does
  // nothing. The new tab is already built here, so both exist for a moment.
  delete content_->takeWidget();
  content_->setWidget(inset);
}

}  // namespace quorrel
