/*
 * Turns the facts stored in a laid-out tile into what captions and colouring ask for: the text
 * naming an AI-model tile's providers, a size change as one signed number, and the single colour
 * fact a mode uses. Each colour mode fills at most one field of the facts and leaves the rest as
 * constructed, which is how a missing fact reaches the colouring.
 */
#include "Quorrel/layout/TreemapLayoutSnapshot.h"

#include <algorithm>
#include <limits>
#include <string_view>

#include "Quorrel/layout/FileKindPalette.h"

namespace quorrel {

// Hundreds of thousands of tiles per layout: growing the record costs memory and time in every
// layout (past 32 MiB the allocator maps fresh pages for each tile array).
static_assert(sizeof(TreemapLayoutSnapshot::LaidOutLeaf) <= 160);

namespace {

std::string_view providerDisplayName(LocalModelArtifactProvider provider) {
  switch (provider) {
    case LocalModelArtifactProvider::ollama:
      return "Ollama";
    case LocalModelArtifactProvider::lmStudio:
      return "LM Studio";
    case LocalModelArtifactProvider::huggingFace:
      return "Hugging Face";
    case LocalModelArtifactProvider::mtplx:
      return "MTPLX";
    case LocalModelArtifactProvider::generic:
      break;
  }
  // The generic provider shares this text with values outside the enumeration.
  return "Local AI model";
}

}  // namespace

std::string TreemapLayoutSnapshot::AIModelTileMark::label() const {
  if (providers.empty()) {
    return "Recognized AI model";
  }
  std::vector<std::string_view> names;
  providers.forEach([&names](LocalModelArtifactProvider provider) { names.push_back(providerDisplayName(provider)); });
  // Sorted by bytes, not by the order the set yields: Ollama and Hugging Face give "Hugging Face,
  // Ollama", and "LM Studio" comes before "Local AI model" because "M" sorts before "o".
  std::ranges::sort(names);
  std::string label;
  for (const std::string_view name : names) {
    if (!label.empty()) {
      label += ", ";
    }
    label += name;
  }
  return label;
}

std::int64_t signedDeltaBytes(const DeltaTreemapSignedBytes& delta) noexcept {
  constexpr std::uint64_t kLargestPositive = std::numeric_limits<std::int64_t>::max();
  switch (delta.direction) {
    case DeltaTreemapSignedBytes::Direction::decrease:
      // The magnitude is compared before the cast, so the negation cannot overflow. A decrease of
      // exactly 2^63 gives the minimum exactly, and larger ones stop there.
      return delta.magnitude > kLargestPositive ? std::numeric_limits<std::int64_t>::min()
                                                : -static_cast<std::int64_t>(delta.magnitude);
    case DeltaTreemapSignedBytes::Direction::unchanged:
      return 0;
    case DeltaTreemapSignedBytes::Direction::increase:
      break;
  }
  return delta.magnitude > kLargestPositive ? std::numeric_limits<std::int64_t>::max()
                                            : static_cast<std::int64_t>(delta.magnitude);
}

SemanticColorFacts TreemapLayoutSnapshot::LaidOutLeaf::semanticColorFacts(SemanticColorMode mode) const {
  SemanticColorFacts facts;
  switch (mode) {
    case SemanticColorMode::fileKind:
      facts.fileKindCategory = FileKindPalette::category(name.view(), kind, path);
      break;
    case SemanticColorMode::topFolder:
      if (semanticTopFolder) {
        facts.topFolder = semanticTopFolder->str();
      }
      break;
    case SemanticColorMode::hierarchyDepth:
      facts.hierarchyDepth = depth;
      break;
    case SemanticColorMode::modifiedAge:
      facts.modifiedAt = semanticModifiedAt;
      break;
    case SemanticColorMode::growthDelta:
      // Both the fact and its delta can be absent, and then no growth is set; an unchanged size is
      // different, since it sets 0.
      if (deltaTreemapFact && deltaTreemapFact->delta) {
        facts.growthDeltaBytes = signedDeltaBytes(*deltaTreemapFact->delta);
      }
      break;
    case SemanticColorMode::recentWatchActivity:
      break;
  }
  return facts;
}

}  // namespace quorrel
