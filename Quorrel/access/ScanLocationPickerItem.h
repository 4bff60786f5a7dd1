#pragma once

#include <string>

#include "Quorrel/access/VolumeInfo.h"

namespace quorrel {

class LocalizedStandardOrder;

// One row of the "Choose What to Scan" picker: a mounted volume, known by its root path.
struct ScanLocationPickerItem {
  std::string url;  // the volume's root path; the row's identity
  std::string name;
  bool isRemovable = false;
  bool isLocal = false;

  static ScanLocationPickerItem from(const VolumeInfo& volume);

  // Fixed and local: listed under Built In; everything else is mounted elsewhere.
  bool isBuiltIn() const { return isLocal && !isRemovable; }

  // "/" first; then by name in the user's order (digits by value: "Disk 2" before "Disk 10");
  // equal names by path.
  static bool sortsBefore(const ScanLocationPickerItem& a, const ScanLocationPickerItem& b,
                          const LocalizedStandardOrder& order);

  friend bool operator==(const ScanLocationPickerItem&, const ScanLocationPickerItem&) = default;
};

}  // namespace quorrel
