#include "Quorrel/browsers/FileTreeRow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <numeric>

#include "Quorrel/browsers/ColumnBrowserModel.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// Top-level folders the system manages, where cleaning up rarely helps.
constexpr std::array<std::string_view, 17> systemManagedLocations{
    "/bin",  "/boot", "/cores", "/dev",  "/etc", "/lib", "/lib64", "/opt", "/private",
    "/proc", "/run",  "/sbin",  "/sys",  "/system", "/tmp", "/usr", "/var"};

// A kept child with the key it sorts by.
struct FileTreeSortEntry {
  IndexNode node;
  std::string path;
  InvestigationPresentationState::RowPresentation presentation;
  std::size_t formStart = 0;  // its caseless form in the build's one buffer
  std::size_t formLength = 0;
};

}  // namespace

bool isSystemManagedPath(std::string_view path) {
  const std::string tidy = lowercased(standardizePath(path));
  return std::ranges::any_of(systemManagedLocations, [&tidy](std::string_view location) {
    return tidy.starts_with(location) && (tidy.size() == location.size() || tidy[location.size()] == '/');
  });
}

std::vector<FileTreeRow> makeFileTreeRows(const IndexNode& parent, std::string_view parentPath,
                                          const InvestigationPresentationState& investigation,
                                          const InvestigationPathSet& aggregatedPaths) {
  // Below any folder but "/", a child is system-managed exactly when its folder is: the list
  // names whole top-level folders, and a child's name is one plain component.
  const bool parentIsTop = standardizePath(parentPath) == "/";
  const bool parentIsSystemManaged = !parentIsTop && isSystemManagedPath(parentPath);

  std::vector<FileTreeSortEntry> kept;
  kept.reserve(parent.children().size());
  std::string forms;  // every kept path's caseless form, so sorting compares bytes only
  for (const IndexNode& child : parent.children()) {
    std::string path = joinColumnBrowserPath(parentPath, child.name());
    const auto presentation = investigation.rowPresentation(path);
    if (!isVisible(presentation)) {
      continue;
    }
    const std::size_t start = forms.size();
    appendMatchingForm(path, CaseSensitivity::insensitive, forms);
    kept.push_back({child, std::move(path), presentation, start, forms.size() - start});
  }
  auto form = [&forms](const FileTreeSortEntry& entry) {
    return std::string_view(forms).substr(entry.formStart, entry.formLength);
  };
  std::ranges::sort(kept, [&form](const FileTreeSortEntry& left, const FileTreeSortEntry& right) {
    if (left.node.size() != right.node.size()) {
      return left.node.size() > right.node.size();
    }
    if (const auto order = form(left) <=> form(right); order != 0) {
      return order < 0;
    }
    return left.path < right.path;
  });

  std::vector<FileTreeRow> rows;
  rows.reserve(kept.size());
  for (FileTreeSortEntry& entry : kept) {
    const bool aggregated = entry.node.kind() == NodeKind::directory && !entry.node.children().empty() &&
                            aggregatedPaths.contains(entry.path);
    const bool systemManaged = parentIsTop ? isSystemManagedPath(entry.path) : parentIsSystemManaged;
    std::string sizeText = formatFileByteCount(entry.node.size());
    rows.push_back({std::move(entry.path), std::move(entry.node), std::move(sizeText), entry.presentation, aggregated,
                    systemManaged});
  }
  return rows;
}

}  // namespace quorrel
