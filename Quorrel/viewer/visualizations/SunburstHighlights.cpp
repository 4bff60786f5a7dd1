/*
 * Resolves selected paths to drawn slices and collects the slices a search emphasises. selection()
 * first notes which ids matter, finds their slices in one pass, and then walks each selected path
 * upwards to the first drawn one. emphasis() is a single filtered pass with a cap. Both return
 * copies of the slices, so a result does not depend on the input span staying alive.
 */
#include "Quorrel/viewer/visualizations/SunburstHighlights.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// `path` and its ancestors, nearest first, up to the root.
std::vector<std::string_view> sunburstPathAndAncestors(std::string_view path) {
  // The steps are views, not copies, so the text behind `path` must outlive the chain.
  std::vector<std::string_view> chain;
  while (!path.empty()) {
    chain.push_back(path);
    const std::string_view parent = deletingLastPathComponent(path);
    // A root that is its own parent would otherwise keep the loop running forever.
    if (parent == path) {
      break;
    }
    path = parent;
  }
  return chain;
}

}  // namespace

std::vector<SunburstSelectionHighlight> SunburstHighlights::selection(std::span<const Slice> slices,
                                                                      const std::set<std::string>& selected) {
  if (slices.empty() || selected.empty()) {
    return {};
  }
  // Only the selected paths and their ancestors can stand for a selection: one pass finds the
  // last slice of each (a later slice with the same id wins).
  std::unordered_map<std::string_view, std::optional<std::size_t>> candidates;
  // Comparing lengths first spares hashing the id of a slice whose length no candidate has.
  std::unordered_set<std::size_t> candidateLengths;
  for (const std::string& path : selected) {
    for (const std::string_view step : sunburstPathAndAncestors(path)) {
      candidates.emplace(step, std::nullopt);
      candidateLengths.insert(step.size());
    }
  }
  for (std::size_t index = 0; index < slices.size(); ++index) {
    if (!candidateLengths.contains(slices[index].id.size())) {
      continue;
    }
    if (const auto found = candidates.find(slices[index].id); found != candidates.end()) {
      found->second = index;
    }
  }
  std::vector<SunburstSelectionHighlight> highlights;
  std::set<std::string_view> lit;
  for (const std::string& path : selected) {  // a std::set walks in ascending order
    for (const std::string_view step : sunburstPathAndAncestors(path)) {
      // at() always finds the key, because the first loop entered the steps of these same walks.
      const std::optional<std::size_t> index = candidates.at(step);
      if (!index) {
        continue;
      }
      // Paths that share a nearest drawn slice light it once. Ascending order matters here: with
      // /a and /a/x selected and only /a drawn, /a comes first and gets the extended wedge, and
      // /a/x then finds it lit.
      if (lit.insert(step).second) {
        const Slice& slice = slices[*index];
        Slice extended = slice;
        if (step == path) {
          // The deepest ring drawn at or below the selected item.
          for (const Slice& other : slices) {
            if (isPathInside(other.id, step)) {
              extended.outerRadius = std::max(extended.outerRadius, other.outerRadius);
            }
          }
        }
        highlights.push_back({slice, std::move(extended)});
      }
      break;
    }
  }
  return highlights;
}

SunburstHighlights::Emphasis SunburstHighlights::emphasis(std::span<const Slice> slices,
                                                          const InvestigationPresentationState& search,
                                                          std::size_t limit) {
  Emphasis emphasis;
  // An inactive search returns before its matched and context paths are dereferenced below.
  if (!search.isActive) {
    return emphasis;
  }
  emphasis.slices.reserve(std::min(slices.size(), limit));
  const bool excluding = search.mode == InvestigationFilterMode::excludeMatches;
  for (const Slice& slice : slices) {
    const bool matched = search.matchedPaths->contains(std::string_view(slice.id));
    const bool emphasised = excluding ? !matched : matched || search.contextPaths->contains(std::string_view(slice.id));
    if (!emphasised) {
      continue;
    }
    // `truncated` needs one slice beyond the limit: with a limit of 2, two qualifying slices leave
    // it false and a third sets it.
    if (emphasis.slices.size() < limit) {
      emphasis.slices.push_back(slice);
    } else {
      emphasis.truncated = true;
    }
  }
  return emphasis;
}

}  // namespace quorrel
