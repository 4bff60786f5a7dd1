#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/documents/baseline/BaselineNode.h"
#include "core/documents/growth/GrowthEntry.h"
#include "core/documents/growth/GrowthNode.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What grew and what shrank since a starting scan: the comparison of a starting-scan tree with the
// current index tree, and its largest growers and shrinkers. Pure functions, any thread.
class GrowthDiff {
 public:
  GrowthDiff() = delete;

  // The comparison of `current` with `baseline` (whose own name and kind are not used). Children
  // are matched by name, byte for byte: a renamed item is removed under its old name and added
  // under its new one, and an item whose kind changed is two siblings of one name, first the
  // current item as added, then the starting one as removed. Added and removed items are not
  // descended into. Results come in ascending byte order of name.
  //
  // `baseline`'s children must be in strictly ascending byte order of name at every level, as
  // BaselineCodec::decode gives them (a caller's empty stand-in qualifies); anything else stops
  // the process. One merge of the two sorted child lists per folder; recursion goes only as deep
  // as both trees, so no deeper than a decoded starting scan.
  static GrowthNode diff(const BaselineNode& baseline, const IndexNode& current);

  struct Entries {
    std::vector<GrowthEntry> growers;    // largest growth first
    std::vector<GrowthEntry> shrinkers;  // largest shrinkage first

    friend bool operator==(const Entries&, const Entries&) = default;
  };

  // The items below `root` whose size changed, each at most `limit` long (a negative limit is 0).
  // An entry is a file or link, or an added or removed folder, whose size differs on the two
  // sides; folders on both sides are looked into instead. Paths join `rootPath` and the names
  // with "/" (no double "/" after a root path that ends in one). Equal changes are ordered by
  // path, in ascending byte order.
  static Entries entries(const GrowthNode& root, std::string_view rootPath, std::int64_t limit);
};

}  // namespace quorrel
