#include "core/volume/actor/FolderPathTable.h"

#include <vector>

namespace quorrel {
namespace {

// The path of the folder that holds the item at `path` named `name` (a view into `path`), or
// nothing when `path` does not end in that name below a folder.
std::optional<std::string_view> folderPathAbove(std::string_view path, std::string_view name) {
  if (path.size() < name.size() + 1 || !path.ends_with(name) || path[path.size() - name.size() - 1] != '/') {
    return std::nullopt;
  }
  const std::string_view above = path.substr(0, path.size() - name.size() - 1);
  if (above.empty()) {
    return std::string_view("/");
  }
  return above.ends_with('/') ? std::nullopt : std::optional(above);
}

// The item's own name when its path is its parent's path and that name joined by one slash.
std::optional<std::string_view> folderLeafName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size() || (slash > 0 && path[slash - 1] == '/')) {
    return std::nullopt;
  }
  return path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> FolderPathTable::path(const HardlinkID& identity) const {
  std::vector<std::string_view> names;
  const Place* place = places_.value(identity);
  while (place != nullptr && place->parentInode != kWholePath) {
    names.push_back(place->name.view());
    place = places_.value(primaryIdentity(place->parentInode));
  }
  if (place == nullptr) {
    return std::nullopt;
  }
  std::string whole(place->name.view());
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!whole.ends_with('/')) {
      whole += '/';
    }
    whole += *name;
  }
  return whole;
}

bool FolderPathTable::isAt(const HardlinkID& identity, std::string_view path) const {
  const bool confirmedHolds = lastConfirmed_ && lastConfirmed_->changeCount == changeCount_;
  HardlinkID current = identity;
  std::string_view rest = path;
  bool found = false;
  for (;;) {
    if (confirmedHolds && current == lastConfirmed_->identity) {
      found = rest == lastConfirmed_->path;
      break;
    }
    const Place* place = places_.value(current);
    if (place == nullptr) {
      return false;
    }
    if (place->parentInode == kWholePath) {
      found = place->name == rest;
      break;
    }
    const std::optional<std::string_view> above = folderPathAbove(rest, place->name.view());
    if (!above) {
      return false;
    }
    current = primaryIdentity(place->parentInode);
    rest = *above;
  }
  if (found && !(confirmedHolds && identity == lastConfirmed_->identity)) {
    if (!lastConfirmed_) {
      lastConfirmed_ = Confirmed{};
    }
    lastConfirmed_->identity = identity;
    lastConfirmed_->path.assign(path);
    lastConfirmed_->changeCount = changeCount_;
  }
  return found;
}

bool FolderPathTable::parentChainHolds(const HardlinkID& start, const HardlinkID& identity) const {
  HardlinkID current = start;
  for (const Place* place = places_.value(current); place != nullptr; place = places_.value(current)) {
    if (current == identity) {
      return true;
    }
    if (place->parentInode == kWholePath) {
      return false;
    }
    current = primaryIdentity(place->parentInode);
  }
  return false;
}

void FolderPathTable::store(const HardlinkID& identity, std::string_view path, const std::optional<HardlinkID>& parent) {
  if (isAt(identity, path)) {
    return;
  }
  const bool replaces = places_.contains(identity);
  const std::optional<std::string_view> leaf = folderLeafName(path);
  const auto& primaryDevice = places_.domain().primaryDevice;
  const bool belowParent = leaf && parent && primaryDevice == parent->dev && parent->ino != kWholePath &&
                           isAt(*parent, *folderPathAbove(path, *leaf)) &&
                           !(replaces && parentChainHolds(*parent, identity));
  if (replaces) {
    placesMoved();
  }
  *places_.emplace(identity).first = belowParent ? Place{parent->ino, NodeName(*leaf)} : Place{kWholePath, NodeName(path)};
}

void FolderPathTable::forget(const HardlinkID& identity, std::string_view path) {
  if (!isAt(identity, path)) {
    return;
  }
  (void)places_.remove(identity);
  placesMoved();
}

}  // namespace quorrel
