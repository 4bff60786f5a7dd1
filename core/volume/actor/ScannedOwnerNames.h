#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "core/index/tree/HardlinkID.h"

namespace quorrel {

class ScanBuilder;

// The first names a scan gave its builder for files with several names, each with the size it was
// inserted with, so that a further name finds its owner's path and size without building the path
// from the folder table and walking the builder down to it. The notes hold while the builder has
// taken only new items and no folder has moved: any other change (a new stamp) drops them all,
// and the caller then asks the table and the builder as before. Confined to its owner.
class ScannedOwnerNames {
 public:
  // What the notes hold against: the builder they were made in, its item changes and the folder
  // table's changes.
  struct Stamp {
    const ScanBuilder* builder = nullptr;
    std::uint64_t builderChanges = 0;
    std::uint64_t folderChanges = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };
  struct Owner {
    std::string path;
    std::int64_t size = 0;
  };

  // The file's first name went into the builder at `path` with `size` as of `stamp`.
  void note(const HardlinkID& identity, std::string_view path, std::int64_t size, const Stamp& stamp);
  // The name noted for the file while nothing changed since `stamp`; else null (and the notes go).
  const Owner* find(const HardlinkID& identity, const Stamp& stamp);
  // Drops every note, with its memory.
  void clear() noexcept;

  std::size_t size() const noexcept { return owners_.size(); }

 private:
  // The notes made before a change go.
  void holdAgainst(const Stamp& stamp) noexcept;

  Stamp stamp_;
  std::unordered_map<HardlinkID, Owner> owners_;
};

}  // namespace quorrel
