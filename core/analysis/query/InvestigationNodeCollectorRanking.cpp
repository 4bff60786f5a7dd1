// Placing the kept matches in caseless path order without making their paths.
#include <algorithm>
#include <numeric>
#include <span>
#include <string_view>
#include <tuple>

#include "core/analysis/query/InvestigationNodeCollector.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {

void InvestigationNodeCollector::rankKept(std::span<Kept> kept) {
  ranking_ = kept;
  if (!rankByTree()) {
    rankByPaths();
  }
  ranking_ = {};
}

// A folder's caseless name, folded once for every ranking.
std::string_view InvestigationNodeCollector::folderForm(std::uint32_t folder) {
  Folder& entered = folders_[folder];
  if (entered.formOffset == kNoText) {
    entered.formOffset = static_cast<std::uint32_t>(folderForms_.size());
    appendMatchingForm(entered.node.name(), CaseSensitivity::insensitive, folderForms_);
    entered.formLength = static_cast<std::uint32_t>(folderForms_.size()) - entered.formOffset;
  }
  return std::string_view(folderForms_).substr(entered.formOffset, entered.formLength);
}

// The child's place in its folder's name byte order, found by its name.
std::uint32_t InvestigationNodeCollector::indexInParent(std::uint32_t folder, IndexNodeView child) const {
  return static_cast<std::uint32_t>(*folders_[folder].node.children().indexOf(child.name()));
}

// Every kept match but a walk's start, and every folder above one, as children of their folders
// with their caseless names: grouped by folder, each group in caseless order of those texts with
// name byte order breaking ties.
std::vector<InvestigationNodeCollector::Placed> InvestigationNodeCollector::placedByParent() {
  std::vector<Placed> placed;
  placedTexts_.clear();
  ++rankings_;  // marks the folders climbed in this ranking, whatever their number
  for (std::uint32_t each = 0; each < ranking_.size(); ++each) {
    const Kept& kept = ranking_[each];
    if (kept.isWalkStart) {
      continue;
    }
    Placed entry{kept.folder, kept.index, each, false, static_cast<std::uint32_t>(placedTexts_.size())};
    appendMatchingForm(kept.node.name(), CaseSensitivity::insensitive, placedTexts_);
    entry.textLength = static_cast<std::uint32_t>(placedTexts_.size()) - entry.textOffset;
    placed.push_back(entry);
    for (std::uint32_t folder = kept.folder;
         folders_[folder].parent != kNoFolder && folders_[folder].climbed != rankings_;
         folder = folders_[folder].parent) {
      folders_[folder].climbed = rankings_;
      Placed above{folders_[folder].parent, folders_[folder].index, folder, true,
                   static_cast<std::uint32_t>(placedTexts_.size())};
      placedTexts_ += folderForm(folder);
      placedTexts_ += '/';
      above.textLength = static_cast<std::uint32_t>(placedTexts_.size()) - above.textOffset;
      placed.push_back(above);
    }
  }
  std::ranges::sort(placed, [this](const Placed& left, const Placed& right) {
    if (left.parent != right.parent) {
      return left.parent < right.parent;
    }
    return std::pair(placedText(left), left.index) < std::pair(placedText(right), right.index);
  });
  return placed;
}

std::string_view InvestigationNodeCollector::placedText(const Placed& entry) const {
  return std::string_view(placedTexts_).substr(entry.textOffset, entry.textLength);
}

// Places what lies in `start`, the start itself first: false when two sibling folders have
// caselessly equal names, whose contents interleave.
bool InvestigationNodeCollector::placeStart(std::uint32_t start, const std::vector<Placed>& placed) {
  const auto startKept = std::ranges::find_if(ranking_, [start](const Kept& kept) {
    return kept.isWalkStart && kept.folder == start;
  });
  if (startKept != ranking_.end()) {
    startKept->formPlace = nextFormPlace_++;
    startKept->place = nextPlace_++;
  }
  const auto groupOf = [&placed](std::uint32_t folder) {
    const auto range = std::ranges::equal_range(placed, folder, {}, &Placed::parent);
    return std::pair(range.begin() - placed.begin(), range.end() - placed.begin());
  };
  struct Frame {
    std::ptrdiff_t first;
    std::ptrdiff_t next;
    std::ptrdiff_t end;
  };
  const auto [first, end] = groupOf(start);
  std::vector<Frame> frames{{first, first, end}};
  while (!frames.empty()) {
    Frame& frame = frames.back();
    if (frame.next == frame.end) {
      frames.pop_back();
      continue;
    }
    const Placed& entry = placed[frame.next];
    const bool tiesPrevious = frame.next > frame.first && placedText(placed[frame.next - 1]) == placedText(entry);
    ++frame.next;
    if (entry.below) {
      if (tiesPrevious) {
        return false;
      }
      const auto [childFirst, childEnd] = groupOf(entry.ref);
      frames.push_back({childFirst, childFirst, childEnd});
      continue;
    }
    Kept& kept = ranking_[entry.ref];
    kept.formPlace = tiesPrevious ? nextFormPlace_ - 1 : nextFormPlace_++;
    kept.place = nextPlace_++;
  }
  return true;
}

// The places by the tree, folder by folder: false when that cannot settle the order.
bool InvestigationNodeCollector::rankByTree() {
  std::vector<std::uint32_t> starts = startFolders_;
  if (starts.size() > 1) {
    // Starts whose caseless paths are equal or extend one another may interleave.
    std::vector<std::string> forms;
    for (const std::uint32_t start : starts) {
      forms.push_back(matchingForm(pathText(start), CaseSensitivity::insensitive));
    }
    std::vector<std::uint32_t> order(starts.size());
    std::iota(order.begin(), order.end(), 0U);
    std::ranges::sort(order, [&forms](std::uint32_t left, std::uint32_t right) { return forms[left] < forms[right]; });
    for (std::size_t each = 1; each < order.size(); ++each) {
      if (forms[order[each]].starts_with(forms[order[each - 1]])) {
        return false;
      }
    }
    std::ranges::transform(order, starts.begin(), [this](std::uint32_t each) { return startFolders_[each]; });
  }
  const std::vector<Placed> placed = placedByParent();
  nextPlace_ = 0;
  nextFormPlace_ = 0;
  return std::ranges::all_of(starts, [&](std::uint32_t start) { return placeStart(start, placed); });
}

// The places by folding whole paths.
void InvestigationNodeCollector::rankByPaths() {
  std::vector<std::string> paths;
  std::vector<std::string> forms;
  paths.reserve(ranking_.size());
  forms.reserve(ranking_.size());
  for (const Kept& kept : ranking_) {
    paths.push_back(pathOf(kept));
    forms.push_back(matchingForm(paths.back(), CaseSensitivity::insensitive));
  }
  std::vector<std::uint32_t> order(ranking_.size());
  std::iota(order.begin(), order.end(), 0U);
  std::ranges::sort(order, [&](std::uint32_t left, std::uint32_t right) {
    return std::tie(forms[left], paths[left]) < std::tie(forms[right], paths[right]);
  });
  for (std::uint32_t place = 0; place < order.size(); ++place) {
    Kept& kept = ranking_[order[place]];
    kept.formPlace = place > 0 && forms[order[place - 1]] == forms[order[place]] ? ranking_[order[place - 1]].formPlace
                                                                                  : place;
    kept.place = place;
  }
}

}  // namespace quorrel
