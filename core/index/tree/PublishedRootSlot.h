#pragma once

#include <cstdint>
#include <mutex>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What a reader of the published root slot gets: the root of one published tree (held by the
// snapshot) with its index version and scan generation, always from the same publication.
struct PublishedIndexSnapshot {
  IndexNode storage;
  std::uint64_t version = 0;
  std::int64_t scanGeneration = 0;
};

// The hand-over point between a volume's owner, which publishes a new tree after every
// publication, and readers on any thread, which take the newest tree without waiting for the
// owner. Each operation holds the lock for a few words and one reference; trees reached from a
// published root are never changed again, so readers walk them without locks.
class PublishedRootSlot {
 public:
  // Holds `root` with version 0 and scan generation 0.
  explicit PublishedRootSlot(IndexNode root);

  // Replaces all three together and hands back the previous root, outside the lock: it may be the
  // last reference to a large tree, which the caller lets go where it suits.
  IndexNode store(IndexNode root, std::uint64_t version, std::int64_t scanGeneration);

  PublishedIndexSnapshot snapshot() const;
  IndexNode root() const;
  std::uint64_t version() const;
  std::int64_t scanGeneration() const;

 private:
  mutable std::mutex lock_;
  PublishedIndexSnapshot state_;
};

}  // namespace quorrel
