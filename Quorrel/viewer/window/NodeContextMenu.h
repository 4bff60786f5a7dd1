#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/viewer/window/ItemRescanEnvironmentActions.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// One line of an item's context menu, as the widget draws it.
struct NodeContextMenuEntry {
  enum class Role { zoom, quickLook, reveal, rescan, moveToTrash, delete_, compress, separator };

  Role role = Role::separator;
  std::string title;
  bool enabled = true;
  std::string help;               // the tool tip; empty: none
  std::string accessibilityHint;  // empty: none
  std::string symbol;             // icon name; empty: none
  std::string shortcut;           // portable key sequence text ("Ctrl+Alt+R"); empty: none

  friend bool operator==(const NodeContextMenuEntry&, const NodeContextMenuEntry&) = default;
};

// The context menu of a scanned item, for every view that shows items: zoom to its folder,
// preview, reveal, re-scan, and the changing file actions, which Read-Only Mode disables and
// explains. It performs no file action itself: a chosen action goes to the owner as an
// ActionRequest. Built afresh on each opening; Qt-free, main queue only.
class NodeContextMenu {
 public:
  using Role = NodeContextMenuEntry::Role;

  // The Columns view groups its entries with separators and says Read-Only Mode in a few words.
  enum class Layout { item, columns };

  // What the view showing the item supplies.
  struct Owner {
    std::string target;            // absolute path
    std::optional<NodeKind> kind;  // as the published tree has it; absent: not in the tree
    bool allowsRescan = false;
    bool representsAIModelStorage = false;  // the owner already knows the item is model storage
    std::function<void(ActionRequest)> onRequest;
    // Given only by owners that can narrow their visualisation to a folder.
    std::function<void(const std::string& folder)> onZoomToDirectory;
  };

  // What the window and the app supply.
  struct Environment {
    bool isReadOnlyModeEnabled = false;
    bool isRecoverySession = false;
    bool offersCompression = true;  // every build but the app-store one
    ItemRescanEnvironmentActions rescan;
    std::function<void(const std::string& path)> preview;  // the app's Quick Look
    Layout layout = Layout::item;

    // Read-Only Mode and Recovery as this run has them; compression as the build's distribution
    // offers it.
    static Environment current(bool offersCompression, ItemRescanEnvironmentActions rescan,
                               std::function<void(const std::string&)> preview);
  };

  static constexpr std::string_view zoomHelp = "Show only this folder in the visualization";
  static constexpr std::string_view rescanHelp = "Scan this item again and update the visualization with any changes";
  static constexpr std::string_view rescanAccessibilityHint =
      "Refreshes this item from disk and updates the current visualization";
  static constexpr std::string_view readOnlyProtection =
      "Read-Only Mode protects files. To allow changes, turn it off in Settings > Safety; Quick Preview and Reveal in "
      "File Manager remain available.";
  static constexpr std::string_view recoveryProtection =
      "Recovery Mode protects files. Quit and reopen Quorrel without holding Ctrl to use your normal settings; Quick "
      "Preview and Reveal in File Manager remain available.";
  static constexpr std::string_view columnsReadOnlyHelp = "Unavailable while Read-Only Mode is on";
  static constexpr std::string_view modelStorageHelp = "Compression is unavailable for recognized AI model storage.";
  static constexpr std::string_view defaultRescanTitle = "Re-scan This Folder";

  NodeContextMenu(Owner owner, Environment environment);

  std::vector<NodeContextMenuEntry> entries() const;
  // Runs the action of the entry with `role` when the menu, built again now, shows it enabled.
  void choose(Role role) const;

  // The item itself when the tree has it as a folder; otherwise its parent.
  std::string zoomFolder() const;

 private:
  bool offersRescan() const;
  std::string protectionText() const;
  NodeContextMenuEntry fileAction(Role role) const;
  void request(ActionRequestKind kind) const;

  Owner owner_;
  Environment environment_;
};

}  // namespace quorrel
