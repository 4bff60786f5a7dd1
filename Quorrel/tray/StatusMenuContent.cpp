/*
 * Builds the whole status menu as plain data from a source of app state and a few settings,
 * without changing either. The top level adds the scan commands, then the scan sources for the
 * distribution mode, the open viewers and the fixed items; each volume or granted root gets a
 * submenu headed by its scan status. Items carry an action and, where it needs a target, an object
 * such as a volume, root, path or authorization ID. Helpers that append sections add their own
 * separators, so that an empty section leaves no stray line. The functions at the end supply
 * placeholder volume data, running scans and the forget prompt.
 */
#include "Quorrel/tray/StatusMenuContent.h"

#include "Quorrel/coverageviews/CompletenessWording.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/VisualizationKind.h"
#include "platform/format/DisplayText.h"
#include "platform/text/CountedNoun.h"

namespace quorrel {
namespace {

// Null means the root has no handle, which callers treat as a state of its own. The pointer leads
// into the source's handles, so use it during the build and do not keep it.
const VolumeActorHandle* handleFor(const StatusMenuSource& source, const std::string& rootURL) {
  const auto& handles = source.handles();
  const auto found = handles.find(rootURL);
  return found == handles.end() ? nullptr : &found->second;
}

// This and the next two helpers take an item by value and hand it back changed, so calls can be
// nested around a fresh item.
MenuItem withShortcut(MenuItem item, std::string shortcut) {
  item.shortcut = std::move(shortcut);
  return item;
}

MenuItem withObject(MenuItem item, MenuRepresentedObject object) {
  item.representedObject = std::move(object);
  return item;
}

MenuItem withSymbol(MenuItem item, std::string symbolName, std::string description) {
  item.symbolName = std::move(symbolName);
  item.imageDescription = std::move(description);
  return item;
}

std::string_view evidenceSymbol(CompletenessState state) {
  switch (state) {
    case CompletenessState::complete: return "checkmark.seal.fill";
    case CompletenessState::partial: return "eye.circle";
    case CompletenessState::estimated: return "ruler.fill";
    case CompletenessState::unavailable: return "questionmark.circle.fill";
  }
  // Reached only by a value outside the enum. With no default label in the switch, the compiler
  // can warn when a new state lacks a case.
  return "questionmark.circle.fill";
}

std::string statusText(const MenuBarTargetScanState& state) {
  switch (state.status) {
    case VolumeActorHandleStatus::scanning: {
      std::string label(scanActivityLabel(state.scanActivity));
      // Without progress the activity label stands alone, rather than claiming zero files.
      if (!state.progress) {
        return label;
      }
      // With one file seen the text is the label, a dash and "1 file"; with 12 it ends in "12
      // files".
      const std::int64_t files = state.progress->filesSeen;
      return label + " \u2014 " + std::to_string(files) + " " + std::string(nounFor(files, "file", "files"));
    }
    case VolumeActorHandleStatus::idle: return "Idle";
    case VolumeActorHandleStatus::watching: return "Watching live";
    case VolumeActorHandleStatus::snapshot: return "Snapshot only";
    case VolumeActorHandleStatus::aborted: return "Scan aborted";
    case VolumeActorHandleStatus::disconnected: return "Disconnected";
  }
  return "Idle";
}

// The root's state, evidence and reason lines, "Abort Scan" during an initial scan, then a
// separator; nothing at all for a root nothing is known of.
void appendScanStatusItems(std::vector<MenuItem>& items, const StatusMenuSource& source, const std::string& rootURL) {
  const auto state = source.menuBarTargetScanState(rootURL);
  if (!state) {
    return;
  }
  items.push_back(MenuItem::note("Status: " + statusText(*state)));
  if (const auto completeness = source.viewerCompleteness(rootURL)) {
    // The chip's one-line help: visualisation, state, assessed subjects and what the state means.
    const std::string help = completeness->accessibilityText();
    MenuItem evidence = MenuItem::note("Evidence: " + std::string(visualizationTitle(completeness->visualization)) +
                                           " \u2014 " + std::string(completenessStateTitle(completeness->state)),
                                       help);
    // The same help text serves as the tool tip and as the symbol's description.
    items.push_back(withSymbol(std::move(evidence), std::string(evidenceSymbol(completeness->state)), help));
  }
  // A state can be known while the handle is missing or has no reason; an empty reason is skipped
  // as it would show a blank line. The text is repeated as the tool tip.
  if (const auto* handle = handleFor(source, rootURL); handle && handle->statusReason && !handle->statusReason->empty()) {
    items.push_back(MenuItem::note(*handle->statusReason, *handle->statusReason));
  }
  // Both tests are needed: a scan of any other activity shows its status but offers no abort.
  if (state->status == VolumeActorHandleStatus::scanning && state->scanActivity == VolumeScanActivity::initial) {
    MenuItem abort = MenuItem::actionItem("Abort Scan", StatusMenuAction::abortScan, "Stop this initial scan and keep the partial results");
    items.push_back(withSymbol(withObject(std::move(abort), MenuRootPath{rootURL}), "stop.circle", "Abort Scan"));
  }
  // Added here and not by the callers, so a root without a state does not start its submenu with a
  // separator.
  items.push_back(MenuItem::separator());
}

MenuItem makeForgetScanItem(const StatusMenuSource& source, const std::string& rootURL) {
  const auto* handle = handleFor(source, rootURL);
  // A root without a handle counts as not watched, so the tip leaves out the sentence about Watch.
  const bool watching = handle && handle->status == VolumeActorHandleStatus::watching;
  std::string tip = "Forget this scan's data to free memory. Files and Memory Timeline history are not changed.";
  if (watching) {
    tip += " This also stops Watch for this volume.";
  }
  return withObject(MenuItem::actionItem("Forget Scan", StatusMenuAction::forgetScan, std::move(tip)), MenuRootPath{rootURL});
}

// "Watch Live" without a live runtime, "Stop Watching" with one.
MenuItem makeWatchItem(const VolumeActorHandle* handle, StatusMenuAction start, StatusMenuAction stop) {
  // The tier decides, not the status: a live root that is scanning again still offers "Stop
  // Watching". The caller supplies both actions because volumes and granted roots use different
  // ones.
  if (handle && handle->tier == VolumeTier::liveLocal) {
    return MenuItem::actionItem("Stop Watching", stop,
                                "Stop receiving live filesystem updates and retain this scan as a snapshot");
  }
  return MenuItem::actionItem("Watch Live", start,
                              "Start watching and run a fresh whole-root scan before treating results as current");
}

// Three marks: off when the root has no handle, on when it is live, and mixed when it has a handle
// of another tier, such as a finished scan that is not watched.
MenuItemState volumeState(const VolumeActorHandle* handle) {
  if (!handle) {
    return MenuItemState::off;
  }
  return handle->tier == VolumeTier::liveLocal ? MenuItemState::on : MenuItemState::mixed;
}

MenuItem makeVolumeSubmenu(const StatusMenuSource& source, const VolumeInfo& volume) {
  std::vector<MenuItem> items;
  appendScanStatusItems(items, source, volume.rootURL);
  // The item carries the whole VolumeInfo, since the command that opens a viewer takes one and not
  // a path.
  items.push_back(withObject(MenuItem::actionItem("Open Viewer", StatusMenuAction::openViewer, "Open this volume in the Quorrel viewer"), volume));
  const auto* handle = handleFor(source, volume.rootURL);
  // A volume that cannot deliver live updates gets no watch item at all, not a disabled one.
  if (volume.supportsLiveUpdates()) {
    items.push_back(withObject(makeWatchItem(handle, StatusMenuAction::startWatching, StatusMenuAction::stopWatching), volume));
  }
  // The separator belongs to the forget item and is added only with it.
  if (source.canForgetScan(volume.rootURL)) {
    items.push_back(MenuItem::separator());
    items.push_back(makeForgetScanItem(source, volume.rootURL));
  }
  MenuItem submenu = MenuItem::submenu(displayedName(volume.name), std::move(items));
  submenu.state = volumeState(handle);
  return submenu;
}

// Follows the layout of a volume's submenu, but its items carry the AuthorizedRoot and use the
// actions meant for one. The submenu itself gets no check mark.
MenuItem makeAuthorizedRootSubmenu(const StatusMenuSource& source, const AuthorizedRoot& root) {
  std::vector<MenuItem> items;
  appendScanStatusItems(items, source, root.url);
  items.push_back(withObject(
      MenuItem::actionItem("Open Viewer", StatusMenuAction::openAuthorizedRoot, "Open this authorized root in the Quorrel viewer"), root));
  const auto* handle = handleFor(source, root.url);
  // Only a handle knows the real volume. Before one exists, the placeholder answers whether live
  // updates are supported.
  const VolumeInfo info = handle ? handle->info : placeholderVolumeInfo(root);
  if (info.supportsLiveUpdates()) {
    items.push_back(withObject(makeWatchItem(handle, StatusMenuAction::watchAuthorizedRoot, StatusMenuAction::stopAuthorizedRoot), root));
  }
  if (source.canForgetScan(root.url)) {
    items.push_back(MenuItem::separator());
    // Keyed by path like the volume version: this drops scan data, while "Forget Authorization"
    // below removes the access itself.
    items.push_back(makeForgetScanItem(source, root.url));
  }
  items.push_back(MenuItem::separator());
  items.push_back(withObject(
      MenuItem::actionItem("Forget Authorization", StatusMenuAction::forgetAuthorizedRoot, "Remove Quorrel's saved access to this root"),
      root));
  return MenuItem::submenu(displayedName(root.displayName), std::move(items));
}

std::string authorizationStateText(AuthorizedRootResolutionState state) {
  switch (state) {
    case AuthorizedRootResolutionState::valid: return "Access is ready.";
    case AuthorizedRootResolutionState::staleRenewed: return "Access was renewed and is ready.";
    case AuthorizedRootResolutionState::needsReauthorization:
      return "The system no longer accepts this authorization. Re-authorize the folder or volume.";
    case AuthorizedRootResolutionState::replaced:
      return "This folder or volume was replaced. Choose the intended location again.";
    case AuthorizedRootResolutionState::unavailable:
      return "This folder or volume is unavailable or was ejected. Reconnect it, then re-authorize if needed.";
  }
  // Reached only by a value outside the enum; the note would then be empty.
  return {};
}

// Both commands carry the authorization ID, not a root: the status gives no AuthorizedRoot to pass
// on, and the ID is what the reauthorize and forget commands take.
MenuItem makeAuthorizationStatusSubmenu(const AuthorizedRootAuthorizationStatus& status) {
  const std::string text = authorizationStateText(status.state);
  std::vector<MenuItem> items{MenuItem::note(text, text), MenuItem::separator()};
  items.push_back(withObject(
      withShortcut(MenuItem::actionItem("Re-authorize\u2026", StatusMenuAction::reauthorizeRoot,
                                        "Choose the folder or volume again before Quorrel starts new work"),
                   "Ctrl+R"),
      status.authorizationID));
  items.push_back(withObject(MenuItem::actionItem("Forget Authorization", StatusMenuAction::forgetAuthorizationStatus), status.authorizationID));
  return MenuItem::submenu(displayedName(status.displayName), std::move(items));
}

void appendAuthorizedSources(std::vector<MenuItem>& items, const StatusMenuSource& source) {
  items.push_back(MenuItem::actionItem("Authorize Folder or Volume\u2026", StatusMenuAction::authorizeRoot,
                                       "Grant Quorrel access to a folder or volume"));
  // Placed directly under the authorize item, so that the message appears beside the command it
  // concerns.
  if (const auto message = source.authorizationErrorMessage()) {
    items.push_back(MenuItem::note(*message, *message));
  }
  if (const auto roots = source.authorizedRoots(); !roots.empty()) {
    items.push_back(MenuItem::header("Authorized Roots"));
    for (const AuthorizedRoot& root : roots) {
      items.push_back(makeAuthorizedRootSubmenu(source, root));
    }
  }
  bool headed = false;
  for (const auto& status : source.authorizationStatuses()) {
    // Roots in these two states are usable and need no attention, so they are left out of this
    // section.
    if (status.state == AuthorizedRootResolutionState::valid ||
        status.state == AuthorizedRootResolutionState::staleRenewed) {
      continue;
    }
    // exchange returns the old flag, so the header is added before the first status that is kept
    // and not again. With valid, replaced and unavailable in the list, one header and two submenus
    // result; with only valid ones, no header appears.
    if (!std::exchange(headed, true)) {
      items.push_back(MenuItem::header("Authorization Needs Attention"));
    }
    items.push_back(makeAuthorizationStatusSubmenu(status));
  }
  if (const auto volumes = source.availableVolumes(); !volumes.empty()) {
    items.push_back(MenuItem::separator());
    MenuItem header = MenuItem::header("Visible Mounted Volumes");
    header.toolTip = "Visible volumes are not authorized until you choose them.";
    items.push_back(std::move(header));
    for (const VolumeInfo& volume : volumes) {
      // A note and not a submenu, because a volume that is merely visible has not been granted and
      // offers nothing to run.
      items.push_back(MenuItem::note(displayedName(volume.name), "Choose Authorize Folder or Volume to grant access."));
    }
  }
}

void appendVolumeSources(std::vector<MenuItem>& items, const StatusMenuSource& source) {
  const auto volumes = source.scanSourceVolumes();
  // An empty list still yields one note, so the section between the separators is never blank.
  if (volumes.empty()) {
    items.push_back(MenuItem::note("No volumes detected"));
    return;
  }
  for (const VolumeInfo& volume : volumes) {
    items.push_back(makeVolumeSubmenu(source, volume));
  }
}

void appendOpenViewers(std::vector<MenuItem>& items, const StatusMenuSource& source) {
  const auto viewers = source.openViewers();
  if (viewers.empty()) {
    return;
  }
  items.push_back(MenuItem::separator());
  items.push_back(MenuItem::header("Open Viewers"));
  for (const OpenViewerDescriptor& viewer : viewers) {
    // The title shows the root path, but the object holds the viewer's id, which is what the
    // command uses to find the viewer.
    items.push_back(withObject(MenuItem::actionItem("Show " + displayedName(viewer.rootPath), StatusMenuAction::showViewer),
                               MenuRootPath{viewer.id}));
  }
}

// Answers none when the snapshot is not visible, so the menu has no update item. A visible
// snapshot without a status gives a disabled item with the general tip.
std::optional<MenuItem> makeUpdateItem(const SoftwareUpdateSnapshot& snapshot) {
  if (snapshot.visibility != SoftwareUpdateVisibility::visible) {
    return std::nullopt;
  }
  MenuItem item = MenuItem::actionItem(
      "Check for Updates\u2026", StatusMenuAction::checkForUpdates,
      snapshot.status ? snapshot.status->summary : "Check the Direct update feed for a newer Quorrel version");
  item.enabled = snapshot.status && snapshot.status->canCheckNow;
  return item;
}

void appendFixedItems(std::vector<MenuItem>& items, const StatusMenuSource& source, const StatusMenuSettings& settings) {
  MenuItem readOnly = MenuItem::actionItem("Read-Only Mode", StatusMenuAction::toggleSafeMode,
                                           "Prevents Trash, permanent delete, compress, restore, and cleanup actions");
  readOnly.state = settings.readOnlyMode ? MenuItemState::on : MenuItemState::off;
  items.push_back(std::move(readOnly));
  items.push_back(makeRefreshRateMenu(settings.refreshRate));
  items.push_back(withSymbol(MenuItem::actionItem("Memory Timeline\u2026", StatusMenuAction::openMemoryTimeline,
                                                  "Show Quorrel's exact whole-app physical memory"),
                             "chart.xyaxis.line", "Memory Timeline"));
  items.push_back(MenuItem::actionItem("About Quorrel", StatusMenuAction::openAbout, "Open the About section in Settings"));
  items.push_back(MenuItem::actionItem("Send Feedback\u2026", StatusMenuAction::sendFeedback,
                                       "Write a message and review it in your email app before sending"));
  items.push_back(withShortcut(MenuItem::actionItem("Settings\u2026", StatusMenuAction::openSettings, "Open Quorrel settings"), "Ctrl+,"));
  if (auto update = makeUpdateItem(source.softwareUpdateSnapshot())) {
    items.push_back(std::move(*update));
  }
  MenuItem guide = MenuItem::actionItem(settings.featureGuide.title, StatusMenuAction::reopenOnboarding,
                                        "Review Quorrel features and anything new since your last visit");
  // The guide item stays in the model and is only hidden, unlike the update item, which is left
  // out altogether.
  guide.hidden = !settings.featureGuide.isVisible;
  items.push_back(std::move(guide));
  items.push_back(withShortcut(MenuItem::actionItem("Quit Quorrel", StatusMenuAction::quit, "Quit Quorrel"), "Ctrl+Q"));
}

}  // namespace

// The guide's presentation is handed in ready-made, while the other two values are read from
// `defaults`.
StatusMenuSettings StatusMenuSettings::read(const UserDefaults& defaults, FeatureGuideMenuPresentation featureGuide) {
  return {.readOnlyMode = SettingsStore::safeModeEnabled(defaults),
          .refreshRate = RefreshRateMenuSettings::read(defaults),
          .featureGuide = std::move(featureGuide)};
}

// Builds a new model on each call, so the result shows the source as it was at that moment and
// does not follow later changes.
MenuModel buildStatusMenu(const StatusMenuSource& source, const StatusMenuSettings& settings) {
  MenuModel menu{.title = "Quorrel", .items = {}};
  auto& items = menu.items;
  items.push_back(withShortcut(MenuItem::actionItem("Scan Location\u2026", StatusMenuAction::chooseScanLocation,
                                                    "Scan a mounted volume or choose a folder for a focused scan"),
                               "Ctrl+O"));
  items.push_back(withShortcut(MenuItem::actionItem("Open Saved Scan\u2026", StatusMenuAction::openSavedScan,
                                                    "Open a local Quorrel saved scan as a read-only document"),
                               "Ctrl+Shift+O"));
  items.push_back(MenuItem::separator());
  // The App Store mode lists granted roots and ways to grant more; any other mode lists the
  // volumes directly, with no authorization items.
  if (source.distributionMode() == DistributionMode::appStore) {
    appendAuthorizedSources(items, source);
  } else {
    appendVolumeSources(items, source);
  }
  appendOpenViewers(items, source);
  items.push_back(MenuItem::separator());
  appendFixedItems(items, source, settings);
  return menu;
}

// Stands in for a granted root that has no handle. It claims no local storage, and the fields not
// set here keep their defaults.
VolumeInfo placeholderVolumeInfo(const AuthorizedRoot& root) {
  VolumeInfo info;
  info.rootURL = root.url;
  info.rootKind = ScanRootKind::volume;
  info.name = root.displayName;
  info.isLocal = false;
  info.isBrowsable = true;
  return info;
}

// The map is ordered by root URL, so the scans come out in a stable order and do not jump about
// between calls.
std::vector<MenuBarScanActivity> scanActivities(const std::map<std::string, VolumeActorHandle>& handles) {
  std::vector<MenuBarScanActivity> scans;
  for (const auto& [rootURL, handle] : handles) {
    if (handle.status != VolumeActorHandleStatus::scanning) {
      continue;
    }
    // No fraction is given, only a file count. The count is none before any progress arrives,
    // which keeps "not known yet" apart from zero files.
    scans.push_back({.volumeName = handle.info.name,
                     .rootPath = handle.info.rootURL,
                     .fractionCompleted = std::nullopt,
                     .filesSeen = handle.progress ? std::optional(handle.progress->filesSeen) : std::nullopt,
                     .scanActivity = handle.scanActivity});
  }
  return scans;
}

// The caller says whether the volume is watched; the sentence about Watch is added only then, with
// its own leading space.
std::string forgetScanMessage(const std::string& path, bool isWatching) {
  std::string message = "Quorrel will forget the scan for " + displayedName(path) +
                        ". Your files and Memory Timeline history will not be changed, but viewing this location "
                        "again requires a new scan.";
  if (isWatching) {
    message += " This volume is currently being watched live; Watch will stop.";
  }
  return message;
}

}  // namespace quorrel
