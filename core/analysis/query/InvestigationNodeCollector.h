#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/query/InvestigationNodeResult.h"
#include "core/analysis/query/records/InvestigationMatch.h"
#include "core/analysis/query/records/InvestigationSortDescriptor.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The nodes behind a result's matches: the matched ones, and as context every folder between a
// match and the start of the walk that found it, the start included, and the matches too. A
// viewer marks them without building a path for each.
struct InvestigationMatchedNodes {
  std::vector<const IndexNodeStorage*> matched;
  std::vector<const IndexNodeStorage*> context;  // may repeat a node
};

// Keeps the first `capacity` matches of a walk in result order (InvestigationQueryEvaluator::
// precedes), whatever the order they come in, as InvestigationMatchAccumulator does, but holding
// each kept match as its node, its folder and its name's caseless form. The walk names each folder
// it enters; a folder's path and caseless form are worked out once, when a match inside needs
// them, and no record is made: the kept matches are listed as nodes. The tree must outlive the
// collector; the listing keeps the walks' starts alive.
//
// Once full, an offer is weighed against the last kept match by its first sort key, and its path
// is folded only when that key ties. Kept matches gather up to twice the capacity before the worse
// half is dropped in one selection, which moves far fewer matches than a heap would.
class InvestigationNodeCollector {
 public:
  static constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

  // `capacity` must be at least 1.
  InvestigationNodeCollector(std::int64_t capacity, std::vector<InvestigationSortDescriptor> sort);

  // The start of a walk, reported under `path`, as a folder of its own whatever its kind.
  std::uint32_t addWalkStart(const IndexNode& node, std::string_view path);
  // A directory the walk enters, lying in `parent`.
  std::uint32_t addFolder(const IndexNode& node, std::uint32_t parent);

  // Whether offer would drop `match` for its first sort key alone: the collector is full and that
  // key, a size, date or kind, puts it after the last kept match. Reads kind, size and date.
  bool dropsByFirstKey(const InvestigationMatchView& match) const;
  // Whether offer reads the name and path of `match`: the collector is full and the first sort key
  // does not put `match` before the last kept match.
  bool weighsWhole(const InvestigationMatchView& match) const;
  // Offers `node`, described by `match` (its kind, size and date; its name and full path when
  // weighsWhole), lying in `folder`; a walk's start is offered with its own folder and
  // `isWalkStart`. `match` is read during the call only.
  void offer(const InvestigationMatchView& match, const IndexNode& node, std::uint32_t folder, bool isWalkStart);

  struct Sorted {
    InvestigationNodeResult::Listing listing;  // first in result order first
    InvestigationMatchedNodes nodes;
  };
  // The kept matches listed as nodes, and the nodes to mark; the collector is left empty.
  Sorted sorted() &&;

 private:
  static constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();
  struct Folder {
    const IndexNode* node;
    std::uint32_t parent;
    std::uint32_t text = kNoText;  // its entry in texts_, once it has one
  };
  // Worked out for the few folders whose matches need them (a walk's start has its path at once).
  struct FolderText {
    std::string path;
    std::string form;  // matchingForm(path, CaseSensitivity::insensitive)
  };
  struct Kept {
    const IndexNode* node;
    std::int64_t sizeBytes;  // the node's, at hand for the usual first key
    std::uint32_t folder;
    bool isWalkStart;
    std::string nameForm;  // matchingForm(name, CaseSensitivity::insensitive); empty for a walk's start
  };

  FolderText& textOf(std::uint32_t folder);
  const FolderText* knownText(std::uint32_t folder) const;
  const std::string& folderPath(std::uint32_t folder);
  const std::string& folderForm(std::uint32_t folder);
  bool separatesChildren(std::uint32_t folder) const;
  std::string pathOf(const Kept& kept);
  Kept kept(const IndexNode& node, std::uint32_t folder, bool isWalkStart);
  std::weak_ordering firstKeyOrder(const InvestigationMatchView& match, const Kept& other) const;
  void keepBest();
  std::weak_ordering pathFormOrder(const Kept& first, const Kept& second);
  std::optional<std::weak_ordering> rankedFormOrder(const Kept& first, const Kept& second) const;
  void rankFolderForms();
  bool precedes(const Kept& first, const Kept& second);
  std::uint32_t listFolder(std::uint32_t folder, std::vector<std::uint32_t>& listed, Sorted& sorted) const;

  // The kept matches; once full, the one at capacity_ - 1 comes last among the first capacity_,
  // and those after it were offered since and come before it.
  std::vector<Kept> kept_;
  std::size_t capacity_;
  bool full_ = false;
  std::string lastPath_;  // the path of the last kept match once it was needed, until it changes
  std::vector<InvestigationSortDescriptor> sort_;
  std::vector<Folder> folders_;                         // every folder the walk entered
  std::vector<InvestigationNodeResult::Listing::Start> starts_;
  std::vector<std::uint32_t> startFolders_;  // by start
  std::deque<FolderText> texts_;  // by Folder::text; entries never move
  // While the kept matches are sorted, by folder: the place of the folder's form among the kept
  // matches' folders' forms (equal forms share one), and the last place whose form starts with it.
  struct FormRank {
    std::uint32_t rank;
    std::uint32_t prefixEnd;
  };
  std::vector<FormRank> formRanks_;
};

}  // namespace quorrel
