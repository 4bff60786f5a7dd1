#pragma once

#include <cstdint>
#include <optional>

#include "core/index/metadata/DeviceScopedIdentityTable.h"

namespace quorrel {

class ScanBuilder;

// The sizes a scan gave the first names of files with several names as it put them into its
// builder, so that a further name finds its owner's size without a walk of the builder down to
// the owner. The notes hold while the builder has taken only new items and no folder has moved:
// any other change (a new stamp) drops them all, and the caller asks the builder again. Confined
// to its owner.
class ScannedOwnerSizes {
 public:
  // What the notes hold against: the builder they were made in, its item changes and the folder
  // table's changes.
  struct Stamp {
    const ScanBuilder* builder = nullptr;
    std::uint64_t builderChanges = 0;
    std::uint64_t folderChanges = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
  };

  ScannedOwnerSizes() = default;
  explicit ScannedOwnerSizes(FilesystemIdentityDomain domain) : sizes_(domain) {}

  // The file's first name went into the builder with `size`, as of `stamp`.
  void note(const HardlinkID& identity, std::int64_t size, const Stamp& stamp);
  // The size noted for the file while nothing changed since `stamp`; else nothing (and the notes
  // go).
  std::optional<std::int64_t> size(const HardlinkID& identity, const Stamp& stamp);
  // Drops every note, with its memory.
  void clear();

 private:
  // The notes made before a change go.
  void holdAgainst(const Stamp& stamp);

  Stamp stamp_;
  DeviceScopedIdentityTable<std::int64_t> sizes_;
};

}  // namespace quorrel
