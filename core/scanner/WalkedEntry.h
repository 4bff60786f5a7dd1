#pragma once

#include <string_view>

#include "platform/fs/FileStat.h"

namespace quorrel {

// An entry that a walk already settled and described on its own thread, read in place: its path
// is `folder` (through its last '/') followed by `name`, both in the walk's page. It comes without
// a step of its own, so it needs no settleCurrentEntry. An excluded entry has tracksCompletion off.
struct WalkedEntry {
  std::string_view folder;
  std::string_view name;
  FileStat stat;
  bool descend = false;
  bool tracksCompletion = false;
};

}  // namespace quorrel
