/*
 * Builds the path bar as plain values and carries a chosen control back to the model. segments()
 * splits a path into labelled folders, crumbOf() gives each one an action and texts by its
 * position, and content() joins them with the three history buttons. Up follows the current folder
 * while the trail follows the displayed one, so the two can differ during an animation. Each crumb
 * owns its path, so perform() acts on the folder it was drawn for even if the model has moved on.
 */
#include "Quorrel/viewer/content/NavigationPathBar.h"

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The braces fill NavigationHistoryButton in declaration order. Several neighbouring fields are
// strings, so swapping two would still compile. A disabled button's help says why it is disabled
// or how to get an entry, while the accessibility hint stays the same.
NavigationHistoryButton historyButton(NavigationHistoryButton::Action action, bool enabled) {
  using HistoryAction = NavigationHistoryButton::Action;
  switch (action) {
    case HistoryAction::back:
      return {action, "Back", "chevron.left", "Ctrl+[", enabled,
              enabled ? "Restore the previous folder, map scope, and selection (Ctrl+[)"
                      : "Back \u2014 browse to a folder or select an item to create a history entry",
              "Restore the previous folder, map scope, and selected item."};
    case HistoryAction::forward:
      return {action, "Forward", "chevron.right", "Ctrl+]", enabled,
              enabled ? "Restore the next folder, map scope, and selection (Ctrl+])"
                      : "Forward \u2014 use Back first to return to an earlier history entry",
              "Restore the next folder, map scope, and selected item."};
    case HistoryAction::up:
      return {action, "Up", "arrow.up", "Ctrl+Up", enabled,
              enabled ? "Open the parent folder in the file browser (Ctrl+Up); the map changes only if needed to "
                        "include it"
                      : "Up \u2014 already at the scan root; browse into a folder to use this control",
              "Open the parent folder in the file browser. The map keeps its scope unless the parent is outside it."};
  }
  return {};
}

BreadcrumbCrumb crumbOf(const BreadcrumbSegment& segment, std::size_t index, std::size_t count) {
  BreadcrumbCrumb crumb;
  crumb.segment = segment;
  // The last crumb is tested first, so a trail holding only the root gets selectCurrent with the
  // house symbol and no home shortcut. In a trail of three, the crumbs get returnToRoot,
  // openFolder and selectCurrent.
  if (index + 1 == count) {
    crumb.action = BreadcrumbCrumb::Action::selectCurrent;
    crumb.symbol = index == 0 ? "house.fill" : "location.fill";
    crumb.help = "Select " + segment.label + " and highlight its represented files";
    crumb.accessibilityLabel = "Select current folder, " + segment.label;
    crumb.accessibilityHint = "Highlights this folder's represented files in the visualization";
    return crumb;
  }
  crumb.accessibilityHint = "Opens " + displayedName(segment.path);
  if (index == 0) {
    crumb.action = BreadcrumbCrumb::Action::returnToRoot;
    crumb.symbol = "house.fill";
    crumb.hasHomeKeyboardShortcut = true;
    crumb.help = "Return to volume root (Ctrl+Shift+Up)";
    crumb.accessibilityLabel = "Return to volume root";
  } else {
    crumb.action = BreadcrumbCrumb::Action::openFolder;
    crumb.symbol = "folder";
    crumb.help = "Go to " + segment.label;
    crumb.accessibilityLabel = crumb.help;
  }
  return crumb;
}

}  // namespace

// With root "/data" and path "/data/a//b" the crumbs are the root, "a" for "/data/a" and "b" for
// "/data/a/b".
std::vector<BreadcrumbSegment> NavigationPathBar::segments(std::string_view root, std::string_view path,
                                                           std::string rootLabel) {
  std::vector<BreadcrumbSegment> result{{std::move(rootLabel), std::string(root)}};
  if (path == root) {
    return result;
  }
  // The closing slash keeps "/data2" from passing as a folder inside "/data". A root of "/" has
  // its slash already; a second one would make a prefix that ordinary paths never match.
  const std::string prefix = std::string(root) + (root.ends_with('/') ? "" : "/");
  if (!path.starts_with(prefix)) {
    result.push_back({displayedName(path), std::string(path)});
    return result;
  }
  std::string accumulated(root);
  std::string_view rest = path.substr(prefix.size());
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view piece = rest.substr(0, slash);
    if (!piece.empty()) {
      // The slash is added only when needed: below the root "/" the first piece gives "/a", the
      // next "/a/b".
      accumulated += (accumulated.ends_with('/') ? "" : "/") + std::string(piece);
      result.push_back({displayedName(piece), accumulated});
    }
    // The npos check ends the loop. npos + 1 wraps to 0, which would yield the same last piece
    // forever.
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  }
  return result;
}

NavigationPathBar::Content NavigationPathBar::content(const ViewerViewModel& model, std::string_view displayedPath,
                                                      std::string rootLabel) {
  // The current folder is the side pane's zoomed path, so Up and a trail without a displayed path
  // follow the file browser.
  return content(*model.rootPath, *model.navigation().sidePaneZoomedPath, displayedPath, *model.navigation().canGoBack, *model.navigation().canGoForward,
                 std::move(rootLabel));
}

NavigationPathBar::Content NavigationPathBar::content(std::string_view rootPath, std::string_view currentPath,
                                                      std::string_view displayedPath, bool canGoBack,
                                                      bool canGoForward, std::string rootLabel) {
  using HistoryAction = NavigationHistoryButton::Action;
  // Up is enabled by exact comparison with the root, so both paths must be spelled the same way
  // for it to be disabled there.
  Content content{{historyButton(HistoryAction::back, canGoBack), historyButton(HistoryAction::forward, canGoForward),
                   historyButton(HistoryAction::up, currentPath != rootPath)},
                  {}};
  const auto trail = segments(rootPath, displayedPath.empty() ? currentPath : displayedPath, std::move(rootLabel));
  for (std::size_t index = 0; index < trail.size(); ++index) {
    content.crumbs.push_back(crumbOf(trail[index], index, trail.size()));
  }
  return content;
}

// Receives only the action, so the button's enabled flag plays no part here; the caller decides
// whether a disabled control can get this far.
void NavigationPathBar::perform(NavigationHistoryButton::Action action, ViewerViewModel& model) {
  switch (action) {
    case NavigationHistoryButton::Action::back: model.navigation().goBack(); break;
    case NavigationHistoryButton::Action::forward: model.navigation().goForward(); break;
    case NavigationHistoryButton::Action::up: model.navigation().navigateToParent(); break;
  }
}

void NavigationPathBar::perform(const BreadcrumbCrumb& crumb, ViewerViewModel& model) {
  switch (crumb.action) {
    case BreadcrumbCrumb::Action::selectCurrent:
      // Selecting the current folder is committed to the history, and the folder itself stays
      // open.
      model.navigation().selectNode(crumb.segment.path, ViewerViewModel::SelectionHistoryPolicy::committed);
      break;
    // Uses the model's own root, not the path stored in the crumb.
    case BreadcrumbCrumb::Action::returnToRoot: model.navigation().navigateToRoot(); break;
    case BreadcrumbCrumb::Action::openFolder: model.navigation().navigateFileBrowser(crumb.segment.path); break;
  }
}

}  // namespace quorrel
