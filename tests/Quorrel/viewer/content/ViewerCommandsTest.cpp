/*
 * Tests the viewer's menu commands against a model built by a harness. ViewerCommands takes that
 * model and an Environment of settings, notifications, windows and callbacks; state says whether a
 * command is enabled, checked or hidden, and perform carries it out. The fixture replaces
 * previews, duplicate analysis and auxiliary windows with recorders, so effects are read from
 * plain lists. Work posted to the harness queue runs when a test drains it, which separates what
 * happens at once from what happens later.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/actions/ActionError.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/content/ViewerCommands.h"
#include "tests/Quorrel/viewer/model/ViewerModelHarness.h"

namespace quorrel {
namespace {

using testing::ViewerModelHarness;

// A window that records how it was presented and closed.
struct RecordedAuxiliaryWindow final : ViewerAuxiliaryWindow {
  // Keeps a reference to the list, which therefore has to outlive the window.
  explicit RecordedAuxiliaryWindow(std::vector<std::string>& events) : log(events) {}
  // Logs on every call, so presenting an existing window again shows up as one more entry.
  void present(const std::optional<std::string>& bandID) override { log.push_back(bandID.value_or("no band")); }
  void close() override { log.push_back("closed"); }
  std::vector<std::string>& log;
};

class ViewerCommandsTest : public ::testing::Test {
 protected:
  // Leaves a model that holds a two-file tree and is still scanning. One test also calls this
  // directly to get a fresh model in the middle of its run.
  void SetUp() override {
    model = harness.make();
    model->adoptSnapshot(ViewerModelHarness::tree(2), 1);
    harness.queue.drain();
  }
  // Runs leftover work while the harness, the model and the recorders still exist.
  void TearDown() override { harness.queue.drain(); }

  // Builds commands for the model held at the time of the call, so a test that replaces the model
  // calls this afterwards. Passing false leaves the windows pointer null. The callbacks capture
  // the fixture and write to its lists.
  ViewerCommands commands(bool withWindows = true) {
    ViewerCommands::Environment environment;
    environment.settings = harness.settings;
    environment.notifications = &harness.notifications;
    environment.preview = [this](const std::string& path) { previews.push_back(path); };
    environment.windows = withWindows ? &windows : nullptr;
    environment.showDuplicateAnalysis = [this](const std::string& root) { duplicates.push_back(root); };
    return ViewerCommands(model, std::move(environment));
  }

  ViewerModelHarness harness;
  std::shared_ptr<ViewerViewModel> model;
  std::vector<std::string> windowLog;
  int inspectorsMade = 0;
  // Only the inspector and the storage dashboard are built.
  ViewerAuxiliaryWindows::Factories factories() {
    // The slots are indexed by the number of the window kind, and those not assigned below keep
    // their default value.
    ViewerAuxiliaryWindows::Factories made;
    made[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::inspector)] = [this](ViewerViewModel&) {
      ++inspectorsMade;
      return std::make_unique<RecordedAuxiliaryWindow>(windowLog);
    };
    made[static_cast<std::size_t>(ViewerAuxiliaryWindowKind::storageDashboard)] = [this](ViewerViewModel&) {
      return std::make_unique<RecordedAuxiliaryWindow>(windowLog);
    };
    return made;
  }
  // Stands after the log and the counter because its factories write to both. Members are
  // destroyed in reverse order, so the windows go before the log they refer to.
  ViewerAuxiliaryWindows windows{factories()};
  std::vector<std::string> previews;
  std::vector<std::string> duplicates;
};

TEST_F(ViewerCommandsTest, EachCommandIsEnabledByItsRule) {
  const std::string root(ViewerModelHarness::root);
  struct Case {
    std::string name;
    std::function<void(ViewerViewModel&)> setUp;
    std::vector<ViewerCommand> enabled;  // of the commands below
  };
  // The enabled commands are collected in this order and compared as a vector, so the expected
  // lists must keep it too. The changes command has no factory in the fixture, and none of the
  // cases expects it to be enabled.
  const std::vector<ViewerCommand> probed{ViewerCommand::rescanNow,
                                          ViewerCommand::abortScan,
                                          ViewerCommand::verifiedDuplicates,
                                          ViewerCommand::parentFolder,
                                          ViewerCommand::scanRoot,
                                          ViewerCommand::quickLook,
                                          ViewerCommand::showInspector,
                                          ViewerCommand::revealInFileManager,
                                          ViewerCommand::changes,
                                          ViewerCommand::storageAccounting};
  // Read in pairs, the cases show single rules. A recovery takes Abort away during a scan and
  // Verified Duplicates after it, but leaves Re-scan enabled. A saved scan keeps the folder
  // commands and Storage Accounting, and loses those that need the real files or a new scan.
  const std::vector<Case> cases{
      {"scanning", [](ViewerViewModel&) {}, {ViewerCommand::abortScan, ViewerCommand::storageAccounting}},
      {"recovering while scanning",
       [](ViewerViewModel& m) { m.recoveryActivity = ViewerRecoveryActivity::targeted; },
       {ViewerCommand::storageAccounting}},
      {"complete, zoomed in the side pane only",
       [&](ViewerViewModel& m) {
         m.scanState = ViewerScanState::complete;
         // Zooming just the side pane enables Scan Root but not Parent Folder, so the two commands
         // look at different parts of the navigation state.
         m.navigation().zoomSidePane(root + "/f0");
       },
       {ViewerCommand::rescanNow, ViewerCommand::verifiedDuplicates, ViewerCommand::scanRoot,
        ViewerCommand::storageAccounting}},
      {"complete, recovering, selected, zoomed",
       [&](ViewerViewModel& m) {
         m.scanState = ViewerScanState::complete;
         m.recoveryActivity = ViewerRecoveryActivity::full;
         m.navigation().zoom(root + "/f0");
         // The selection is what enables Quick Look, the Inspector and Reveal; the zoom accounts
         // for Parent Folder.
         m.navigation().selectNode(root + "/f1", ViewerViewModel::SelectionHistoryPolicy::committed);
       },
       {ViewerCommand::rescanNow, ViewerCommand::parentFolder, ViewerCommand::scanRoot, ViewerCommand::quickLook,
        ViewerCommand::showInspector, ViewerCommand::revealInFileManager, ViewerCommand::storageAccounting}},
      {"an opened saved scan, selected, zoomed: browsing only",
       [&](ViewerViewModel& m) {
         m.importedSavedScan = ImportedSavedScanPresentation{Uuid::random(), Timestamp{}, "Projects"};
         m.scanState = ViewerScanState::complete;
         m.navigation().zoom(root + "/f0");
         m.navigation().selectNode(root + "/f1", ViewerViewModel::SelectionHistoryPolicy::committed);
       },
       {ViewerCommand::parentFolder, ViewerCommand::scanRoot, ViewerCommand::storageAccounting}},
  };
  for (const Case& each : cases) {
    // Starts over with a new scanning model, so that zoom, selection or recovery from the previous
    // case cannot carry over.
    SetUp();
    each.setUp(*model);
    const ViewerCommands under = commands();
    std::vector<ViewerCommand> enabled;
    for (const ViewerCommand command : probed) {
      if (under.state(command).enabled) {
        enabled.push_back(command);
      }
    }
    EXPECT_EQ(enabled, each.enabled) << each.name;
  }
  // Storage Accounting was enabled in all the cases above, even without a selection, so here the
  // missing windows are what disables it.
  EXPECT_FALSE(commands(false).state(ViewerCommand::storageAccounting).enabled) << "no windows";
  model.reset();
  // An empty model and an empty Environment must still give a disabled state and not a crash.
  EXPECT_FALSE(ViewerCommands({}, {}).state(ViewerCommand::rescanNow).enabled) << "no viewer";
}

TEST_F(ViewerCommandsTest, TheHeatmapIsHiddenUnlessItsSettingIsOnAndKindsAreChecked) {
  ViewerCommands under = commands();
  // The three flags are enabled, checked and hidden, in that order.
  EXPECT_EQ(under.state(ViewerCommand::heatmap), (ViewerCommandState{false, false, true}));
  // perform applies the same rule as state: calling a hidden command directly leaves the treemap
  // active.
  under.perform(ViewerCommand::heatmap);
  EXPECT_EQ(*model->navigation().activeVisualization, VisualizationKind::treemap) << "absent setting: does nothing";
  // A stored false has to act just like the absent setting checked above.
  harness.settings->set(settings::heatmapVisualizationEnabled.key, DefaultsValue(false));
  EXPECT_TRUE(under.state(ViewerCommand::heatmap).hidden);

  harness.settings->set(settings::heatmapVisualizationEnabled.key, DefaultsValue(true));
  // The commands object was made before the setting changed, so the setting must be looked up on
  // use and not kept from construction.
  under.perform(ViewerCommand::heatmap);
  EXPECT_EQ(under.state(ViewerCommand::heatmap), (ViewerCommandState{true, true, false}));
  EXPECT_EQ(under.state(ViewerCommand::treemap), (ViewerCommandState{true, false, false}));
  // Compared with the model's own flag and not a fixed value, so the check holds whatever the
  // default is, before and after the command.
  EXPECT_EQ(under.state(ViewerCommand::fileKinds).checked, *model->viewOptions().showFileKindStats);
  under.perform(ViewerCommand::fileKinds);
  EXPECT_EQ(under.state(ViewerCommand::fileKinds).checked, *model->viewOptions().showFileKindStats);
}

TEST_F(ViewerCommandsTest, AWindowOpenedTwiceIsReusedAndABandIsNotCarriedToTheMenu) {
  ViewerCommands under = commands();
  under.perform(ViewerCommand::showInspector);
  EXPECT_EQ(inspectorsMade, 0) << "no selection: nothing opens";
  model->navigation().selectNode(std::string(ViewerModelHarness::root) + "/f0", ViewerViewModel::SelectionHistoryPolicy::committed);
  under.perform(ViewerCommand::showInspector);
  under.perform(ViewerCommand::showInspector);
  EXPECT_EQ(inspectorsMade, 1);
  // The dashboard opens on a band first and from the menu next. The second present must log "no
  // band", or the old band would stick to the window.
  under.showStorageDashboard("band-free");
  under.perform(ViewerCommand::storageAccounting);
  windows.closeAll();
  // Two presents of the inspector, two of the dashboard, then one close for each of the two
  // windows. A window made twice would add another "closed".
  EXPECT_EQ(windowLog, (std::vector<std::string>{"no band", "no band", "band-free", "no band", "closed", "closed"}));

  under.perform(ViewerCommand::quickLook);
  // The model has not left the scanning state, so this does nothing even with a file selected.
  under.perform(ViewerCommand::verifiedDuplicates);
  EXPECT_EQ(previews, std::vector<std::string>{std::string(ViewerModelHarness::root) + "/f0"});
  EXPECT_TRUE(duplicates.empty()) << "still scanning";
}

TEST_F(ViewerCommandsTest, AbortShowsRestartAtOnceAndAScanThatCompletedMeanwhileIsNotLeftAborted) {
  ViewerCommands under = commands();
  // Sets up the race: the actor finds no scan to abort, because its own status already says the
  // scan is complete.
  harness.actor->abortOutcome = CoordinatedVolumeActor::ScanAbortOutcome::notActive;
  harness.actor->snapshot.scanStatus.initialScanState = VolumeScanState::complete;
  under.perform(ViewerCommand::abortScan);
  // Checked before the queue is drained, so the state must change inside perform, without waiting
  // for the actor's answer. That is also why Re-scan is enabled straight away.
  EXPECT_EQ(*model->scanState, ViewerScanState::aborted) << "at once";
  EXPECT_TRUE(under.state(ViewerCommand::rescanNow).enabled);
  // The answer arrives here. "Not active" together with a complete status turns the early aborted
  // state into complete.
  harness.queue.drain();
  EXPECT_EQ(*model->scanState, ViewerScanState::complete);

  // Back to scanning, since Abort is not enabled otherwise. The actor's status still says
  // complete, so this time the outcome alone must keep the model aborted.
  model->scanState = ViewerScanState::scanning;
  harness.actor->abortOutcome = CoordinatedVolumeActor::ScanAbortOutcome::aborted;
  under.perform(ViewerCommand::abortScan);
  harness.queue.drain();
  EXPECT_EQ(*model->scanState, ViewerScanState::aborted);
}

// The item menus' keys act on the selection; an opened saved scan has no files to act on.
TEST_F(ViewerCommandsTest, TheSelectionsFileActionKeys) {
  // Read-only mode is a service given to the model when it is made, so the one from SetUp is
  // replaced. In that mode both commands stay enabled but are refused with a toast, which shows
  // that they reached the model without removing a file.
  ViewerViewModel::Services services = harness.services();
  services.isReadOnlyMode = [] { return true; };
  ViewerViewModel::Arguments arguments;
  arguments.rootPath = std::string(ViewerModelHarness::root);
  arguments.volumeActor = harness.actor;
  arguments.investigationFilterStore = harness.filterStore;
  model = ViewerViewModel::make(services, std::move(arguments));
  model->adoptSnapshot(ViewerModelHarness::tree(2), 1);
  harness.queue.drain();
  const std::string item = std::string(ViewerModelHarness::root) + "/f0";
  // Made after the replacement, so that it acts on the read-only model.
  ViewerCommands under = commands();
  for (const ViewerCommand command : {ViewerCommand::moveToTrash, ViewerCommand::deletePermanently}) {
    EXPECT_FALSE(under.state(command).enabled) << viewerCommandLabel(command).title << ": nothing selected";
  }

  model->navigation().selectNode(item, ViewerViewModel::SelectionHistoryPolicy::committed);
  for (const ViewerCommand command : {ViewerCommand::moveToTrash, ViewerCommand::deletePermanently}) {
    ASSERT_TRUE(under.state(command).enabled) << viewerCommandLabel(command).title;
    // Clears the toast of the previous command; otherwise the second pass could succeed on the
    // first one's message.
    if (*model->toasts().activeToast) {
      model->toasts().dismiss((*model->toasts().activeToast)->id);
    }
    under.perform(command);
    // Must hold before the message is read, as the toast is an optional.
    ASSERT_TRUE(model->toasts().activeToast->has_value()) << viewerCommandLabel(command).title << " reached the model";
    EXPECT_EQ((*model->toasts().activeToast)->message, ActionError::of(ActionErrorCode::safeModeEnabled).errorDescription())
        << "a changing action, refused in Read-Only Mode";
  }
  // The selection and the commands object stay as they were, so marking the model as a saved scan
  // is the one thing that disables both commands.
  model->importedSavedScan = ImportedSavedScanPresentation{Uuid::random(), Timestamp{}, "Projects"};
  for (const ViewerCommand command : {ViewerCommand::moveToTrash, ViewerCommand::deletePermanently}) {
    EXPECT_FALSE(under.state(command).enabled) << viewerCommandLabel(command).title << " in a saved scan";
  }
}

TEST_F(ViewerCommandsTest, FocusRequestsNameTheirViewerSoOnlyItsViewsTakeTheFocus) {
  std::vector<std::string> objects;
  std::vector<NotificationObserverToken> observers;
  // Listens to both notifications and stores the object of each post, with an empty string when
  // there is none. Delivery goes through the harness queue, so the list stays empty until that is
  // drained.
  for (const std::string_view name :
       {ViewerCommands::focusVisualizationNotification, ViewerCommands::focusFileListNotification}) {
    observers.push_back(harness.notifications.addObserver(
        std::string(name), harness.queue, [&objects](const Notification& posted) { objects.push_back(posted.object.value_or("")); }));
  }
  ViewerCommands under = commands();
  under.perform(ViewerCommand::focusVisualization);
  under.perform(ViewerCommand::focusFileList);
  harness.queue.drain();
  // Two windows can show one root: the root path does not tell them apart.
  EXPECT_EQ(objects, std::vector<std::string>(2, model->viewerInstanceID().text()));
}

// Walks the enum by number, which needs values running from 0 to viewerCommandCount - 1 without
// gaps. The list therefore fixes the order of the enumerators as well: a command added in the
// middle needs its line at the same place.
TEST(ViewerCommand, MenuTitlesAndShortcuts) {
  std::vector<std::string> lines;
  for (std::size_t index = 0; index < viewerCommandCount; ++index) {
    const ViewerCommandLabel label = viewerCommandLabel(static_cast<ViewerCommand>(index));
    lines.push_back(std::string(label.title) + " " + std::string(label.shortcut));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Save Completed Scan\u2026 Ctrl+S",
                                             "Re-scan Now Ctrl+R",
                                             "Abort Scan Ctrl+.",
                                             "Back Ctrl+[",
                                             "Forward Ctrl+]",
                                             "Parent Folder Ctrl+Up",
                                             "Scan Root Ctrl+Shift+Up",
                                             "Treemap Ctrl+1",
                                             "Sunburst Ctrl+2",
                                             "Largest Files Ctrl+3",
                                             "Columns Ctrl+4",
                                             "Heatmap Ctrl+5",
                                             "Growth Ctrl+6",
                                             "Search and Filter\u2026 Ctrl+F",
                                             "File Kinds Ctrl+Alt+K",
                                             "Focus Visualization Ctrl+Alt+V",
                                             "Focus File List Ctrl+Alt+L",
                                             "Quick Preview Space",
                                             "Reveal in File Manager Ctrl+Alt+R",
                                             "Show Inspector Ctrl+I",
                                             "Changes Ctrl+Shift+C",
                                             "Storage Accounting Ctrl+Shift+D",
                                             "Age & Size Analysis Ctrl+Shift+Y",
                                             "Verified Duplicates Ctrl+Shift+U",
                                             "Move to Trash Ctrl+Backspace",
                                             "Delete Permanently\u2026 Ctrl+Shift+Backspace"}));
}

}  // namespace
}  // namespace quorrel
