#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <limits>
#include <optional>
#include <ranges>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/analysis/IndexSubtreeSplit.h"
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
// each kept match as its node and its folder. The walk names each folder it enters; no path and no
// record is made: the kept matches are listed as nodes. The tree must outlive the collector; the
// listing keeps the walks' starts alive.
//
// Once full, an offer that its first sort key puts after the last kept match is dropped without
// reading its name; a tie is weighed against it by the names where their paths part, each folded
// alone; the offers kept gather up to twice the capacity before the worse half is dropped in one
// selection. For that selection and the final sort the kept matches are placed in caseless path
// order by sorting, folder by folder, the caseless names of what lies in it (a folder's contents
// follow its name and "/", so they come right after it unless a sibling's name extends its name
// with a character before "/"). Only what that cannot settle (sibling folders of caselessly equal
// names, starts that overlap so) makes and folds whole paths.
class InvestigationNodeCollector {
 public:
  static constexpr std::uint32_t kNoFolder = std::numeric_limits<std::uint32_t>::max();

  // `capacity` must be at least 1.
  InvestigationNodeCollector(std::int64_t capacity, std::vector<InvestigationSortDescriptor> sort);

  // The start of a walk, reported under `path`, as a folder of its own whatever its kind.
  std::uint32_t addWalkStart(IndexNodeView node, std::string_view path);
  // A directory the walk enters, lying in `parent`. Here and in offer, a node is the one the walk
  // hands out, held in its parent's children.
  std::uint32_t addFolder(IndexNodeView node, std::uint32_t parent);

  // Offers `node`, described by `match` (its kind, size and date), lying in `folder`; a walk's
  // start is offered with its own folder and `isWalkStart`. `match` is read during the call only.
  void offer(const InvestigationMatchView& match, IndexNodeView node, std::uint32_t folder, bool isWalkStart);

  struct Sorted {
    InvestigationNodeResult::Listing listing;  // first in result order first
    InvestigationMatchedNodes nodes;
  };
  // The kept matches listed as nodes, and the nodes to mark; the collector is left empty.
  Sorted sorted() &&;

  // A walk split by subtree (IndexSubtreeSplit) runs a collector for each share, whose walk start
  // is the share's folder (never offered), and one for the folders the split entered, added in
  // the split's order and offered there. Each share's collector ranks what it kept on its own
  // thread; the entered folders' collector then merges them, ranking only what lies directly in
  // the entered folders: a share's matches below one such child stay in the share's own order.
  void rankShare();
  // The merged listing, `shares` in the order of `split.shares`: as sorted() would give for the
  // whole walk. Nothing when two sibling folders of caselessly equal names lie directly in an
  // entered folder with kept matches below both: their contents interleave, which only a whole
  // ranking sorts out.
  std::optional<Sorted> mergeShares(const std::vector<InvestigationNodeCollector*>& shares,
                                    const IndexSubtreeSplit& split) &&;

 private:
  static constexpr std::uint32_t kNoText = std::numeric_limits<std::uint32_t>::max();
  struct Folder {
    IndexNodeView node;
    std::uint32_t parent;
    std::uint32_t index;            // among the parent's children (name byte order)
    std::uint32_t depth;            // below its walk's start
    std::uint32_t text = kNoText;   // its path in paths_, once it has one
    std::uint32_t formOffset = kNoText;  // its caseless name in folderForms_, once ranked
    std::uint32_t formLength = 0;
    std::uint32_t climbed = 0;  // the last ranking that placed it
  };
  struct Kept {
    IndexNodeView node;
    std::int64_t sizeBytes;  // the node's, at hand for the usual first key
    std::uint32_t folder;
    std::uint32_t index;  // among the folder's children; 0 for a walk's start
    bool isWalkStart;
    // The place among the kept matches at the last ranking: in caseless path order (equal for
    // caselessly equal paths), and in that order with the paths' bytes breaking ties. A share's
    // merged match holds its child's place above its own.
    std::uint64_t formPlace = 0;
    std::uint64_t place = 0;
  };
  // The order of two paths: caseless, and by bytes.
  struct PathOrder {
    std::weak_ordering form;
    std::strong_ordering bytes;
  };
  // A kept match or a folder above one, as a child of the folder it lies in.
  struct Placed {
    std::uint32_t parent;  // a folder
    std::uint32_t index;   // among the parent's children: name byte order
    std::uint32_t ref;     // a kept match's index, or a folder
    bool below;            // ref is a folder, standing for what lies below it
    std::uint32_t textOffset = 0;  // in placedTexts_: the caseless name, and "/" when below
    std::uint32_t textLength = 0;
  };

  std::string& pathText(std::uint32_t folder);
  const std::string& folderPath(std::uint32_t folder);
  std::string pathOf(const Kept& kept);
  std::weak_ordering firstKeyOrder(const InvestigationMatchView& match, const Kept& other) const;
  void keepBest(bool ranksAll);
  // Leaves the best capacity_ kept matches, all ranked.
  void keepBestRanked();
  // InvestigationQueryEvaluator::precedes: by the places of the last ranking, or else by the tree.
  bool precedes(const Kept& first, const Kept& second, bool byPlaces);
  static std::weak_ordering keyOrder(const Kept& first, const Kept& second, InvestigationSortField field);
  PathOrder pathOrder(const Kept& first, const Kept& second);
  std::optional<PathOrder> treePathOrder(const Kept& first, const Kept& second);
  std::uint32_t listFolder(std::uint32_t folder, std::vector<std::uint32_t>& listed, Sorted& sorted) const;
  Sorted listKept() &&;

  bool ranksByFirstKey() const;
  bool sortsByText() const;
  std::ranges::subrange<std::vector<Kept>::iterator> tiedByFirstKey();
  std::ranges::subrange<std::vector<Kept>::iterator> tiedByForms();
  std::string_view sortText(IndexNodeView node) const;
  std::weak_ordering offerOrder(const InvestigationMatchView& match, const Kept& offered);
  std::weak_ordering firstKeyOrder(const Kept& first, const Kept& second) const;

  // Ranking (InvestigationNodeCollectorRanking.cpp): sets the places of `kept`, a run of kept_.
  void rankKept(std::span<Kept> kept);
  bool rankByTree();
  void rankByPaths();
  std::uint32_t indexInParent(std::uint32_t folder, IndexNodeView child) const;
  std::string_view folderForm(std::uint32_t folder);
  std::vector<Placed> placedByParent();
  std::string_view placedText(const Placed& entry) const;
  bool placeStart(std::uint32_t start, const std::vector<Placed>& placed);

  // Merging shares (InvestigationNodeCollectorMerge.cpp).
  // What a share's kept match lies in directly below the share's folder: itself, or a folder it
  // lies below; with its caseless name, and "/" when below.
  struct Anchor {
    std::uint32_t index;  // among the share folder's children
    bool below;
    std::string form;
  };
  void anchorShare();
  void adoptShareFolders(InvestigationNodeCollector& share, std::uint32_t enteredFolder);
  std::vector<Kept> mergedInOrder(const std::vector<InvestigationNodeCollector*>& shares);

  // The kept matches; once full, the one at capacity_ - 1 comes last among the first capacity_,
  // and those after it were offered since and come before it.
  std::vector<Kept> kept_;
  std::size_t capacity_;
  bool full_ = false;
  std::vector<InvestigationSortDescriptor> sort_;
  std::vector<Folder> folders_;  // every folder the walk entered
  std::vector<InvestigationNodeResult::Listing::Start> starts_;
  std::vector<std::uint32_t> startFolders_;  // by start
  std::deque<std::string> paths_;            // by Folder::text; entries never move
  std::span<Kept> ranking_;                  // while ranking
  std::uint32_t rankings_ = 0;
  std::string placedTexts_;
  std::string folderForms_;  // by Folder::formOffset
  std::string leftText_;                     // while weighing two paths
  std::string rightText_;
  // The last order worked out for a path that parts from another above its own folder: it holds
  // for all that lies in that folder, as long as the other is the same.
  struct Weighed {
    std::uint32_t folder = kNoFolder;
    const IndexNodeStorage* other = nullptr;
    std::uint32_t otherFolder = kNoFolder;
    PathOrder order{std::weak_ordering::equivalent, std::strong_ordering::equal};
  };
  Weighed weighed_;
  std::uint32_t nextPlace_ = 0;  // while placing
  std::uint32_t nextFormPlace_ = 0;
  // A share's, once ranked: its anchors, and each kept match's anchor, by place in kept_.
  std::vector<Anchor> anchors_;
  std::vector<std::uint32_t> keptAnchors_;
  // The matching form of the last kept match's name or extension, when one is the first sort key,
  // and room to fold an offered match's text against it.
  const IndexNodeStorage* boundaryNode_ = nullptr;
  std::string boundaryForm_;
  std::string offerForm_;
  // While keeping the best: the kept matches' forms of that key, and kept_ in its new order.
  std::string keptForms_;
  std::vector<Kept> reordered_;
};

}  // namespace quorrel
