#pragma once

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Full paths as the index gives them, compared as bytes: a Linux folder may hold two names that
// differ only in Unicode normalisation, and they are two items. Looked up by string_view.
struct InvestigationPathHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view path) const noexcept { return std::hash<std::string_view>{}(path); }
};

// A set of full paths. It holds either paths given one by one, or nodes of one index tree (a
// search's matches and their folders, a hundred thousand of them at once), whose paths are never
// built: a path is looked up by finding its node from the tree's root, name by name. Either way
// it answers by the paths' bytes, and two sets are equal when they hold the same paths. A set of
// nodes keeps its tree alive.
class InvestigationPathSet {
 public:
  InvestigationPathSet() = default;
  InvestigationPathSet(std::initializer_list<std::string> paths) : paths_(paths) {}
  // The paths of `nodes` (storages in the tree of `root`, reported under `rootPath` as a walk from
  // it reports them); repeats count once.
  static InvestigationPathSet ofNodes(IndexNode root, std::string rootPath,
                                      std::vector<const IndexNodeStorage*> nodes);

  // Adds a path to a set of paths; false when it was there. Not for a set of nodes.
  bool insert(std::string path);
  bool contains(std::string_view path) const;
  std::size_t size() const noexcept { return paths_.size() + nodes_.size(); }
  bool empty() const noexcept { return size() == 0; }

  friend bool operator==(const InvestigationPathSet& left, const InvestigationPathSet& right);

 private:
  // The node at `path`, or nullptr when the path does not lead to one below the root.
  const IndexNodeStorage* nodeAt(std::string_view path) const;
  bool containsNode(const IndexNodeStorage* node) const;
  // Whether every path of this set is in `other`.
  bool isWithin(const InvestigationPathSet& other) const;

  std::unordered_set<std::string, InvestigationPathHash, std::equal_to<>> paths_;
  std::optional<IndexNode> root_;
  std::string rootPath_;
  std::vector<const IndexNodeStorage*> nodes_;  // sorted, no repeats
};

}  // namespace quorrel
