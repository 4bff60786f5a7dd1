/*
 * Runs StatusMenuController with a fake source, recording commands and a recording status item,
 * and checks when the menu is rebuilt and which command a choice leads to. State flows from the
 * source and the stored settings into the current menu and on to the port; choices flow back
 * through `perform` to the commands. While the menu is open its items must stay as they are, so
 * changes are held until it has closed and the queue has been drained. Tests therefore look at the
 * port or the calls both before and after `queue.drain()`. A few checks at the end exercise the
 * refresh rate submenu without a controller.
 */
#include "Quorrel/tray/StatusMenuController.h"

#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "platform/dispatch/MainQueue.h"
#include "tests/Quorrel/BackgroundWork.h"
#include "tests/Quorrel/tray/FakeStatusMenuSource.h"

namespace quorrel {
namespace {

using testing_status_menu::FakeStatusMenuSource;
using testing_status_menu::localVolume;

// Stands in for the tray item. `replacements` counts whole swaps of the items, and `shownTitles`
// holds the top-level titles of the latest swap, without those inside submenus.
struct RecordingStatusItem final : StatusItemPort {
  std::string toolTip;
  int replacements = 0;
  std::vector<std::string> shownTitles;
  void setToolTip(const std::string& text) override { toolTip = text; }
  void replaceMenuItems(const MenuModel& menu) override {
    ++replacements;
    shownTitles.clear();
    for (const auto& item : menu.items) shownTitles.push_back(item.title);
  }
  // Left empty so that an update of item states alone does not count as a replacement.
  void applyItemStates(const MenuModel&) override {}
};

// Records each command; alerts answer as `confirms` says.
struct RecordingCommands final : StatusMenuCommands {
  std::vector<std::string> calls;
  bool confirms = true;
  std::vector<std::string> alertMessages;

  void openViewer(const VolumeInfo& volume) override { calls.push_back("openViewer " + volume.rootURL); }
  void focusViewer(const std::string& rootURL) override { calls.push_back("focusViewer " + rootURL); }
  void startWatching(const VolumeInfo& volume) override { calls.push_back("startWatching " + volume.rootURL); }
  void stopWatching(const VolumeInfo& volume) override { calls.push_back("stopWatching " + volume.rootURL); }
  // Calls `done` at once, so whatever the controller does after an abort has happened when
  // `perform` returns.
  void abortScan(const std::string& rootURL, Task done) override {
    calls.push_back("abortScan " + rootURL);
    done();
  }
  void forgetScan(const std::string& rootURL) override { calls.push_back("forgetScan " + rootURL); }
  void authorizeNewRoot(Task done) override { done(); }
  void openAuthorizedRoot(const AuthorizedRoot& root, bool watch) override {
    calls.push_back((watch ? "watchAuthorizedRoot " : "openAuthorizedRoot ") + root.url);
  }
  void reauthorizeRoot(const AuthorizedRoot::ID&, Task done) override { done(); }
  void forgetAuthorization(const AuthorizedRoot::ID& id) override { calls.push_back("forgetAuthorization " + id.rawValue); }
  // Keeps the completion instead of running it, so a test can let the refresh finish at a moment
  // of its choosing, such as while the menu is open. A later request replaces the one held.
  void refreshHandleStatuses(Task done) override { pendingRefresh = std::move(done); }
  void showMemoryTimelineWindow() override { calls.push_back("memoryTimeline"); }
  void checkForUpdates() override { calls.push_back("checkForUpdates"); }
  // The question itself goes into `calls`, so its order relative to `startWatching` can be
  // checked.
  void confirmWholeVolumeWatch(std::function<void(bool)> answered) override {
    calls.push_back("confirmWholeVolumeWatch");
    answered(confirms);
  }
  // Unlike the question above, this one is recorded only in `alertMessages`. A cancelled forget
  // therefore leaves `calls` empty.
  void confirmForgetScan(const std::string& message, std::function<void(bool)> answered) override {
    alertMessages.push_back(message);
    answered(confirms);
  }
  void openSettings(std::optional<SettingsSection> section) override {
    // "(kept)" marks a request that names no section, so it can be told from one that asks for a
    // certain section.
    calls.push_back("openSettings " + (section ? std::string(rawValue(*section)) : std::string("(kept)")));
  }
  void showFeedbackComposer() override { calls.push_back("feedback"); }
  void savePerformanceReport() override { calls.push_back("savePerformanceReport"); }
  void quit() override { calls.push_back("quit"); }

  Task pendingRefresh;
};

class StatusMenuControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // `make` fills the port once by itself, so `port.replacements` is already 1 when a test body
    // begins.
    controller = StatusMenuController::make({
        .source = source,
        .commands = commands,
        .port = port,
        .defaults = *defaults,
        .center = center,
        .mainQueue = queue,
        .featureGuidePresentation = [] { return FeatureGuideMenuPresentation::make(0, false); },
        .updateSnapshot = &updateSnapshot,
    });
    // The flag tells whether the interaction that just ended led to an action being sent.
    controller->onStatusMenuInteractionEnded = [this](bool sent) { interactions.push_back(sent); };
  }
  void TearDown() override {
    // The fixture's reference to the controller goes first. Background work is then settled while
    // the queue, the source and the recorders still exist, since members are destroyed only after
    // TearDown.
    controller.reset();
    settleBackgroundWork(queue);
  }

  // An item the way a menu hands it back when chosen.
  void choose(const MenuItem& item) { controller->perform(item.action, item.representedObject); }

  // Returns a reference into the controller's current menu, so it must not be kept across a
  // rebuild; copy the item if it is needed later.
  const MenuItem& submenuItem(std::string_view submenu, std::string_view title) {
    const MenuItem* parent = controller->currentMenu().item(submenu);
    EXPECT_NE(parent, nullptr) << submenu;
    for (const MenuItem& child : parent->children) {
      if (child.title == title) return child;
    }
    ADD_FAILURE() << title;
    // Static, so the reference returned after a failed lookup stays valid.
    static const MenuItem missing;
    return missing;
  }

  // The update surface's snapshot as it announces a change; the source reads the same.
  void publishUpdates(bool canCheckNow) {
    SoftwareUpdateStatusSnapshot status;
    status.canCheckNow = canCheckNow;
    status.summary = canCheckNow ? "Up to date" : "Checking for updates";
    // The source is updated before the snapshot is published, so a rebuild set off by the
    // announcement already reads the new state.
    source.updates = {SoftwareUpdateVisibility::visible, status};
    updateSnapshot.set(source.updates);
  }
  // Null while updates are omitted from the menu. The title ends in the single ellipsis character,
  // not in three dots.
  const MenuItem* updateItem() const { return controller->currentMenu().item("Check for Updates\u2026"); }

  FakeStatusMenuSource source;
  RecordingCommands commands;
  RecordingStatusItem port;
  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("status-menu-controller-test", {});
  NotificationCenter center;
  MainQueue queue;
  // Must stay above `updateSnapshot`, which is constructed from it and from `source`; members are
  // initialized in the order of their declaration.
  ObjectWillChange updateSurfaceChanges;
  Published<SoftwareUpdateSnapshot> updateSnapshot{updateSurfaceChanges, source.updates};
  // Declared after the objects it is given, so even without TearDown it would be destroyed before
  // them.
  std::shared_ptr<StatusMenuController> controller;
  std::vector<bool> interactions;
};

TEST_F(StatusMenuControllerTest, NeverSwapsItemsWhileOpenAndRebuildsOnceAfterClosing) {
  EXPECT_EQ(port.replacements, 1);
  controller->menuWillOpen();
  EXPECT_EQ(port.replacements, 2) << "opening shows fresh state";
  source.sources = {localVolume("/mnt/data", "Data")};
  // Three separate reasons to rebuild arrive while the menu is open: a changed source, a changed
  // setting and a finished handle refresh. None may swap the items now, and together they cause a
  // single rebuild later.
  controller->sourceChanged();
  center.post(std::string(settings_notifications::safeModeChanged));
  commands.pendingRefresh();
  queue.drain();
  EXPECT_EQ(port.replacements, 2);
  controller->menuDidClose();
  EXPECT_EQ(port.replacements, 2) << "the chosen item's action may still arrive";
  // The rebuild and the report of the ended interaction are both queued by the close, so a choice
  // that arrives just after it still meets the items the person saw.
  queue.drain();
  EXPECT_EQ(port.replacements, 3);
  EXPECT_EQ(port.shownTitles[3], "Data");
  EXPECT_EQ(interactions, std::vector<bool>{false});
}

TEST_F(StatusMenuControllerTest, AChoiceArrivingAfterTheCloseCountsAsSent) {
  controller->menuWillOpen();
  controller->menuDidClose();
  // The choice falls between the close and the drain, so it still belongs to this interaction and
  // turns its flag to true.
  choose(*controller->currentMenu().item("Memory Timeline\u2026"));
  queue.drain();
  EXPECT_EQ(commands.calls, std::vector<std::string>{"memoryTimeline"});
  EXPECT_EQ(interactions, std::vector<bool>{true});
  controller->menuWillOpen();
  controller->menuDidClose();
  queue.drain();
  // The second round has no choice, which shows that the flag does not carry over from the first.
  EXPECT_EQ(interactions, (std::vector<bool>{true, false}));
}

TEST_F(StatusMenuControllerTest, ToolTipFollowsTheScanningHandles) {
  EXPECT_EQ(port.toolTip, "Quorrel");
  source.addHandle(localVolume("/mnt/data", "Data"), VolumeTier::liveLocal, VolumeActorHandleStatus::scanning);
  source.handleMap["/mnt/data"].progress = testing_status_menu::progressOf(42);
  // The tooltip is checked without a drain, so with the menu closed a source change has to reach
  // the port within this call.
  controller->sourceChanged();
  EXPECT_EQ(port.toolTip, "Scanning Data: 42 files scanned (total unknown)");
}

TEST_F(StatusMenuControllerTest, ReadOnlyToggleFlipsTheStoredSettingAndAnnouncesEachChange) {
  int announcements = 0;
  const auto token = center.addObserver(std::string(settings_notifications::safeModeChanged),
                                        [&](const Notification&) { ++announcements; });
  // The setting is written during the choice itself, so the stored value can be read at once. The
  // check mark is compared only after the drain.
  choose(*controller->currentMenu().item("Read-Only Mode"));
  EXPECT_EQ(defaults->boolValue(settings::safeModeEnabled.key), true);
  choose(*controller->currentMenu().item("Read-Only Mode"));
  EXPECT_EQ(defaults->boolValue(settings::safeModeEnabled.key), false);
  EXPECT_EQ(announcements, 2);
  queue.drain();
  EXPECT_EQ(controller->currentMenu().item("Read-Only Mode")->state, MenuItemState::off);
}

TEST_F(StatusMenuControllerTest, WatchLiveAsksOnlyForAWholeLocalVolume) {
  const VolumeInfo volume = localVolume("/mnt/data", "Data");
  const VolumeInfo folder = localVolume("/srv/photos", "photos", "ext4", ScanRootKind::directory);
  const VolumeInfo network = localVolume("/mnt/nas", "nas", "nfs4");
  source.sources = {volume, folder, network};
  controller->refreshMenuContent();
  commands.confirms = false;
  choose(submenuItem("Data", "Watch Live"));
  commands.confirms = true;
  choose(submenuItem("Data", "Watch Live"));
  choose(submenuItem("photos", "Watch Live"));
  // Goes straight to `perform`, without looking for an item in the submenu. The network volume
  // must be ignored there too, with neither a question nor a start.
  controller->perform(StatusMenuAction::startWatching, network);
  // The first question is declined and starts nothing, the second is accepted and starts the
  // volume. The folder starts without being asked about.
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"confirmWholeVolumeWatch", "confirmWholeVolumeWatch",
                                                      "startWatching /mnt/data", "startWatching /srv/photos"}));
}

TEST_F(StatusMenuControllerTest, ForgetScanAsksWithTheWatchSentenceAndCancelChangesNothing) {
  const VolumeInfo volume = localVolume("/mnt/data", "Data");
  source.sources = {volume};
  source.addHandle(volume, VolumeTier::liveLocal, VolumeActorHandleStatus::watching);
  source.forgettable = {"/mnt/data"};
  controller->refreshMenuContent();
  // Taken as a copy, because the same item is chosen three times while the state behind it
  // changes.
  const MenuItem forget = submenuItem("Data", "Forget Scan");
  EXPECT_TRUE(forget.toolTip.ends_with("This also stops Watch for this volume."));
  commands.confirms = false;
  choose(forget);
  EXPECT_TRUE(commands.calls.empty());
  ASSERT_EQ(commands.alertMessages.size(), 1U);
  EXPECT_TRUE(commands.alertMessages[0].ends_with("Watch will stop."));
  commands.confirms = true;
  // The menu item is still the old one, but the source no longer lists the scan. The choice has to
  // be checked against the source as it is now, so not even the question appears.
  source.forgettable.clear();
  choose(forget);
  EXPECT_EQ(commands.alertMessages.size(), 1U) << "a scan no longer forgettable is left alone";
  source.forgettable = {"/mnt/data"};
  choose(forget);
  EXPECT_EQ(commands.calls, std::vector<std::string>{"forgetScan /mnt/data"});
}

TEST_F(StatusMenuControllerTest, ActionsIgnoreRepresentedObjectsOfTheWrongType) {
  // For `setRefreshRate` a MenuRateName is the right type with an unknown name; for the others it
  // is the wrong type. `std::monostate` carries nothing for any of them. Both must end without a
  // command, an exception or a stored rate.
  for (const auto action : {StatusMenuAction::openViewer, StatusMenuAction::startWatching, StatusMenuAction::showViewer,
                            StatusMenuAction::abortScan, StatusMenuAction::forgetScan, StatusMenuAction::stopAuthorizedRoot,
                            StatusMenuAction::forgetAuthorizationStatus, StatusMenuAction::setRefreshRate}) {
    controller->perform(action, MenuRateName{"bogus"});
    controller->perform(action, std::monostate{});
  }
  EXPECT_TRUE(commands.calls.empty());
  EXPECT_FALSE(defaults->stringValue(settings::uiRefreshRate.key));
}

TEST_F(StatusMenuControllerTest, RoutesTheFixedCommands) {
  for (const char* title : {"About Quorrel", "Settings\u2026", "Send Feedback\u2026", "Quit Quorrel"}) {
    choose(*controller->currentMenu().item(title));
  }
  controller->perform(StatusMenuAction::savePerformanceReport, {});  // sent by no item of the menu
  controller->requestUpdateCheck();
  center.post(std::string(settings_notifications::openMemoryTimelineRequested));
  queue.drain();
  EXPECT_EQ(commands.calls, (std::vector<std::string>{"openSettings about", "openSettings (kept)", "feedback", "quit",
                                                      "savePerformanceReport", "checkForUpdates", "memoryTimeline"}));
}

TEST_F(StatusMenuControllerTest, TheUpdateItemFollowsTheUpdateSurfaceWithoutSwappingAnOpenMenu) {
  EXPECT_EQ(updateItem(), nullptr) << "updates omitted";
  publishUpdates(true);
  // No drain is needed after publishing while the menu is closed: the item is there as soon as the
  // snapshot is set.
  ASSERT_NE(updateItem(), nullptr);
  EXPECT_TRUE(updateItem()->enabled);
  EXPECT_EQ(updateItem()->toolTip, "Up to date");

  controller->menuWillOpen();
  // Earlier publishing has already caused replacements, so the checks count from here instead of
  // from a fixed number.
  const int shown = port.replacements;
  publishUpdates(false);
  EXPECT_EQ(port.replacements, shown);
  EXPECT_TRUE(updateItem()->enabled) << "the open menu keeps its items";
  controller->menuDidClose();
  queue.drain();
  EXPECT_EQ(port.replacements, shown + 1);
  EXPECT_FALSE(updateItem()->enabled);
  EXPECT_EQ(updateItem()->toolTip, "Checking for updates");
}

TEST_F(StatusMenuControllerTest, RefreshRateSubmenuStoresChoicesAndFollowsTheSettings) {
  std::vector<std::string> posted;
  const auto rate = center.addObserver(std::string(settings::uiRefreshRate.notification),
                                       [&](const Notification&) { posted.push_back("rate"); });
  const auto cadence = center.addObserver(std::string(settings_notifications::watchVisualizationCadenceChanged),
                                          [&](const Notification&) { posted.push_back("cadence"); });
  // Nothing is stored yet, so these two check marks show the defaults: the standard rate, with
  // adaptive cadence on.
  EXPECT_EQ(submenuItem(refreshRateMenuTitle, "Standard (up to 1×/sec)").state, MenuItemState::on);
  EXPECT_EQ(submenuItem(refreshRateMenuTitle, adaptiveCadenceItemTitle).state, MenuItemState::on);
  choose(submenuItem(refreshRateMenuTitle, adaptiveCadenceItemTitle));
  EXPECT_EQ(defaults->boolValue(settings::watchVisualizationAdaptiveCadenceEnabled.key), false);
  queue.drain();
  EXPECT_EQ(submenuItem(refreshRateMenuTitle, adaptiveCadenceItemTitle).state, MenuItemState::off);
  // Switching the cadence posts its own notification once and leaves the one for the rate alone.
  EXPECT_EQ(posted, std::vector<std::string>{"cadence"});
}

TEST(RefreshRateMenu, UnknownRatesReadAsStandardAndAMissingSubmenuIsLeftAlone) {
  auto defaults = UserDefaults::open("refresh-rate-menu-test", {});
  defaults->set(settings::uiRefreshRate.key, std::string("ludicrous"));
  EXPECT_EQ(RefreshRateMenuSettings::read(*defaults).rate, UIRefreshRate::standard);
  // A menu without the submenu must come through with its single item and gain nothing.
  MenuModel empty{.title = "Quorrel", .items = {MenuItem::actionItem("Quit Quorrel", StatusMenuAction::quit)}};
  refreshRefreshRateMenuState(empty, {UIRefreshRate::fast, false});
  EXPECT_EQ(empty.items.size(), 1U);
  MenuModel menu{.title = "Quorrel", .items = {makeRefreshRateMenu({})}};
  refreshRefreshRateMenuState(menu, {UIRefreshRate::fast, false});
  // Index 2 is the rate chosen by `fast`, and index 4 has to stay off. The last child is the
  // adaptive cadence item, which follows the `false` passed beside the rate.
  EXPECT_EQ(menu.items[0].children[2].state, MenuItemState::on);
  EXPECT_EQ(menu.items[0].children[4].state, MenuItemState::off);
  EXPECT_EQ(menu.items[0].children.back().state, MenuItemState::off);
}

}  // namespace
}  // namespace quorrel
