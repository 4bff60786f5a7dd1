#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "core/documents/baseline/BaselineNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Which starting scan was loaded: its file and the creation date from the file's header (not
// from its name).
struct GrowthBaselineRevision {
  std::string fileURL;  // the file's path
  Timestamp createdAt{};
  friend bool operator==(const GrowthBaselineRevision&, const GrowthBaselineRevision&) = default;
};

// A starting scan as Growth compares it: its revision, its tree (shared, never changed: a tree of
// a million items takes about 100 MB, so a cache hit hands out the same one) and the root identity
// its scan recorded. Equal when the revisions, the trees (deeply) and the identities are.
struct LoadedGrowthBaseline {
  GrowthBaselineRevision revision;
  std::shared_ptr<const BaselineNode> root;
  std::optional<std::string> rootIdentityValue;

  friend bool operator==(const LoadedGrowthBaseline& left, const LoadedGrowthBaseline& right) {
    const bool sameRoot = left.root == right.root || (left.root && right.root && *left.root == *right.root);
    return left.revision == right.revision && sameRoot && left.rootIdentityValue == right.rootIdentityValue;
  }
};

// Whether a location has a starting scan to compare with, as far as its loader knows.
struct GrowthBaselineAvailability {
  enum class State { available, unchecked, loading, absent, failed };

  State state = State::unchecked;
  std::optional<GrowthBaselineRevision> revision;  // only when available

  static GrowthBaselineAvailability available(GrowthBaselineRevision revision) {
    return {State::available, std::move(revision)};
  }
  static GrowthBaselineAvailability of(State state) { return {state, std::nullopt}; }

  friend bool operator==(const GrowthBaselineAvailability&, const GrowthBaselineAvailability&) = default;
};

}  // namespace quorrel
