#pragma once

#include <cstdint>
#include <string>

#include "core/index/tree/IndexNode.h"

namespace quorrel {

// What the "query.execute" command evaluates: a scan's published tree at one version. The root is
// shared, not copied, and stays valid after later publications, as published trees never change.
struct CLIInvestigationSnapshot {
  std::string rootPath;  // as the scan's volume actor reports it
  IndexNode root;
  std::uint64_t publishedVersion = 0;
};

}  // namespace quorrel
