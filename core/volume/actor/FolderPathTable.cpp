#include "core/volume/actor/FolderPathTable.h"

#include <bit>
#include <cstring>
#include <vector>

#include "platform/fs/FilePath.h"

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

}  // namespace

std::optional<FolderPathTable::PathSplit> FolderPathTable::splitPath(std::string_view path) noexcept {
  const std::size_t slash = lastSlashIn(path);
  if (slash == std::string_view::npos) {
    return std::nullopt;
  }
  // The item's own name when its path is its parent's path and that name joined by one slash.
  if (slash + 1 == path.size() || (slash > 0 && path[slash - 1] == '/')) {
    return std::nullopt;
  }
  return PathSplit{slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

std::optional<std::string> FolderPathTable::path(const HardlinkID& identity) const {
  std::vector<std::string_view> names;
  HardlinkID current = identity;
  std::string whole;
  for (;;) {
    if (const Confirmed* confirmed = confirmedPlace(current)) {
      whole = confirmed->path;
      break;
    }
    const Place* place = places_.value(current);
    if (place == nullptr) {
      return std::nullopt;
    }
    if (place->parentInode == kWholePath) {
      whole = place->name.view();
      break;
    }
    names.push_back(place->name.view());
    current = primaryIdentity(place->parentInode);
  }
  for (auto name = names.rbegin(); name != names.rend(); ++name) {
    if (!whole.ends_with('/')) {
      whole += '/';
    }
    whole += *name;
  }
  return whole;
}

bool FolderPathTable::isAt(const HardlinkID& identity, std::string_view path) const {
  HardlinkID current = identity;
  std::string_view rest = path;
  bool found = false;
  for (;;) {
    if (const Confirmed* confirmed = confirmedPlace(current)) {
      if (current == identity) {  // asked about a folder confirmed already: nothing more to confirm
        return rest == confirmed->path;
      }
      found = rest == confirmed->path;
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
  if (found) {
    confirmChain(identity, path);
  }
  return found;
}

std::size_t FolderPathTable::confirmedSlot(const HardlinkID& identity) noexcept {
  return IdentityKeyTraits<std::uint64_t>::hash(identity.ino) >> (64 - std::countr_zero(kConfirmedCount));
}

const FolderPathTable::Confirmed* FolderPathTable::confirmedPlace(const HardlinkID& identity) const noexcept {
  if (confirmed_.empty()) {
    return nullptr;
  }
  const Confirmed& confirmed = confirmed_[confirmedSlot(identity)];
  return confirmed.held && confirmed.changeCount == changeCount_ && confirmed.identity == identity ? &confirmed
                                                                                                 : nullptr;
}

void FolderPathTable::confirmChain(HardlinkID identity, std::string_view path) const {
  while (confirmedPlace(identity) == nullptr) {
    confirm(identity, path);
    const Place* place = places_.value(identity);
    const std::optional<std::string_view> above =
        place != nullptr && place->parentInode != kWholePath ? folderPathAbove(path, place->name.view()) : std::nullopt;
    if (!above) {
      return;
    }
    identity = primaryIdentity(place->parentInode);
    path = *above;
  }
}

void FolderPathTable::confirm(const HardlinkID& identity, std::string_view path) const {
  if (confirmed_.empty()) {
    confirmed_.resize(kConfirmedCount);
  }
  Confirmed& confirmed = confirmed_[confirmedSlot(identity)];
  confirmed.held = true;
  confirmed.identity = identity;
  // Over the path the slot held, in its room: a scan confirms every folder it stores. The length
  // the call is given may exceed the one asked for (g++ 12 passes the new capacity).
  confirmed.path.resize_and_overwrite(path.size(), [path](char* bytes, std::size_t) {
    std::memcpy(bytes, path.data(), path.size());
    return path.size();
  });
  confirmed.changeCount = changeCount_;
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

void FolderPathTable::store(const HardlinkID& identity, std::string_view path, const std::optional<PathSplit>& split,
                            const std::optional<HardlinkID>& parent) {
  // The parent is asked about first: nothing after it changes the table until the folder's place
  // is set, so a scan's new folder costs one probe of the table, its emplacement.
  const auto& primaryDevice = places_.domain().primaryDevice;
  const bool belowParent = split && parent && primaryDevice == parent->dev && parent->ino != kWholePath &&
                           isAt(*parent, split->above);
  const auto [place, made] = places_.emplace(identity);
  const bool replaces = !made;
  if (replaces) {
    if (isAt(identity, path)) {
      return;
    }
    placesMoved();
  }
  // A folder put below one of its own descendants keeps its whole path: following parents from
  // any entry never comes back to it.
  const bool namedByParent = belowParent && !(replaces && parentChainHolds(*parent, identity));
  *place = namedByParent ? Place{parent->ino, NodeName(split->leaf)} : Place{kWholePath, NodeName(path)};
  confirm(identity, path);
}

void FolderPathTable::forget(const HardlinkID& identity, std::string_view path) {
  if (!isAt(identity, path)) {
    return;
  }
  (void)places_.remove(identity);
  placesMoved();
}

}  // namespace quorrel
