#pragma once

#include <string>

#include "core/volume/records/FSDelta.h"

namespace quorrel {

// One path and what happened to it, as applied to the index by the live watch.
struct FileChange {
  std::string path;  // absolute
  FSDelta::Kind kind = FSDelta::Kind::modified;

  friend bool operator==(const FileChange&, const FileChange&) = default;
};

}  // namespace quorrel
