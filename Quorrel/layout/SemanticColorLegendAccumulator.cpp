/*
 * Collects drawn descriptors into buckets keyed by bucketID, then turns the buckets into sorted
 * legend entries. The add method keeps a bucket's first descriptor and gathers its example names;
 * entries copies that descriptor and replaces its label with the joined names, leaving the
 * gathered state unchanged, so adding may go on afterwards.
 */
#include "Quorrel/layout/SemanticColorLegendAccumulator.h"

#include <algorithm>

#include "Quorrel/layout/SemanticColorPolicy.h"

namespace quorrel {

SemanticColorLegendAccumulator::SemanticColorLegendAccumulator() {
  buckets_.reserve(static_cast<std::size_t>(SemanticColorPolicy::kTopFolderSlotCount));
}

void SemanticColorLegendAccumulator::add(const SemanticColorDescriptor& descriptor) {
  if (descriptor.isUnknown) {
    return;
  }
  const auto [found, inserted] = buckets_.try_emplace(descriptor.bucketID, Bucket{descriptor, {descriptor.label}, false});
  if (inserted) {
    return;
  }
  Bucket& bucket = found->second;
  // This test comes before the size test so that a repeated name never counts as overflow: A, B,
  // A, C, D ends as "A, B, C (+more)", while A, B, C, A has no suffix.
  if (std::ranges::find(bucket.names, descriptor.label) != bucket.names.end()) {
    return;
  }
  if (bucket.names.size() > 2) {
    bucket.hasOverflow = true;
  } else {
    bucket.names.push_back(descriptor.label);
  }
}

std::vector<SemanticColorDescriptor> SemanticColorLegendAccumulator::entries(bool includeUnknownBucket,
                                                                             ColorTheme theme) const {
  // Pointers to the map's own keys spare copying the strings; they stay valid because nothing here
  // changes the map.
  std::vector<const std::string*> identifiers;
  identifiers.reserve(buckets_.size());
  for (const auto& [identifier, bucket] : buckets_) {
    identifiers.push_back(&identifier);
  }
  std::ranges::sort(identifiers, [](const std::string* a, const std::string* b) { return *a < *b; });

  std::vector<SemanticColorDescriptor> legend;
  legend.reserve(identifiers.size() + 1);
  for (const std::string* identifier : identifiers) {
    const Bucket& bucket = buckets_.at(*identifier);
    SemanticColorDescriptor entry = bucket.descriptor;
    entry.label.clear();
    for (std::size_t index = 0; index < bucket.names.size(); ++index) {
      entry.label += (index == 0 ? "" : ", ") + bucket.names[index];
    }
    if (bucket.hasOverflow) {
      entry.label += " (+more)";
    }
    legend.push_back(std::move(entry));
  }
  if (includeUnknownBucket) {
    legend.push_back(SemanticColorPolicy::unknownDescriptor("folder", theme));
  }
  return legend;
}

}  // namespace quorrel
