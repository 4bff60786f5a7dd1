/*
 * Builds one item's context menu as plain values and carries out the entry chosen from it.
 * entries() decides which lines exist and whether they are enabled; choose() builds that list
 * again and acts only on an enabled entry found in it, so both follow the same conditions. Zoom,
 * preview and re-scan call the supplied callbacks directly, while reveal, trash, delete and
 * compress leave as an ActionRequest through request(). No method here changes the stored owner or
 * environment.
 */
#include "Quorrel/viewer/window/NodeContextMenu.h"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Quorrel/actions/RecognizedModelStorage.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// A path with no last component comes back whole, so the zoom title still names something:
// "/data/docs" gives "docs", while "/" gives "/".
std::string nodeMenuLastComponent(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return name.empty() ? path : name;
}

NodeContextMenuEntry nodeMenuEntry(NodeContextMenuEntry::Role role, std::string title) {
  NodeContextMenuEntry entry;
  entry.role = role;
  entry.title = std::move(title);
  return entry;
}

}  // namespace

NodeContextMenu::Environment NodeContextMenu::Environment::current(bool offersCompression,
                                                                   ItemRescanEnvironmentActions rescan,
                                                                   std::function<void(const std::string&)> preview) {
  Environment environment;
  environment.isReadOnlyModeEnabled = quorrel::isReadOnlyModeEnabled();
  environment.isRecoverySession = PreferenceSession::isRecoverySession();
  environment.offersCompression = offersCompression;
  environment.rescan = std::move(rescan);
  environment.preview = std::move(preview);
  return environment;
}

NodeContextMenu::NodeContextMenu(Owner owner, Environment environment)
    : owner_(std::move(owner)), environment_(std::move(environment)) {}

// An absent kind counts as not a directory, so the parent is used: "/data/a.txt" gives "/data".
// The path is cut as text, without touching the disk.
std::string NodeContextMenu::zoomFolder() const {
  if (owner_.kind == NodeKind::directory) {
    return owner_.target;
  }
  return std::filesystem::path(owner_.target).parent_path().string();
}

// Both callbacks are tested before availability is called, because calling an empty std::function
// throws. choose() relies on this test when it runs rescanAction unguarded.
bool NodeContextMenu::offersRescan() const {
  const ItemRescanEnvironmentActions& rescan = environment_.rescan;
  return owner_.allowsRescan && rescan.availability && rescan.rescanAction && rescan.availability(owner_.target);
}

std::string NodeContextMenu::protectionText() const {
  if (!environment_.isReadOnlyModeEnabled) {
    return {};
  }
  // The layout is tested before the recovery session, so Columns keeps its short text in recovery
  // too.
  if (environment_.layout == Layout::columns) {
    return std::string(columnsReadOnlyHelp);
  }
  return std::string(environment_.isRecoverySession ? recoveryProtection : readOnlyProtection);
}

// Serves the three file-changing roles: the entry starts out as Compress, and the other two
// replace its title and add a shortcut.
NodeContextMenuEntry NodeContextMenu::fileAction(Role role) const {
  NodeContextMenuEntry entry = nodeMenuEntry(role, "Compress");
  if (role == Role::moveToTrash) {
    entry.title = "Move to Trash";
    entry.shortcut = "Ctrl+Backspace";
  } else if (role == Role::delete_) {
    entry.title = "Delete Permanently\u2026";
    entry.shortcut = "Ctrl+Shift+Backspace";
  }
  // The role is tested first, so trash and delete stay available for model storage and never
  // trigger the lookup; the owner's own flag also spares it.
  const bool modelStorage = role == Role::compress &&
                            (owner_.representsAIModelStorage || isRecognizedModelStorage(owner_.target, owner_.kind));
  // Model storage is said even in Read-Only Mode: it stays true once Read-Only Mode is off.
  entry.enabled = !environment_.isReadOnlyModeEnabled && !modelStorage;
  // With both reasons present the model storage text wins. An enabled entry gets empty help, as
  // protectionText() is empty outside Read-Only Mode.
  entry.help = modelStorage ? std::string(modelStorageHelp) : protectionText();
  return entry;
}

std::vector<NodeContextMenuEntry> NodeContextMenu::entries() const {
  const bool grouped = environment_.layout == Layout::columns;
  std::vector<NodeContextMenuEntry> entries;
  if (owner_.onZoomToDirectory) {
    // The reference points into the vector, so the entry is filled in before the next
    // emplace_back, which may reallocate and leave it dangling.
    NodeContextMenuEntry& zoom = entries.emplace_back(
        nodeMenuEntry(Role::zoom, "Zoom to \u201C" + displayedName(nodeMenuLastComponent(zoomFolder())) + "\u201D"));
    zoom.help = zoomHelp;
    zoom.symbol = "scope";
  }
  entries.emplace_back(nodeMenuEntry(Role::quickLook, "Quick Preview")).shortcut = "Space";
  if (grouped) {
    // A default-constructed entry already has the separator role.
    entries.emplace_back();
  }
  entries.emplace_back(nodeMenuEntry(Role::reveal, std::string(actionTitle(ActionRequestKind::reveal)))).shortcut =
      "Ctrl+Alt+R";
  if (offersRescan()) {
    const auto& titleAction = environment_.rescan.titleAction;
    NodeContextMenuEntry& rescan = entries.emplace_back(
        nodeMenuEntry(Role::rescan, titleAction ? titleAction(owner_.target) : std::string(defaultRescanTitle)));
    rescan.help = rescanHelp;
    rescan.accessibilityHint = rescanAccessibilityHint;
    rescan.symbol = "arrow.clockwise";
  }
  if (grouped) {
    entries.emplace_back();
  }
  entries.push_back(fileAction(Role::moveToTrash));
  entries.push_back(fileAction(Role::delete_));
  if (environment_.offersCompression) {
    // This separator is added in both layouts, but only along with Compress, so the menu never
    // ends in one.
    entries.emplace_back();
    entries.push_back(fileAction(Role::compress));
  }
  return entries;
}

void NodeContextMenu::request(ActionRequestKind kind) const {
  if (!owner_.onRequest) {
    return;
  }
  ActionRequest made;
  made.kind = kind;
  made.target = owner_.target;
  // No size is measured here, so the request says that the estimate is unknown, and why.
  made.reclaimEstimate = ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable);
  owner_.onRequest(std::move(made));
}

void NodeContextMenu::choose(Role role) const {
  // Only what the menu would show now, enabled: the item may have stopped being re-scannable, or
  // Read-Only Mode come on, since the menu opened.
  const std::vector<NodeContextMenuEntry> shown = entries();
  // Apart from separators each role occurs at most once, so the first match is the entry meant.
  const auto entry = std::ranges::find(shown, role, &NodeContextMenuEntry::role);
  if (entry == shown.end() || !entry->enabled) {
    return;
  }
  switch (role) {
    case Role::zoom:
      // Needs no test for an empty callback: the zoom entry is listed only when the owner gave
      // one.
      owner_.onZoomToDirectory(zoomFolder());
      break;
    case Role::quickLook:
      // Quick Preview is listed even without a preview callback, so the test has to be made here.
      if (environment_.preview) {
        environment_.preview(owner_.target);
      }
      break;
    case Role::rescan:
      environment_.rescan.rescanAction(owner_.target);
      break;
    case Role::reveal:
      request(ActionRequestKind::reveal);
      break;
    case Role::moveToTrash:
      request(ActionRequestKind::moveToTrash);
      break;
    case Role::delete_:
      request(ActionRequestKind::delete_);
      break;
    case Role::compress:
      request(ActionRequestKind::compress);
      break;
    case Role::separator:
      break;
  }
}

}  // namespace quorrel
