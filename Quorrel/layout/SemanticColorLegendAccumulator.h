#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/SemanticColorDescriptor.h"

namespace quorrel {

// Gathers, while one render draws in the top-folder mode, which colour buckets occur and up to
// three example folder names for each, so that the legend can say which folders share a colour.
// Local to one render; never shared.
class SemanticColorLegendAccumulator {
 public:
  SemanticColorLegendAccumulator();

  // Counts the descriptor of one drawn item; its label is the example name. Unknown descriptors
  // are ignored; the first descriptor of a bucket is the one kept.
  void add(const SemanticColorDescriptor& descriptor);

  // The buckets sorted by identifier (plain string order: slot 10 before slot 2), each labelled
  // with its names joined by ", " and " (+more)" when more names arrived; with
  // `includeUnknownBucket` the top-folder mode's unknown bucket last.
  std::vector<SemanticColorDescriptor> entries(bool includeUnknownBucket, ColorTheme theme) const;

 private:
  struct Bucket {
    SemanticColorDescriptor descriptor;
    std::vector<std::string> names;  // distinct, in the order first added; at most three
    bool hasOverflow = false;
  };

  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace quorrel
