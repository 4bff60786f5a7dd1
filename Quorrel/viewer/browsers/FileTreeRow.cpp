#include "Quorrel/viewer/browsers/FileTreeRow.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <iterator>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <vector>

#include "platform/dispatch/ComputeExecutor.h"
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
// lie in its piece's two text buffers.
struct FileTreeSortEntry {
  std::int64_t size;
  std::uint32_t piece;  // of the children, read apart
  std::uint32_t kept;   // its node's place among its piece's kept nodes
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

namespace {

// A run of a folder's children read on one thread: its kept children, sorted, and the texts and
// nodes they refer to.
struct FileTreeRowPiece {
  std::vector<FileTreeSortEntry> kept;
  std::vector<IndexNode> nodes;
  std::string paths;
  std::string forms;
};

// A folder of this many children or more is read, sorted and listed in pieces on the compute
// threads, merged in between: one piece of a 200,000-child folder alone takes tens of milliseconds.
constexpr std::size_t kFileTreeChildrenPerPiece = 16 * 1024;

}  // namespace

std::vector<FileTreeRow> makeFileTreeRows(const IndexNode& parent, std::string_view parentPath,
                                          const InvestigationPresentationState& investigation,
                                          const InvestigationPathSet& aggregatedPaths) {
  // Below any folder but "/", a child is system-managed exactly when its folder is: the list
  // names whole top-level folders, and a child's name is one plain component.
  const bool parentIsTop = standardizePath(parentPath) == "/";
  const bool parentIsSystemManaged = !parentIsTop && isSystemManagedPath(parentPath);

  const IndexNodeChildren& children = parent.children();
  const std::size_t pieceCount = std::max<std::size_t>(1, children.size() / kFileTreeChildrenPerPiece);
  std::vector<FileTreeRowPiece> pieces(pieceCount);
  auto pathOf = [&pieces](const FileTreeSortEntry& entry) {
    return std::string_view(pieces[entry.piece].paths.data() + entry.pathStart, entry.pathLength);
  };
  // What follows the prefix: a form no longer than it has nothing more.
  auto formRestOf = [&pieces](const FileTreeSortEntry& entry) {
    const std::size_t rest = std::min<std::size_t>(entry.formLength, kFileTreeFormPrefixBytes);
    return std::string_view(pieces[entry.piece].forms.data() + entry.formStart + rest, entry.formLength - rest);
  };
  // The caseless forms hold no zero byte, so forms equal in their prefixes part in what follows.
  auto precedes = [&](const FileTreeSortEntry& left, const FileTreeSortEntry& right) {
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
  };

  ComputeExecutor::shared().parallelFor(pieceCount, [&](std::size_t pieceIndex) {
    FileTreeRowPiece& piece = pieces[pieceIndex];
    const std::size_t first = children.size() * pieceIndex / pieceCount;
    const std::size_t last = children.size() * (pieceIndex + 1) / pieceCount;
    piece.kept.reserve(last - first);
    // Each kept node is held while the walk has it at hand: a hold taken after the sort would
    // reach each node's storage a second time, in no order memory likes.
    piece.nodes.reserve(last - first);
    // Every kept path, then every caseless form, each in one buffer sized once: no allocation
    // per child until its row is made.
    piece.paths.reserve((last - first) * (parentPath.size() + 32));
    piece.forms.reserve((last - first) * 32);
    // Each child's storage is read once here, where the walk takes them in order: the tree's
    // nodes lie all over memory, so the build is bound by these reads.
    for (std::size_t index = first; index < last; ++index) {
      const IndexNodeView child = children[index];
      const std::size_t pathStart = piece.paths.size();
      piece.paths += parentPath;
      if (!parentPath.ends_with('/')) {
        piece.paths += '/';
      }
      piece.paths += child.name();
      const std::string_view path = std::string_view(piece.paths).substr(pathStart);
      const auto presentation = investigation.rowPresentation(path);
      if (!isVisible(presentation)) {
        piece.paths.resize(pathStart);
        continue;
      }
      // Every path starts with the same folder and "/", so the names' caseless forms order the
      // paths as the whole paths' forms would.
      const std::size_t formStart = piece.forms.size();
      appendMatchingForm(child.name(), CaseSensitivity::insensitive, piece.forms);
      const bool groupable =
          !aggregatedPaths.empty() && child.kind() == NodeKind::directory && !child.children().empty();
      const std::string_view form = std::string_view(piece.forms).substr(formStart);
      piece.kept.push_back({child.size(), static_cast<std::uint32_t>(pieceIndex),
                            static_cast<std::uint32_t>(piece.nodes.size()), presentation, groupable,
                            static_cast<std::uint32_t>(path.size()), static_cast<std::uint32_t>(form.size()),
                            pathStart, formStart, fileTreeFormPrefix(form)});
      piece.nodes.emplace_back(child);
    }
    std::ranges::sort(piece.kept, precedes);
  });

  // The sorted pieces merged pairwise, the pairs of a round merged in parallel.
  std::vector<std::vector<FileTreeSortEntry>> runs;
  runs.reserve(pieceCount);
  for (FileTreeRowPiece& piece : pieces) {
    runs.push_back(std::move(piece.kept));
  }
  while (runs.size() > 1) {
    std::vector<std::vector<FileTreeSortEntry>> merged((runs.size() + 1) / 2);
    ComputeExecutor::shared().parallelFor(merged.size(), [&](std::size_t pair) {
      if (2 * pair + 1 == runs.size()) {
        merged[pair] = std::move(runs[2 * pair]);
        return;
      }
      const std::vector<FileTreeSortEntry>& left = runs[2 * pair];
      const std::vector<FileTreeSortEntry>& right = runs[2 * pair + 1];
      merged[pair].resize(left.size() + right.size());
      std::ranges::merge(left, right, merged[pair].begin(), precedes);
    });
    runs = std::move(merged);
  }
  const std::vector<FileTreeSortEntry> sorted = runs.empty() ? std::vector<FileTreeSortEntry>() : std::move(runs.front());

  // The rows, in slices made in parallel and then joined.
  std::vector<std::vector<FileTreeRow>> slices(pieceCount);
  ComputeExecutor::shared().parallelFor(pieceCount, [&](std::size_t sliceIndex) {
    const std::size_t first = sorted.size() * sliceIndex / pieceCount;
    const std::size_t last = sorted.size() * (sliceIndex + 1) / pieceCount;
    std::vector<FileTreeRow>& slice = slices[sliceIndex];
    slice.reserve(last - first);
    std::string sizeText;
    std::optional<std::int64_t> sizeTextFor;  // equal sizes lie together: one text serves a run of them
    for (std::size_t index = first; index < last; ++index) {
      const FileTreeSortEntry& entry = sorted[index];
      std::string rowPath(pathOf(entry));
      const bool aggregated = entry.isGroupable && aggregatedPaths.contains(rowPath);
      const bool systemManaged = parentIsTop ? isSystemManagedPath(rowPath) : parentIsSystemManaged;
      if (sizeTextFor != entry.size) {
        sizeText = formatFileByteCount(entry.size);
        sizeTextFor = entry.size;
      }
      slice.push_back({std::move(rowPath), std::move(pieces[entry.piece].nodes[entry.kept]), sizeText,
                       entry.presentation, aggregated, systemManaged});
    }
  });
  if (slices.size() == 1) {
    return std::move(slices.front());
  }
  std::vector<FileTreeRow> rows;
  rows.reserve(sorted.size());
  for (std::vector<FileTreeRow>& slice : slices) {
    std::ranges::move(slice, std::back_inserter(rows));
  }
  return rows;
}

}  // namespace quorrel
