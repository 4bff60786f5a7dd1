/*
 * Builds the main menu as plain data, which can be compared or printed without a window.
 * mainMenuModel joins the section builders, which take the inputs only where an item depends on
 * the app's state. The item helpers decide who answers: appItem names the delegate, while
 * windowItem and viewerItem keep the struct's default, the active window. printedMainMenu renders
 * the result as text, helpAnchor maps the help commands to page names, and
 * provisionalSoftwareUpdateSnapshot supplies an update state for the inputs.
 */
#include "Quorrel/app/MainMenuModel.h"

#include <fmt/format.h>

namespace quorrel {
namespace {

constexpr std::string_view kUpdateToolTipWithoutStatus = "Check the Direct update feed for a newer Quorrel version";
constexpr std::string_view kFeedbackToolTip = "Write a message and review it in your email app before sending";

// The command stays empty and the target keeps its default; printedMainMenu tests the kind before
// it reads either.
MainMenuItem separator() { return {.kind = MainMenuItem::Kind::separator}; }

// The target is the delegate for every item made here; Hide and Quit are built this way too and
// then have their target changed.
MainMenuItem appItem(std::string title, AppMenuCommand command, std::string shortcut = {}, bool enabled = true) {
  return {.title = std::move(title),
          .shortcut = std::move(shortcut),
          .command = command,
          .target = MainMenuTarget::delegate,
          .enabled = enabled};
}

// Takes no enabled flag, because the active window decides that when the menu opens.
MainMenuItem windowItem(std::string title, WindowMenuCommand command, std::string shortcut = {}) {
  return {.title = std::move(title), .shortcut = std::move(shortcut), .command = command};
}

// A viewer command, titled and keyed as the viewer's own action is.
MainMenuItem viewerItem(ViewerCommand command) {
  // Title and key come from the viewer's label, so a change there reaches the menu without an edit
  // here. Both are copied into strings the item owns.
  const ViewerCommandLabel label = viewerCommandLabel(command);
  return {.title = std::string(label.title), .shortcut = std::string(label.shortcut), .command = command};
}

// Nothing when updates are not visible, which leaves the row out altogether; a visible row that
// cannot check now stays in the menu, disabled.
std::optional<MainMenuItem> updateItem(const MainMenuInputs& inputs) {
  if (inputs.updates.visibility != SoftwareUpdateVisibility::visible) {
    return std::nullopt;
  }
  MainMenuItem item = appItem("Check for Updates\u2026", AppMenuCommand::checkForUpdates);
  // The status can be absent even when the row is visible, so each use below tests it first:
  // without one the item is disabled and shows the fallback tool tip.
  const auto& status = inputs.updates.status;
  // Without an updater (the phase stays unavailable) a check would start and never end.
  item.enabled = inputs.hasMenuBarController && status && status->canCheckNow &&
                 status->phase != SoftwareUpdatePhase::unavailable;
  item.toolTip = status ? status->summary : std::string(kUpdateToolTipWithoutStatus);
  return item;
}

// Two rows are optional and shift those below them: "Feature Guide…" is row 4 without the update
// item and the recovery note, and row 6 with both.
MainMenuSection applicationSection(const MainMenuInputs& inputs) {
  MainMenuSection section{"Quorrel", {}};
  auto& items = section.items;
  items.push_back(appItem("About Quorrel", AppMenuCommand::about, {}, inputs.hasSettingsWindow));
  items.push_back(separator());
  items.push_back(appItem("Settings\u2026", AppMenuCommand::settings, "Ctrl+,", inputs.hasSettingsWindow));
  if (auto update = updateItem(inputs)) {
    items.push_back(std::move(*update));
  }
  if (inputs.isRecoverySession) {
    // Text only: it has no command and is disabled. Its target is never printed, since
    // printedMainMenu writes "none" for a note.
    items.push_back({.kind = MainMenuItem::Kind::note,
                     .title = "Recovery Mode \u2014 Preferences Ignored",
                     .target = MainMenuTarget::delegate,
                     .enabled = false});
  }
  items.push_back(appItem("Feature Guide\u2026", AppMenuCommand::featureGuide));
  // The desktop has no Services menu and hides no other apps: only this app's windows hide.
  items.push_back(separator());
  MainMenuItem hide = appItem("Hide Quorrel", AppMenuCommand::hide, "Ctrl+H");
  // Replaces the delegate that appItem put in; the application itself answers this command.
  hide.target = MainMenuTarget::application;
  items.push_back(std::move(hide));
  items.push_back(separator());
  MainMenuItem quit = appItem("Quit Quorrel", AppMenuCommand::quit, "Ctrl+Q");
  quit.target = MainMenuTarget::application;
  items.push_back(std::move(quit));
  return section;
}

// The two open commands go to the delegate and work whichever window is active; the other commands
// go to the active window.
MainMenuSection fileSection() {
  return {"File",
          {appItem("Scan Location\u2026", AppMenuCommand::scanLocation, "Ctrl+O"),
           appItem("Open Saved Scan\u2026", AppMenuCommand::openSavedScan, "Ctrl+Shift+O"),
           viewerItem(ViewerCommand::saveCompletedScan), separator(), viewerItem(ViewerCommand::rescanNow),
           viewerItem(ViewerCommand::abortScan), separator(),
           windowItem("Close Window", WindowMenuCommand::closeWindow, "Ctrl+W")}};
}

MainMenuSection editSection() {
  return {"Edit",
          {windowItem("Undo", WindowMenuCommand::undo, "Ctrl+Z"),
           windowItem("Redo", WindowMenuCommand::redo, "Ctrl+Shift+Z"), separator(),
           windowItem("Cut", WindowMenuCommand::cut, "Ctrl+X"), windowItem("Copy", WindowMenuCommand::copy, "Ctrl+C"),
           windowItem("Paste", WindowMenuCommand::paste, "Ctrl+V"), separator(),
           windowItem("Select All", WindowMenuCommand::selectAll, "Ctrl+A")}};
}

MainMenuSection navigateSection() {
  return {"Navigate",
          {viewerItem(ViewerCommand::back), viewerItem(ViewerCommand::forward), separator(),
           viewerItem(ViewerCommand::parentFolder), viewerItem(ViewerCommand::scanRoot)}};
}

MainMenuSection viewSection(const MainMenuInputs& inputs) {
  MainMenuItem heatmap = viewerItem(ViewerCommand::heatmap);
  // Hidden, not left out: the section keeps its rows whatever the setting, so Growth stays row 6.
  heatmap.hidden = !inputs.heatmapVisualizationEnabled;
  return {"View",
          {viewerItem(ViewerCommand::treemap), viewerItem(ViewerCommand::sunburst),
           viewerItem(ViewerCommand::largestFiles), viewerItem(ViewerCommand::columns),
           std::move(heatmap), viewerItem(ViewerCommand::growth), separator(),
           viewerItem(ViewerCommand::searchAndFilter), viewerItem(ViewerCommand::fileKinds), separator(),
           viewerItem(ViewerCommand::focusVisualization), viewerItem(ViewerCommand::focusFileList)}};
}

MainMenuSection itemSection() {
  return {"Item",
          {viewerItem(ViewerCommand::quickLook), viewerItem(ViewerCommand::revealInFileManager),
           viewerItem(ViewerCommand::showInspector)}};
}

// Memory Timeline is the one delegate item here, disabled until its window exists; the other
// commands go to the active window.
MainMenuSection windowSection(const MainMenuInputs& inputs) {
  return {"Window",
          {windowItem("Minimize", WindowMenuCommand::minimize, "Ctrl+M"),
           windowItem("Zoom", WindowMenuCommand::zoom), separator(),
           appItem("Memory Timeline", AppMenuCommand::memoryTimeline, {}, inputs.hasMemoryTimelineWindow),
           viewerItem(ViewerCommand::changes), viewerItem(ViewerCommand::storageAccounting),
           viewerItem(ViewerCommand::ageSizeAnalysis), viewerItem(ViewerCommand::verifiedDuplicates), separator(),
           windowItem("Bring All to Front", WindowMenuCommand::bringAllToFront)}};
}

MainMenuSection helpSection() {
  MainMenuItem feedback = appItem("Send Feedback\u2026", AppMenuCommand::sendFeedback);
  feedback.toolTip = std::string(kFeedbackToolTip);
  return {"Help",
          {appItem("Quorrel Help", AppMenuCommand::help, "Ctrl+?"),
           appItem("Read-Only Mode Help", AppMenuCommand::readOnlyModeHelp),
           appItem("Keyboard Shortcuts", AppMenuCommand::keyboardShortcuts),
           appItem("Privacy & Analytics", AppMenuCommand::privacyHelp), separator(),
           appItem("Privacy Policy", AppMenuCommand::privacyPolicy),
           appItem("Quorrel Support Page", AppMenuCommand::supportPage), std::move(feedback)}};
}

std::string_view targetText(MainMenuTarget target) {
  switch (target) {
    case MainMenuTarget::delegate:
      return "delegate";
    case MainMenuTarget::application:
      return "application";
    case MainMenuTarget::activeWindow:
      return "active window";
  }
  // Reached only by a value outside the enum. With no default case above, a compiler can warn when
  // a new target is not handled.
  return "";
}

}  // namespace

std::vector<MainMenuSection> mainMenuModel(const MainMenuInputs& inputs) {
  return {applicationSection(inputs), fileSection(), editSection(),         navigateSection(),
          viewSection(inputs),        itemSection(), windowSection(inputs), helpSection()};
}

std::string printedMainMenu(const std::vector<MainMenuSection>& menu) {
  std::string text;
  for (const auto& section : menu) {
    // Positions start at 1 in each section and count separators and hidden items, so hiding an
    // item does not renumber the ones after it.
    for (std::size_t index = 0; index < section.items.size(); ++index) {
      const MainMenuItem& item = section.items[index];
      if (item.kind == MainMenuItem::Kind::separator) {
        // Three fields where other items have seven: the first separator of the File menu prints
        // as "File", "4", "-".
        text += fmt::format("{}\t{}\t-\n", section.title, index + 1);
        continue;
      }
      // Hidden wins over enabled and disabled in the sixth field. An item without a tool tip ends
      // in a tab, so the number of fields stays the same: "Edit", "1", "Undo", "Ctrl+Z", "active
      // window", "enabled" and an empty last one.
      text += fmt::format("{}\t{}\t{}\t{}\t{}\t{}\t{}\n", section.title, index + 1, item.title,
                          item.shortcut.empty() ? "none" : item.shortcut,
                          item.kind == MainMenuItem::Kind::note ? "none" : targetText(item.target),
                          item.hidden ? "hidden" : item.enabled ? "enabled" : "disabled", item.toolTip);
    }
  }
  return text;
}

SoftwareUpdateSnapshot provisionalSoftwareUpdateSnapshot(DistributionMode mode, const BundleInfo& bundle,
                                                        std::shared_ptr<UserDefaults> defaults, bool recoveryMode) {
  // Lives only for this call; declared before the surface, it is destroyed after it. The snapshot
  // is returned by value.
  UpdateInstallSafetyGate gate;
  const auto surface = SoftwareUpdateSurface::make(mode, bundle, std::move(defaults), gate, recoveryMode);
  return *surface->snapshot;
}

// Each name has to pass HelpRouter::topicPath and match a page file: "privacy-policy" stands for
// "help/privacy-policy.html". The views point at string literals, so they stay valid after the
// call.
std::optional<std::string_view> helpAnchor(AppMenuCommand command) {
  switch (command) {
    case AppMenuCommand::help:
      return "quorrel-help";
    case AppMenuCommand::readOnlyModeHelp:
      return "read-only-mode";
    case AppMenuCommand::keyboardShortcuts:
      return "keyboard-shortcuts";
    case AppMenuCommand::privacyHelp:
      return "privacy";
    // The makers' pages ship with the help book, so they open without a network.
    case AppMenuCommand::privacyPolicy:
      return "privacy-policy";
    case AppMenuCommand::supportPage:
      return "support";
    default:
      // Send Feedback ends here too: it sits in the Help menu but has no topic.
      return std::nullopt;
  }
}

}  // namespace quorrel
