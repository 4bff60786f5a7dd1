#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/index/tree/IndexNode.h"
#include "core/index/tree/NodeName.h"
#include "core/index/tree/ScanComponentNameTable.h"
#include "core/index/tree/SeededNameSet.h"

namespace quorrel {

// Lets nodes that carry an equal long name share one stored copy of it during a scan, without
// keeping every long name the scan ever met alive. Short (inline) names are returned untouched.
// A long name is remembered as a candidate on its first sighting, answered with that first copy
// on the second, and promoted to the canonical table on the third; both tables are bounded and
// emptied wholesale when full. A pool seeded from the previous tree knows those names first and
// answers them without touching its tables. (Node storages keep their names' bytes themselves;
// the pool's names are shared by its other users, such as the file identity registry.)
//
// Not synchronised: its users (the scan builder, index path edits and the file identity
// registry of one volume) run one call at a time on their owner.
class ScanComponentNamePool {
 public:
  static constexpr std::size_t kCandidateLimit = 4096;
  static constexpr std::size_t kCanonicalLimit = 8192;

  ScanComponentNamePool() = default;
  // It remembers where in its own tables it left the last name.
  ScanComponentNamePool(const ScanComponentNamePool&) = delete;
  ScanComponentNamePool& operator=(const ScanComponentNamePool&) = delete;

  // The pool's memory accounting; none of it steers interning. Observation and reuse counters
  // wrap on overflow; the retained counters follow the tables.
  struct Counters {
    std::uint64_t candidateRetainedUTF8ByteCount = 0;
    std::uint64_t canonicalRetainedUTF8ByteCount = 0;
    std::uint64_t heapBackedObservationCount = 0;
    std::uint64_t heapBackedObservationUTF8ByteCount = 0;
    std::uint64_t heapBackedObservationEstimatedBytes = 0;
    std::uint64_t canonicalReuseCount = 0;
    std::uint64_t canonicalReuseUTF8ByteCount = 0;
    std::uint64_t canonicalReuseEstimatedBytes = 0;
    std::uint64_t seededReuseCount = 0;
    std::uint64_t seededReuseUTF8ByteCount = 0;

    friend bool operator==(const Counters&, const Counters&) = default;
  };

  // The name to store in a node; always equal to `name`.
  NodeName intern(std::string_view name);
  // The same for a caller that may have hashed the name already: `nameHash` is then its
  // ScanComponentNameTable::hashOf.
  NodeName intern(std::string_view name, std::optional<std::size_t> nameHash);
  // The same for a name the caller already holds: on a first sighting the caller's own copy is
  // kept and returned.
  NodeName intern(const NodeName& name);
  // Counts and remembers the name of `leaf` exactly as intern does, for a caller that keeps the
  // name in that node. A candidate the pool has not answered yet is kept as a copy of its bytes in
  // the candidate table's buffer; one promoted unanswered holds the node.
  void observe(const IndexNode& leaf);
  void observe(const IndexNode& leaf, std::optional<std::size_t> nameHash);

  // Collects up to `limit` distinct long child names of the tree below `root` (depth-first,
  // without recursion; the root's own name is not collected) as the seeded names; the pool keeps
  // that tree alive, since the seeded names are its nodes' bytes. Collecting none leaves an earlier
  // seeding in place. A tree within the limit is read on the compute threads too.
  void seedCanonicalNames(const IndexNode& root, std::int64_t limit);

  const Counters& counters() const noexcept { return counters_; }
  std::size_t candidateCount() const noexcept { return candidates_.size(); }
  std::size_t canonicalCount() const noexcept { return canonicalByValue_.size(); }
  bool isCandidate(std::string_view name) const { return candidates_.contains(name); }
  bool isCanonical(std::string_view name) const { return canonicalByValue_.contains(name); }
  // Seeded names, or nothing before seeding.
  std::optional<std::size_t> seededCount() const noexcept;

 private:
  // Where a long name is kept: among the seeded names, or at an entry of one of the tables.
  struct Place {
    std::string_view seeded;  // the seeded copy, when the name is one
    ScanComponentNameTable::Entry* entry = nullptr;
    bool canonical = false;
  };
  // The long name met last and where it was left, while the tables hold as they were then: the
  // registry asks for the name of the file the builder has just observed, and finds it here
  // without hashing the name or probing the tables again.
  struct LastSighting {
    std::size_t hash = 0;
    Place place;
  };

  NodeName intern(std::string_view name, std::optional<std::size_t> nameHash, const NodeName* callerCopy);
  // The name is hashed here unless `nameHash` is given or the name is the one met last.
  NodeName internLong(std::string_view name, std::optional<std::size_t> nameHash, const NodeName* callerCopy);
  // Counts a sighting of `name`, found at `place`, and returns where the name is kept after it.
  // With a `holder` (observe), the name is `holder`'s and `answer` is left alone.
  Place countSighting(std::string_view name, std::size_t hash, Place place, const NodeName* callerCopy,
                      const IndexNode* holder, NodeName& answer);
  Place locate(std::string_view name, std::size_t hash) noexcept;
  std::string_view viewOf(const Place& place) const noexcept;
  // Stores a name met for the first time as a candidate, emptying the full table first.
  Place addCandidate(std::size_t hash, ScanComponentNameTable::Entry&& entry, std::size_t byteCount);
  // The same for a name kept by a node, which the table copies.
  Place addCopiedCandidate(std::size_t hash, std::string_view name);
  // Counts a new candidate's bytes, emptying the full table first.
  void makeRoomForCandidate(std::size_t byteCount) noexcept;
  void countObservation(std::size_t byteCount) noexcept;
  // The entry's shared copy of `name`, made on its first answer.
  static NodeName answerFrom(ScanComponentNameTable::Entry& entry, std::string_view name, const NodeName* callerCopy);
  // The seeded copy of `name` (whose hash is `hash`), or the empty view.
  std::string_view seededCopy(std::string_view name, std::size_t hash) const noexcept;
  void countReuse(std::size_t byteCount) noexcept;

  // Both hold each name once; a candidate's entry counts its sightings.
  ScanComponentNameTable candidates_{kCandidateLimit};
  ScanComponentNameTable canonicalByValue_{kCanonicalLimit};
  std::optional<SeededNameSet> seededCanonicalByValue_;  // bytes of `seededTree_`
  std::optional<IndexNode> seededTree_;
  std::optional<LastSighting> lastSighting_;
  Counters counters_;
};

}  // namespace quorrel
