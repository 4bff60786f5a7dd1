/*
 * One mutex guards root, version and scan generation, so store replaces and snapshot copies them
 * as a unit; separate calls to root and version may straddle a store and mix two publications.
 */
#include "core/index/tree/PublishedRootSlot.h"

#include <utility>

namespace quorrel {

PublishedRootSlot::PublishedRootSlot(IndexNode root) : state_{std::move(root), 0, 0} {}

IndexNode PublishedRootSlot::store(IndexNode root, std::uint64_t version, std::int64_t scanGeneration) {
  std::lock_guard guard(lock_);
  std::swap(state_.storage, root);
  state_.version = version;
  state_.scanGeneration = scanGeneration;
  return root;  // the previous root
}

PublishedIndexSnapshot PublishedRootSlot::snapshot() const {
  std::lock_guard guard(lock_);
  // The returned copy is made before the guard unlocks, so no store can split it.
  return state_;
}

IndexNode PublishedRootSlot::root() const {
  std::lock_guard guard(lock_);
  return state_.storage;
}

std::uint64_t PublishedRootSlot::version() const {
  std::lock_guard guard(lock_);
  return state_.version;
}

std::int64_t PublishedRootSlot::scanGeneration() const {
  std::lock_guard guard(lock_);
  return state_.scanGeneration;
}

}  // namespace quorrel
