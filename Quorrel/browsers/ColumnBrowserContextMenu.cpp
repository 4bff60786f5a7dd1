/*
 * Builds the entries of the column browser's context menu for one item and runs the action behind
 * a chosen entry. Entry and handler meet only through representedObject: build stores a path or a
 * payload there, and the handler reads back exactly that type before calling the function it was
 * given. The two sides must therefore change together.
 */
#include "Quorrel/browsers/ColumnBrowserContextMenu.h"

#include <filesystem>
#include <utility>

#include "Quorrel/layout/LocalModelArtifactClassifier.h"

namespace quorrel {
namespace {

using MenuEntry = ColumnBrowserMenuEntry;

MenuEntry columnMenuSeparator() { return MenuEntry{}; }

std::string columnMenuTitle(ActionRequestKind kind) {
  std::string title(actionTitle(kind));
  // Only this title gains an ellipsis. Handlers go by the kind in the payload, so the title's text
  // does not matter to them.
  if (kind == ActionRequestKind::delete_) {
    title += "\u2026";
  }
  return title;
}

}  // namespace

// A file is judged by its name and path, a folder by the lowercased components of its path alone.
// A link is never recognised, whatever it points to.
bool ColumnBrowserContextMenu::isRecognizedModelStorage(const Item& item) {
  switch (item.kind) {
    case NodeKind::file:
      return LocalModelArtifactClassifier::classify(std::filesystem::path(item.path).filename().string(),
                                                    NodeKind::file, item.path)
          .has_value();
    case NodeKind::directory:
      return LocalModelArtifactClassifier::providerHint(
                 LocalModelArtifactClassifier::lowercasedPathComponents(item.path))
          .has_value();
    case NodeKind::symlink:
      return false;
  }
  return false;
}

std::vector<MenuEntry> ColumnBrowserContextMenu::build(const std::optional<Item>& item, const Environment& environment) {
  std::vector<MenuEntry> entries;
  if (!item) {
    return entries;
  }
  // The path must go in as a std::string, since handleQuickLook casts to that exact type.
  entries.push_back({MenuEntry::Role::quickLook, "Quick Look", " ", true, std::nullopt, item->path});
  entries.push_back(columnMenuSeparator());
  const bool recognized = isRecognizedModelStorage(*item);
  const auto& kinds = environment.actionKinds;
  for (std::size_t index = 0; index < kinds.size(); ++index) {
    const ActionRequestKind kind = kinds[index];
    const bool blockedByModel = kind == ActionRequestKind::compress && recognized;
    // Reveal stays enabled in every case. The other kinds are off in Read-Only Mode, and compress
    // is also off for recognised model storage.
    const bool enabled =
        kind == ActionRequestKind::reveal || (!environment.isReadOnlyModeEnabled && !blockedByModel);
    std::optional<std::string> toolTip;
    if (!enabled) {
      // When both reasons apply to compress, the model storage text is the one shown.
      toolTip = std::string(blockedByModel ? modelStorageToolTip : readOnlyToolTip);
    }
    entries.push_back({MenuEntry::Role::fileAction, columnMenuTitle(kind), "", enabled, std::move(toolTip),
                       ColumnBrowserMenuPayload{kind, item->path}});
    const auto& rescan = environment.rescan;
    // Re-scan has no kind of its own in actionKinds: it follows reveal, so a menu without reveal
    // has no re-scan entry either. The functions are tested before use because they may be unset.
    if (kind == ActionRequestKind::reveal && rescan.availability && rescan.availability(item->path) &&
        rescan.rescanAction) {
      std::string title = rescan.titleAction ? rescan.titleAction(item->path) : "Re-scan This Folder";
      entries.push_back({MenuEntry::Role::rescan, std::move(title), "", true, std::string(rescanToolTip), item->path});
    }
    const bool last = index + 1 == kinds.size();
    // Runs after the re-scan entry is added, so that entry stays in the first group. For reveal,
    // compress, delete_ on a re-scannable item the menu reads Quick Look, separator, reveal,
    // re-scan, separator, compress, delete_, with no separator at the end.
    if (index == 0 || (kind == ActionRequestKind::delete_ && !last)) {
      entries.push_back(columnMenuSeparator());
    }
  }
  return entries;
}

void ColumnBrowserContextMenu::handleContextAction(const std::any& representedObject,
                                                   const std::function<void(ActionRequest)>& onContextMenu) {
  // The pointer form of any_cast gives null for another type, where the value form would throw.
  const auto* payload = std::any_cast<ColumnBrowserMenuPayload>(&representedObject);
  if (payload == nullptr || !onContextMenu) {
    return;
  }
  ActionRequest request;
  request.kind = payload->kind;
  request.target = payload->target;
  // The payload holds only a kind and a path, so no size is at hand to estimate from.
  request.reclaimEstimate = ReclaimEstimate::unknown(ReclaimEstimateUnknownReason::scanAllocationUnavailable);
  onContextMenu(std::move(request));
}

void ColumnBrowserContextMenu::handleQuickLook(const std::any& representedObject,
                                               const std::function<void(const std::string&)>& preview) {
  if (const auto* path = std::any_cast<std::string>(&representedObject); path != nullptr && preview) {
    preview(*path);
  }
}

void ColumnBrowserContextMenu::handleRescan(const std::any& representedObject,
                                            const ItemRescanEnvironmentActions& rescan) {
  const auto* path = std::any_cast<std::string>(&representedObject);
  if (path == nullptr || !rescan.availability || !rescan.rescanAction || !rescan.availability(*path)) {
    return;
  }
  rescan.rescanAction(*path);
}

}  // namespace quorrel
