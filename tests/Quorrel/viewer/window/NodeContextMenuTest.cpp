/*
 * Turns context menus into text and compares it with what is expected for an owner and an
 * environment, then chooses entries and watches the callbacks. The owner supplies the item, its
 * kind, and the zoom and request callbacks; the environment supplies the protection modes, the
 * layout, and the preview and re-scan functions. Choosing a role has an effect only if the menu
 * shows an enabled entry for it.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Quorrel/viewer/model/ViewerItemRescanActions.h"
#include "Quorrel/viewer/window/NodeContextMenu.h"

namespace quorrel {
namespace {

using Role = NodeContextMenuEntry::Role;

// The menu in one line: "|" between entries, "-" for a separator, "(off)" after a disabled
// entry and "[help]" after one with a tool tip.
std::string describeNodeMenu(const NodeContextMenu& menu) {
  std::string text;
  for (const NodeContextMenuEntry& entry : menu.entries()) {
    if (!text.empty()) {
      text += "|";
    }
    // A separator is shown as a dash whatever its title holds, and the marks that follow still
    // apply to it, so a disabled separator would show up as a mismatch.
    text += entry.role == Role::separator ? "-" : entry.title;
    if (!entry.enabled) {
      text += "(off)";
    }
    if (!entry.help.empty()) {
      text += "[" + entry.help + "]";
    }
  }
  return text;
}

// No kind means that the item was not found in the tree, and an empty zoom callback means that the
// menu gets no Zoom entry, which is why most cases below start at Quick Preview.
NodeContextMenu::Owner nodeOwner(std::string target, std::optional<NodeKind> kind, bool allowsRescan = false,
                                 bool representsAIModelStorage = false,
                                 std::function<void(const std::string&)> onZoomToDirectory = {}) {
  NodeContextMenu::Owner owner;
  owner.target = std::move(target);
  owner.kind = kind;
  owner.allowsRescan = allowsRescan;
  owner.representsAIModelStorage = representsAIModelStorage;
  owner.onZoomToDirectory = std::move(onZoomToDirectory);
  return owner;
}

struct NodeMenuCase {
  std::string name;
  NodeContextMenu::Owner owner;
  NodeContextMenu::Environment environment;
  std::string expected;
};

// Recovery and read-only are separate flags, so both can be on at once; in the item layout the
// recovery text then wins.
NodeContextMenu::Environment nodeMenuEnvironment(bool readOnly, bool recovery = false, bool compression = true,
                                                 NodeContextMenu::Layout layout = NodeContextMenu::Layout::item) {
  NodeContextMenu::Environment environment;
  environment.isReadOnlyModeEnabled = readOnly;
  environment.isRecoverySession = recovery;
  environment.offersCompression = compression;
  environment.layout = layout;
  return environment;
}

TEST(NodeContextMenu, EntriesFollowReadOnlyRecoveryTheBuildModelStorageAndTheTree) {
  // Nothing is chosen in this test, so an empty body will do; having a callback is enough for the
  // Zoom entry to appear.
  const auto zoom = [](const std::string&) {};
  const std::string readOnly = "[" + std::string(NodeContextMenu::readOnlyProtection) + "]";
  const std::string recovery = "[" + std::string(NodeContextMenu::recoveryProtection) + "]";
  const std::string model = "[" + std::string(NodeContextMenu::modelStorageHelp) + "]";
  const std::string zoomHelp = "[" + std::string(NodeContextMenu::zoomHelp) + "]";
  const std::string changes = "Move to Trash|Delete Permanently\u2026";
  // Compress can be off for two reasons, and the model storage text wins over the read-only one,
  // as the model store in Read-Only Mode shows. Model storage is recognised by path for a file or
  // directory, but not for a symlink or an item without a kind, so the same blobs path gives both
  // results. For the item without a kind the zoom target is the parent, models, as for a file.
  // Where compression is not offered, its separator goes with it. The Columns layout shows the
  // read-only text even with recovery on.
  const std::vector<NodeMenuCase> cases{
      {"a file zooms to its folder", nodeOwner("/d/sub/notes.txt", NodeKind::file, false, false, zoom),
       nodeMenuEnvironment(false),
       "Zoom to \u201Csub\u201D" + zoomHelp + "|Quick Preview|Reveal in File Manager|" + changes + "|-|Compress"},
      {"a folder zooms to itself", nodeOwner("/d/sub", NodeKind::directory, false, false, zoom),
       nodeMenuEnvironment(false),
       "Zoom to \u201Csub\u201D" + zoomHelp + "|Quick Preview|Reveal in File Manager|" + changes + "|-|Compress"},
      {"gone from the tree: its parent, not recognised",
       nodeOwner("/h/.ollama/models/blobs", std::nullopt, false, false, zoom), nodeMenuEnvironment(false),
       "Zoom to \u201Cmodels\u201D" + zoomHelp + "|Quick Preview|Reveal in File Manager|" + changes + "|-|Compress"},
      {"Read-Only Mode", nodeOwner("/d/notes.txt", NodeKind::file), nodeMenuEnvironment(true),
       "Quick Preview|Reveal in File Manager|Move to Trash(off)" + readOnly + "|Delete Permanently\u2026(off)" + readOnly +
           "|-|Compress(off)" + readOnly},
      {"Recovery Mode", nodeOwner("/d/notes.txt", NodeKind::file), nodeMenuEnvironment(true, true),
       "Quick Preview|Reveal in File Manager|Move to Trash(off)" + recovery + "|Delete Permanently\u2026(off)" + recovery +
           "|-|Compress(off)" + recovery},
      {"a model file", nodeOwner("/d/weights.gguf", NodeKind::file), nodeMenuEnvironment(false),
       "Quick Preview|Reveal in File Manager|" + changes + "|-|Compress(off)" + model},
      {"a model store in Read-Only Mode", nodeOwner("/h/.ollama/models/blobs", NodeKind::directory),
       nodeMenuEnvironment(true),
       "Quick Preview|Reveal in File Manager|Move to Trash(off)" + readOnly + "|Delete Permanently\u2026(off)" + readOnly +
           "|-|Compress(off)" + model},
      {"a link into a model store", nodeOwner("/h/.ollama/models/blobs", NodeKind::symlink), nodeMenuEnvironment(false),
       "Quick Preview|Reveal in File Manager|" + changes + "|-|Compress"},
      {"the owner knows it is model storage", nodeOwner("/d/plain", NodeKind::directory, false, true),
       nodeMenuEnvironment(false), "Quick Preview|Reveal in File Manager|" + changes + "|-|Compress(off)" + model},
      {"app-store build", nodeOwner("/d/notes.txt", NodeKind::file), nodeMenuEnvironment(false, false, false),
       "Quick Preview|Reveal in File Manager|" + changes},
      {"Columns, Read-Only Mode", nodeOwner("/d/weights.gguf", NodeKind::file),
       nodeMenuEnvironment(true, true, true, NodeContextMenu::Layout::columns),
       "Quick Preview|-|Reveal in File Manager|-|Move to Trash(off)[Unavailable while Read-Only Mode is on]|"
       "Delete Permanently\u2026(off)[Unavailable while Read-Only Mode is on]|-|Compress(off)" +
           model},
      {"Columns, app-store build", nodeOwner("/d/notes.txt", NodeKind::file),
       nodeMenuEnvironment(false, false, false, NodeContextMenu::Layout::columns),
       "Quick Preview|-|Reveal in File Manager|-|" + changes},
  };
  for (const NodeMenuCase& each : cases) {
    EXPECT_EQ(describeNodeMenu(NodeContextMenu(each.owner, each.environment)), each.expected) << each.name;
  }
}

TEST(NodeContextMenu, ShortcutsSymbolsAndHints) {
  NodeContextMenu::Environment environment;
  // Permission from the owner together with these two callbacks brings in the re-scan entry; with
  // no title callback it takes the default title.
  environment.rescan.availability = [](const std::string&) { return true; };
  environment.rescan.rescanAction = [](const std::string&) {};
  const NodeContextMenu menu(nodeOwner("/d/f", NodeKind::file, true, false, [](const std::string&) {}), environment);
  std::vector<std::string> lines;
  for (const NodeContextMenuEntry& entry : menu.entries()) {
    // Four fields are joined by three spaces, and empty ones still leave their spaces: the
    // separator comes out as three spaces and Compress with three behind it.
    lines.push_back(entry.title + " " + entry.shortcut + " " + entry.symbol + " " + entry.accessibilityHint);
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"Zoom to \u201Cd\u201D  scope ", "Quick Preview Space  ",
                                             "Reveal in File Manager Ctrl+Alt+R  ",
                                             "Re-scan This Folder  arrow.clockwise "
                                             "Refreshes this item from disk and updates the current visualization",
                                             "Move to Trash Ctrl+Backspace  ",
                                             "Delete Permanently\u2026 Ctrl+Shift+Backspace  ", "   ", "Compress   "}));
}

TEST(NodeContextMenu, ReScanIsOfferedWhenAllowedAndAvailableAndCheckedAgainWhenChosen) {
  bool available = true;
  std::vector<std::string> rescanned;
  NodeContextMenu::Environment environment = nodeMenuEnvironment(true, false, false);
  // Capturing by reference lets a menu that is already built see the later change of the flag.
  environment.rescan.availability = [&](const std::string&) { return available; };
  const NodeContextMenu::Owner folder = nodeOwner("/d/folder", NodeKind::directory, true);
  EXPECT_EQ(describeNodeMenu(NodeContextMenu(folder, environment)).find("Re-scan"), std::string::npos)
      << "no re-scan action: no entry";

  environment.rescan.rescanAction = [&](const std::string& path) { rescanned.push_back(path); };
  NodeContextMenu::Owner refused = folder;
  refused.allowsRescan = false;
  EXPECT_EQ(describeNodeMenu(NodeContextMenu(refused, environment)).find("Re-scan"), std::string::npos)
      << "the owner refuses";
  EXPECT_EQ(describeNodeMenu(NodeContextMenu(folder, {})).find("Re-scan"), std::string::npos) << "outside a viewer";

  const NodeContextMenu menu(folder, environment);
  // The owner has no zoom callback, so re-scan comes third, after Quick Preview and Reveal.
  EXPECT_EQ(menu.entries()[2].title, "Re-scan This Folder") << "stays on in Read-Only Mode";
  environment.rescan.titleAction = [](const std::string&) { return std::string("Re-scan Everything"); };
  EXPECT_EQ(NodeContextMenu(folder, environment).entries()[2].title, "Re-scan Everything");

  menu.choose(Role::rescan);
  // The entry was available when the menu was built, but choosing it asks again, so of the two
  // choices only the first adds a path.
  available = false;
  menu.choose(Role::rescan);
  EXPECT_EQ(rescanned, std::vector<std::string>{"/d/folder"}) << "asked again when chosen";

  // Made from an empty argument, the actions can still be called: the path is not available and
  // the title falls back to the default.
  const auto gone = itemRescanActionsForViewer({});
  EXPECT_FALSE(gone.availability("/d"));
  EXPECT_EQ(gone.titleAction("/d"), "Re-scan This Folder");
}

TEST(NodeContextMenu, ChosenEntriesReachTheOwnerAndDisabledOnesDoNothing) {
  std::vector<ActionRequest> requests;
  std::vector<std::string> previews;
  std::vector<std::string> zooms;
  NodeContextMenu::Owner owner =
      nodeOwner("/d/a.bin", NodeKind::file, false, false, [&](const std::string& folder) { zooms.push_back(folder); });
  owner.onRequest = [&](ActionRequest made) { requests.push_back(std::move(made)); };
  NodeContextMenu::Environment environment = nodeMenuEnvironment(false);
  environment.preview = [&](const std::string& path) { previews.push_back(path); };
  const NodeContextMenu menu(owner, environment);
  for (const Role role :
       {Role::zoom, Role::quickLook, Role::reveal, Role::moveToTrash, Role::delete_, Role::compress}) {
    menu.choose(role);
  }
  // For a file the zoom callback gets the containing folder, while preview and requests get the
  // file's own path.
  EXPECT_EQ(zooms, std::vector<std::string>{"/d"});
  EXPECT_EQ(previews, std::vector<std::string>{"/d/a.bin"});
  std::vector<ActionRequestKind> kinds;
  // Six roles were chosen, but zoom and preview use their own callbacks, so four requests arrive,
  // in the order chosen. The menu leaves the precondition empty and the size estimate unknown.
  for (const ActionRequest& request : requests) {
    kinds.push_back(request.kind);
    EXPECT_EQ(request.target, "/d/a.bin");
    EXPECT_FALSE(request.reviewedPrecondition.has_value());
    EXPECT_EQ(request.reclaimEstimate,
              ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable));
  }
  EXPECT_EQ(kinds, (std::vector<ActionRequestKind>{ActionRequestKind::reveal, ActionRequestKind::moveToTrash,
                                                   ActionRequestKind::delete_, ActionRequestKind::compress}));

  // The owner's callback still writes to this vector, so it has to be emptied for the count below
  // to cover the read-only menu alone.
  requests.clear();
  const NodeContextMenu readOnly(owner, nodeMenuEnvironment(true, false, false));
  // Trash and Delete are shown but disabled; Compress and Re-scan have no entry, since this
  // environment offers no compression and the owner does not allow a re-scan; a separator has
  // nothing to run.
  for (const Role role : {Role::moveToTrash, Role::delete_, Role::compress, Role::rescan, Role::separator}) {
    readOnly.choose(role);
  }
  readOnly.choose(Role::reveal);
  ASSERT_EQ(requests.size(), 1U) << "only Reveal: the rest are off or not shown";
  EXPECT_EQ(requests[0].kind, ActionRequestKind::reveal);
}

}  // namespace
}  // namespace quorrel
