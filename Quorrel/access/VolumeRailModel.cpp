/*
 * Decides what a rail entry shows and does, without touching any widget. Most answers follow from
 * two facts: whether the entry is active, and whether it opens its viewer directly. The click,
 * menu and text methods read the same flags, so a change to one usually needs a look at the
 * others.
 */
#include "Quorrel/access/VolumeRailModel.h"

#include "Quorrel/access/VolumeRailHost.h"

#include "platform/text/UnicodeText.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

std::string_view withoutOneTrailingSlash(std::string_view path) {
  // The size test keeps "/" from becoming empty. Only one slash goes: "/mnt/a//" becomes
  // "/mnt/a/".
  if (path.size() > 1 && path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace

VolumeRailHost::~VolumeRailHost() = default;

bool VolumeRailModel::isSameRoot(std::string_view rootURL, std::string_view rootPath) {
  return withoutOneTrailingSlash(rootURL) == withoutOneTrailingSlash(rootPath);
}

std::string VolumeRailModel::shortLabel(std::string_view text, std::size_t maxCharacters) {
  const std::string_view trimmed = trimmingWhitespaceAndNewlines(text);
  if (trimmed.empty() || maxCharacters < 1) {
    return {};
  }
  if (graphemeCount(trimmed) <= maxCharacters) {
    return std::string(trimmed);
  }
  // One place is given up for the ellipsis: a limit of 8 keeps 7 characters. A limit of 1 keeps
  // the character and drops the ellipsis.
  const std::size_t kept = maxCharacters == 1 ? 1 : maxCharacters - 1;
  std::string_view rest = trimmed;
  std::size_t length = 0;
  // Counts user-perceived characters but adds up bytes, so the cut never splits one. The text is
  // known to hold more than maxCharacters, so it cannot run out here.
  for (std::size_t taken = 0; taken < kept; ++taken) {
    const std::size_t size = firstCharacter(rest).size();
    length += size;
    rest.remove_prefix(size);
  }
  std::string label(trimmed.substr(0, length));
  if (maxCharacters > 1) {
    label += "\u2026";
  }
  return label;
}

VolumeRailEntry::Action VolumeRailEntry::selectAction() const {
  return opensViewerDirectly() ? Action::openViewerAndStartScan : Action::showScanPlaceholder;
}

std::string VolumeRailEntry::openMenuTitle() const {
  return isActive || opensViewerDirectly() ? "Open Viewer" : "Start Scan";
}

VolumeRailEntry::Action VolumeRailEntry::openFromMenuAction() const {
  // Differs from selectAction only for an entry that does not open directly: openViewer here,
  // showScanPlaceholder there.
  return opensViewerDirectly() ? Action::openViewerAndStartScan : Action::openViewer;
}

std::string_view VolumeRailEntry::noun() const {
  return volume.rootKind == ScanRootKind::directory ? "folder scan" : "volume";
}

std::string VolumeRailEntry::helpText() const {
  std::string text = displayedName(volume.name);
  if (!isActive && !opensViewerDirectly()) {
    text += " \u2014 start first scan";
  }
  if (watchFatigueWarning) {
    text += "\n\n" + *watchFatigueWarning;
  }
  return text;
}

std::string VolumeRailEntry::accessibilityHintText() const {
  const std::string n(noun());
  // The order matters: an active entry gets the "Return" hint even when it also has a scan.
  std::string hint = isActive                     ? "Return to this " + n + "'s top level."
                     : hasScanOrViewer            ? "Switch to this " + n + "."
                     : autoScanUnscannedSelection ? "Switch to this " + n + " and start its first scan."
                                                  : "Open this " + n + " and show a Start Scan button.";
  if (watchFatigueWarning) {
    hint += " " + *watchFatigueWarning;
  }
  return hint;
}

}  // namespace quorrel
