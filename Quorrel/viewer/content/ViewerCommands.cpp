/*
 * Answers for each viewer command whether it can be used and carries it out. Two small tables sort
 * commands into those that show a visualization and those that open an auxiliary window; the rest
 * are handled one by one. isAvailable asks whether the environment supplies what a command needs,
 * and isEnabled adds the model's current state. Both state, which describes a menu item, and
 * perform go through isEnabled, so a command shown as disabled does nothing when invoked. The
 * model is held weakly and locked for the length of a call.
 */
#include "Quorrel/viewer/content/ViewerCommands.h"

#include <utility>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"

namespace quorrel {
namespace {

// An empty result means the command does not choose a visualization. state uses the kind for the
// check mark and perform uses it to switch, so a new visualization command needs a case here for
// both.
std::optional<VisualizationKind> viewerCommandKind(ViewerCommand command) {
  switch (command) {
    case ViewerCommand::treemap: return VisualizationKind::treemap;
    case ViewerCommand::sunburst: return VisualizationKind::sunburst;
    case ViewerCommand::largestFiles: return VisualizationKind::leaderboard;
    case ViewerCommand::columns: return VisualizationKind::columns;
    case ViewerCommand::heatmap: return VisualizationKind::heatmap;
    case ViewerCommand::growth: return VisualizationKind::growth;
    default: return std::nullopt;
  }
}

// A command listed here gets its availability from the window opener and is carried out by open,
// so it needs no case in the later switch of isAvailable or perform.
std::optional<ViewerAuxiliaryWindowKind> viewerCommandWindow(ViewerCommand command) {
  switch (command) {
    case ViewerCommand::showInspector: return ViewerAuxiliaryWindowKind::inspector;
    case ViewerCommand::changes: return ViewerAuxiliaryWindowKind::changeLog;
    case ViewerCommand::storageAccounting: return ViewerAuxiliaryWindowKind::storageDashboard;
    case ViewerCommand::ageSizeAnalysis: return ViewerAuxiliaryWindowKind::ageSizeAnalysis;
    case ViewerCommand::searchAndFilter: return ViewerAuxiliaryWindowKind::investigationFilter;
    default: return std::nullopt;
  }
}

// What an opened saved scan cannot do: it has no live scan and no files to act on.
bool isLiveScanCommand(ViewerCommand command) {
  // The default is false, so a new command stays usable on an opened saved scan until it is listed
  // here.
  switch (command) {
    case ViewerCommand::rescanNow:
    case ViewerCommand::abortScan:
    case ViewerCommand::quickLook:
    case ViewerCommand::revealInFileManager:
    case ViewerCommand::showInspector:
    case ViewerCommand::changes:
    case ViewerCommand::verifiedDuplicates:
    case ViewerCommand::saveCompletedScan:
    case ViewerCommand::moveToTrash:
    case ViewerCommand::deletePermanently: return true;
    default: return false;
  }
}

// The selected item's file action, as an item menu asks it (what it frees is not known here).
void requestSelectionAction(ViewerViewModel& model, ActionRequestKind kind) {
  ActionRequest request;
  request.kind = kind;
  // The first star reads the property and the second its optional, so a selection must exist.
  // perform is the caller, and isEnabled has by then required one for reveal, Trash and delete.
  request.target = **model.navigation().selectedNodePath;
  model.fileActions().requestAction(std::move(request));
}

}  // namespace

ViewerCommands::ViewerCommands(std::weak_ptr<ViewerViewModel> model, Environment environment)
    : model_(std::move(model)), environment_(std::move(environment)) {}

bool ViewerCommands::heatmapSettingOn() const {
  // Missing settings and a value that was not stored both read as off.
  return environment_.settings &&
         environment_.settings->boolValue(settings::heatmapVisualizationEnabled.key).value_or(false);
}

// Checks that the callback or window opener a command depends on is there. perform calls
// saveCompletedScan, preview and showDuplicateAnalysis without testing them again, so a command
// with a new callback needs a case here too.
bool ViewerCommands::isAvailable(ViewerCommand command) const {
  if (const auto window = viewerCommandWindow(command)) {
    return environment_.windows != nullptr && environment_.windows->canOpen(*window);
  }
  switch (command) {
    case ViewerCommand::verifiedDuplicates: return static_cast<bool>(environment_.showDuplicateAnalysis);
    case ViewerCommand::saveCompletedScan: return static_cast<bool>(environment_.saveCompletedScan);
    case ViewerCommand::quickLook: return static_cast<bool>(environment_.preview);
    default: return true;
  }
}

// Rules a command out in stages: first by the environment, then for an opened saved scan, then by
// the model's state. Commands without a case of their own, such as Treemap or File Kinds, are
// enabled once they pass the first two stages.
bool ViewerCommands::isEnabled(const ViewerViewModel& model, ViewerCommand command) const {
  if (!isAvailable(command)) {
    return false;
  }
  if (model.isImportedSavedScan() && isLiveScanCommand(command)) {
    return false;
  }
  const bool scanning = *model.scanState == ViewerScanState::scanning;
  const bool recovering = model.recoveryActivity->has_value();
  const bool selected = model.navigation().selectedNodePath->has_value();
  switch (command) {
    case ViewerCommand::showInspector: return selected;
    case ViewerCommand::saveCompletedScan:
      // With no callback to ask, no file operation is taken to be running, and the model alone
      // decides.
      return model.canSaveCompletedScan() &&
             !(environment_.isSavedScanFileOperationRunning && environment_.isSavedScanFileOperationRunning());
    // Recovery can run while the scan state is complete, so both are tested.
    case ViewerCommand::verifiedDuplicates: return !recovering && *model.scanState == ViewerScanState::complete;
    case ViewerCommand::back: return *model.navigation().canGoBack;
    case ViewerCommand::forward: return *model.navigation().canGoForward;
    case ViewerCommand::parentFolder: return *model.navigation().treemapZoomedPath != *model.rootPath;
    case ViewerCommand::scanRoot:
      // Either pane being away from the root is enough. With the treemap at the root and the side
      // pane in a subfolder, Scan Root is enabled while Parent Folder, which looks at the treemap
      // alone, is not.
      return *model.navigation().treemapZoomedPath != *model.rootPath || *model.navigation().sidePaneZoomedPath != *model.rootPath;
    case ViewerCommand::rescanNow: return !scanning;
    // A scanning state is not enough: the abort also needs a volume actor in the model and no
    // recovery under way.
    case ViewerCommand::abortScan: return scanning && !recovering && model.volumeActor != nullptr;
    case ViewerCommand::quickLook: return selected;
    case ViewerCommand::revealInFileManager: return selected;
    case ViewerCommand::heatmap: return heatmapSettingOn();
    // Read-Only Mode is left to the model, whose refusal says why in a toast.
    case ViewerCommand::moveToTrash:
    case ViewerCommand::deletePermanently: return selected;
    default: return true;
  }
}

// Once the model is gone the command is disabled and the other fields keep their defaults, since
// they are read from the model or follow it.
ViewerCommandState ViewerCommands::state(ViewerCommand command) const {
  const auto model = model_.lock();
  ViewerCommandState state;
  state.enabled = model && isEnabled(*model, command);
  if (!model) {
    return state;
  }
  if (const auto kind = viewerCommandKind(command)) {
    // The check mark follows the active visualization, not the enabled flag. A heatmap that is
    // still active stays checked while its setting is off, although the item is then hidden and
    // disabled.
    state.checked = *model->navigation().activeVisualization == *kind;
  }
  if (command == ViewerCommand::heatmap) {
    state.hidden = !heatmapSettingOn();
  }
  if (command == ViewerCommand::fileKinds) {
    state.checked = *model->viewOptions().showFileKindStats;
  }
  return state;
}

// Does nothing if the model is gone or there is no window opener. showStorageDashboard comes
// straight here without isEnabled, so both tests are needed even though perform has already made
// them.
void ViewerCommands::open(ViewerAuxiliaryWindowKind kind, const std::optional<std::string>& bandID) {
  const auto model = model_.lock();
  if (model && environment_.windows != nullptr) {
    environment_.windows->open(kind, *model, bandID);
  }
}

void ViewerCommands::showStorageDashboard(const std::optional<std::string>& bandID) {
  open(ViewerAuxiliaryWindowKind::storageDashboard, bandID);
}

void ViewerCommands::perform(ViewerCommand command) {
  const auto model = model_.lock();
  // Tested again at the moment of use, because the selection or scan state may have changed since
  // a menu asked for it. The unchecked dereferences and callbacks below rely on this test.
  if (!model || !isEnabled(*model, command)) {
    return;
  }
  // Visualization and window commands return early, so the last switch is left with the commands
  // neither table knows.
  if (const auto kind = viewerCommandKind(command)) {
    model->navigation().showVisualization(*kind);
    return;
  }
  if (const auto window = viewerCommandWindow(command)) {
    // Opening the change log is the one window command recorded as activity here, and it is
    // recorded before the window opens.
    if (*window == ViewerAuxiliaryWindowKind::changeLog) {
      model->analytics().recordActivity([](AnalyticsActivityRecorder& recorder) {
        recorder.recordPanelOpened(AnalyticsEvent::Panel::changeLog, 1);
      });
    }
    open(*window);
    return;
  }
  switch (command) {
    case ViewerCommand::saveCompletedScan: environment_.saveCompletedScan(); break;
    case ViewerCommand::rescanNow: model->rescans().rescan(AnalyticsEvent::ScanSource::userInterface); break;
    case ViewerCommand::abortScan: model->abortScan(); break;
    case ViewerCommand::back: model->navigation().navigateHistory(HistoryStep::back); break;
    case ViewerCommand::forward: model->navigation().navigateHistory(HistoryStep::forward); break;
    case ViewerCommand::parentFolder: model->navigation().navigateToParent(); break;
    case ViewerCommand::scanRoot: model->navigation().navigateToRoot(); break;
    // Inverts the current option; the same value gives the check mark in state.
    case ViewerCommand::fileKinds: model->viewOptions().setShowFileKindStats(!*model->viewOptions().showFileKindStats); break;
    case ViewerCommand::focusVisualization:
    case ViewerCommand::focusFileList:
      // The focus commands are sent as notifications that carry the viewer's instance ID, which
      // lets a receiver tell which viewer is meant. Without a notification target they do nothing,
      // although they still count as enabled.
      if (environment_.notifications != nullptr) {
        environment_.notifications->post(
            Notification{std::string(command == ViewerCommand::focusVisualization ? focusVisualizationNotification
                                                                                  : focusFileListNotification),
                         {},
                         model->viewerInstanceID().text()});
      }
      break;
    // Both preconditions come from isEnabled: the preview callback exists and an item is selected.
    case ViewerCommand::quickLook: environment_.preview(**model->navigation().selectedNodePath); break;
    case ViewerCommand::revealInFileManager: requestSelectionAction(*model, ActionRequestKind::reveal); break;
    case ViewerCommand::moveToTrash: requestSelectionAction(*model, ActionRequestKind::moveToTrash); break;
    case ViewerCommand::deletePermanently: requestSelectionAction(*model, ActionRequestKind::delete_); break;
    case ViewerCommand::verifiedDuplicates: environment_.showDuplicateAnalysis(*model->rootPath); break;
    default: break;
  }
}

}  // namespace quorrel
