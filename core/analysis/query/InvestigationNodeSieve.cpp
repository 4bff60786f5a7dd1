/*
 * Tests the nodes of a subtree against an include and an exclude filter and hands those that pass
 * to a collector, counting visited and matched nodes on the way. Each walk also registers the
 * directories it meets, so that an offered node can name the folder it lies in instead of carrying
 * a path. The counts and the collector carry over from one walk to the next, so several walks on
 * one sieve add up to a single result.
 */
#include "core/analysis/query/InvestigationNodeSieve.h"

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/InvestigationQueryEvaluator.h"

namespace quorrel {

InvestigationNodeSieve::InvestigationNodeSieve(const InvestigationQuery& query, double referenceSeconds)
    : collector_(query.maximumResults, query.sort), referenceSeconds_(referenceSeconds) {
  if (query.include) {
    include_.emplace(*query.include);
  }
  if (query.exclude) {
    exclude_.emplace(*query.exclude);
  }
  readsPath_ = (include_ && include_->readsPath()) || (exclude_ && exclude_->readsPath());
  readsExtension_ = (include_ && include_->readsExtension()) || (exclude_ && exclude_->readsExtension());
  // Largest paths first: walked in reverse, matches come about in result order, and once the
  // collector is full it drops nearly every later one by its first key, rather than keeping each.
  if (!query.sort.empty() && query.sort.front().field == InvestigationSortField::path &&
      query.sort.front().direction == InvestigationSortDirection::descending) {
    order_ = IndexSubtreeWalk::Order::reversed;
  }
}

bool InvestigationNodeSieve::walk(IndexNodeView start, std::string_view path, InvestigationCancellationCheck& check,
                                  std::optional<std::uint32_t> folder) {
  IndexSubtreeWalk walk(start, path, order_);
  while (const std::optional<IndexNodeView> node = walk.next()) {
    if (check.cancelledBeforeNext()) {
      return false;
    }
    const std::size_t depth = walk.depth();
    // Parents are visited before their children, so at depth d the first d entries are exactly the
    // ancestors and back() is the parent. After a directory at depth 2 there are three entries; a
    // next node at depth 1 cuts them to one, the start's folder.
    folders_.resize(depth);  // the folders of the node's ancestors below the walk's start
    const bool isWalkStart = depth == 0 && !folder;
    std::uint32_t lyingIn = 0;
    if (depth == 0) {
      lyingIn = folder ? *folder : collector_.addWalkStart(*node, walk.path());
    } else {
      lyingIn = folders_.back();
    }
    if (node->kind() == NodeKind::directory) {
      // A walk's start got its folder from addWalkStart already; adding it again would give its
      // children a second folder with the same name in their chain.
      folders_.push_back(isWalkStart ? lyingIn : collector_.addFolder(*node, lyingIn));
    }
    take(*node, readsPath_ ? walk.path() : std::string_view(), lyingIn, isWalkStart);
  }
  return true;
}

void InvestigationNodeSieve::take(IndexNodeView node, std::string_view path, std::uint32_t folder,
                                  bool isWalkStart) {
  ++visited_;
  InvestigationMatchView match = InvestigationQueryEvaluator::measuredView(node);
  if (!passes(match, node, path)) {
    return;
  }
  ++matched_;
  collector_.offer(match, node, folder, isWalkStart);
}

bool InvestigationNodeSieve::passes(InvestigationMatchView& match, IndexNodeView node,
                                    std::string_view path) {
  if (!include_ && !exclude_) {
    return true;
  }
  if (readsExtension_) {
    InvestigationQueryEvaluator::addName(match, node);
  } else {
    match.name = node.name();
  }
  match.path = path;
  // A missing include filter accepts the node and a missing exclude filter rejects nothing; a node
  // that matches both is dropped.
  return !(include_ && !include_->matches(match, referenceSeconds_)) &&
         !(exclude_ && exclude_->matches(match, referenceSeconds_));
}

}  // namespace quorrel
