#include "Quorrel/browsers/FileTreeRow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <ranges>
#include <span>

#include "platform/format/ByteCountFormatter.h"
#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

// Top-level folders the system manages, where cleaning up rarely helps.
constexpr std::array<std::string_view, 17> systemManagedLocations{
    "/bin",  "/boot", "/cores", "/dev",  "/etc", "/lib", "/lib64", "/opt", "/private",
    "/proc", "/run",  "/sbin",  "/sys",  "/system", "/tmp", "/usr", "/var"};

// A kept child as the sort sees it: small and trivially moved. Its path and its caseless form
// lie in the build's two text buffers.
struct FileTreeSortEntry {
  std::int64_t size;
  std::uint32_t child;
  InvestigationPresentationState::RowPresentation presentation;
  bool isGroupable;  // a folder with children
  std::uint32_t pathLength;
  std::uint32_t formLength;
  std::size_t pathStart;
  std::size_t formStart;
  // The caseless form's first 16 bytes, zero after its end, as two words that compare as the
  // bytes do: most names part within them, so most comparisons read no text.
  std::array<std::uint64_t, 2> formPrefix;
};

constexpr std::size_t kFileTreeFormPrefixBytes = 16;

std::array<std::uint64_t, 2> fileTreeFormPrefix(std::string_view form) {
  std::array<std::uint64_t, 2> prefix{};
  for (std::size_t index = 0; index < kFileTreeFormPrefixBytes; ++index) {
    const std::uint64_t byte = index < form.size() ? static_cast<unsigned char>(form[index]) : 0U;
    prefix[index / 8] = (prefix[index / 8] << 8) | byte;
  }
  return prefix;
}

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

  // Taken once: the loops below write strings, which would make each read of the children reload
  // where they lie.
  const std::ranges::subrange children(parent.children());
  std::vector<FileTreeSortEntry> kept;
  kept.reserve(children.size());
  // Each child's storage is read once here, where the walk takes them in order: the tree's
  // nodes lie all over memory, so the build is bound by these reads.
  // Every kept path, then every caseless form, each in one buffer sized once: no allocation per
  // child until its row is made.
  std::string paths;
  std::string forms;
  paths.reserve(children.size() * (parentPath.size() + 32));
  forms.reserve(children.size() * 32);
  for (std::size_t index = 0; index < children.size(); ++index) {
    const IndexNodeView child = children[index];
    const std::size_t pathStart = paths.size();
    paths += parentPath;
    if (!parentPath.ends_with('/')) {
      paths += '/';
    }
    paths += child.name();
    const std::string_view path = std::string_view(paths).substr(pathStart);
    const auto presentation = investigation.rowPresentation(path);
    if (!isVisible(presentation)) {
      paths.resize(pathStart);
      continue;
    }
    // Every path starts with the same folder and "/", so the names' caseless forms order the
    // paths as the whole paths' forms would.
    const std::size_t formStart = forms.size();
    appendMatchingForm(child.name(), CaseSensitivity::insensitive, forms);
    const bool groupable = !aggregatedPaths.empty() && child.kind() == NodeKind::directory && !child.children().empty();
    const std::string_view form = std::string_view(forms).substr(formStart);
    kept.push_back({child.size(), static_cast<std::uint32_t>(index), presentation, groupable,
                    static_cast<std::uint32_t>(path.size()), static_cast<std::uint32_t>(form.size()), pathStart,
                    formStart, fileTreeFormPrefix(form)});
  }
  auto pathOf = [&paths](const FileTreeSortEntry& entry) {
    return std::string_view(paths.data() + entry.pathStart, entry.pathLength);
  };
  // What follows the prefix: a form no longer than it has nothing more.
  auto formRestOf = [&forms](const FileTreeSortEntry& entry) {
    const std::size_t rest = std::min<std::size_t>(entry.formLength, kFileTreeFormPrefixBytes);
    return std::string_view(forms.data() + entry.formStart + rest, entry.formLength - rest);
  };
  // The caseless forms hold no zero byte, so forms equal in their prefixes part in what follows.
  std::ranges::sort(kept, [&](const FileTreeSortEntry& left, const FileTreeSortEntry& right) {
    if (left.size != right.size) {
      return left.size > right.size;
    }
    for (std::size_t word = 0; word < left.formPrefix.size(); ++word) {
      if (left.formPrefix[word] != right.formPrefix[word]) {
        return left.formPrefix[word] < right.formPrefix[word];
      }
    }
    if (const auto order = formRestOf(left) <=> formRestOf(right); order != 0) {
      return order < 0;
    }
    return pathOf(left) < pathOf(right);
  });

  std::vector<FileTreeRow> rows;
  rows.reserve(kept.size());
  std::string sizeText;
  std::optional<std::int64_t> sizeTextFor;  // equal sizes lie together: one text serves a run of them
  for (const FileTreeSortEntry& entry : kept) {
    const IndexNodeView node = children[entry.child];
    std::string rowPath(pathOf(entry));
    const bool aggregated = entry.isGroupable && aggregatedPaths.contains(rowPath);
    const bool systemManaged = parentIsTop ? isSystemManagedPath(rowPath) : parentIsSystemManaged;
    if (sizeTextFor != entry.size) {
      sizeText = formatFileByteCount(entry.size);
      sizeTextFor = entry.size;
    }
    rows.push_back({std::move(rowPath), IndexNode(node), sizeText, entry.presentation, aggregated, systemManaged});
  }
  return rows;
}

}  // namespace quorrel
