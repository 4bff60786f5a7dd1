#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <ranges>
#include <string>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// A walk of an index subtree cut into shares that threads walk at the same time: folders that
// hold more than a share's files are entered, and their children are shared out in runs of
// consecutive children (name byte order), each run holding about a share's files. Together the
// shares and the entered folders hold every node of the subtree once; a subtree too small to cut
// is one share, the whole walk. The tree must outlive the split.
struct IndexSubtreeSplit {
  static constexpr std::size_t kNoFolder = std::numeric_limits<std::size_t>::max();

  // A folder the split entered, which no share walks; the start comes first, and every other
  // folder after the one it lies in.
  struct Folder {
    IndexNodeView node;
    std::string path;
    std::size_t parent;  // in `entered`; kNoFolder for the start
  };
  // Part of the walk, walkable on its own: some consecutive children of an entered folder, or the
  // whole walk where the split entered none.
  struct Share {
    IndexNodeView folder;  // whose children these are; with `whole`, the start
    std::ranges::subrange<IndexNodeChildren::Iterator> children;
    std::string folderPath;
    bool whole;
    std::size_t enteredFolder;  // the folder's place in `entered`; kNoFolder with `whole`
  };
  // Whether a large folder at `path` may be entered; an empty function enters every one.
  using EntersFolder = std::function<bool(IndexNodeView folder, std::string_view path)>;

  std::vector<Share> shares;
  std::vector<Folder> entered;
  std::int64_t walkedNodes = 0;  // the entered folders' count

  // Splits the walk of `start` (reported under `startPath`) into shares of about `shareFiles` files
  // or fewer.
  static IndexSubtreeSplit of(IndexNodeView start, std::string_view startPath, std::int64_t shareFiles,
                              const EntersFolder& entersFolder = {});
  // The split walks run on the compute executor: a few shares for each core, none so small that
  // handing it to a thread costs more than walking it.
  static IndexSubtreeSplit forThreads(IndexNodeView start, std::string_view startPath,
                                      const EntersFolder& entersFolder = {});

  // How many walk the shares at once (walkShares), at most one per core.
  std::size_t workerCount() const;
  // Walks every share on the compute executor's threads, the caller's among them: each worker
  // takes shares one after another and calls `takeShare` with the share's index and its own
  // (below workerCount), so that it may keep one tally over all the shares it takes.
  void walkShares(const std::function<void(std::size_t share, std::size_t worker)>& takeShare) const;
};

}  // namespace quorrel
