#pragma once

#include <any>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/viewerwindow/ItemRescanEnvironmentActions.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// What a file-action entry carries to its handler.
struct ColumnBrowserMenuPayload {
  ActionRequestKind kind = ActionRequestKind::reveal;
  std::string target;
  friend bool operator==(const ColumnBrowserMenuPayload&, const ColumnBrowserMenuPayload&) = default;
};

// One entry of the column browser's context menu. `representedObject` carries what its action
// needs: the item's path (a std::string) for Quick Look and re-scan, a payload for file actions.
struct ColumnBrowserMenuEntry {
  enum class Role { quickLook, fileAction, rescan, separator };

  Role role = Role::separator;
  std::string title;
  std::string shortcut;  // " " for Quick Look's Space
  bool enabled = true;
  std::optional<std::string> toolTip;
  std::any representedObject;
};

// The context menu of the column browser, built afresh each time it opens for the item that was
// clicked (or else selected), and the handlers of its entries. Qt-free, main queue only.
class ColumnBrowserContextMenu {
 public:
  struct Item {
    std::string path;
    NodeKind kind = NodeKind::file;
  };
  struct Environment {
    std::vector<ActionRequestKind> actionKinds;  // in menu order, as the distribution offers them
    bool isReadOnlyModeEnabled = false;
    ItemRescanEnvironmentActions rescan;
  };

  static constexpr std::string_view readOnlyToolTip = "Unavailable while Read-Only Mode is on";
  static constexpr std::string_view modelStorageToolTip = "Compression is unavailable for recognized AI model storage.";
  static constexpr std::string_view rescanToolTip = "Scan this item again and update the visualization with any changes";

  // Nothing clicked or selected: no entries.
  static std::vector<ColumnBrowserMenuEntry> build(const std::optional<Item>& item, const Environment& environment);

  // Each handler ignores an object of the wrong type.
  static void handleContextAction(const std::any& representedObject,
                                  const std::function<void(ActionRequest)>& onContextMenu);
  static void handleQuickLook(const std::any& representedObject,
                              const std::function<void(const std::string&)>& preview);
  // Asks `availability` again: the item may have stopped being re-scannable since the menu opened.
  static void handleRescan(const std::any& representedObject, const ItemRescanEnvironmentActions& rescan);

  // Recognised AI-model storage, which compression would only slow down.
  static bool isRecognizedModelStorage(const Item& item);
};

}  // namespace quorrel
