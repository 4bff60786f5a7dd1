#pragma once

#include <string>

#include "core/coverage/ScanAccessCheckKind.h"

namespace quorrel {

// One place the access check probes before a scan: a standardised absolute path and the kind of
// protected place it stands for.
struct ProtectedLocationAccessCandidate {
  std::string path;
  ScanAccessCheckKind kind = ScanAccessCheckKind::scanRoot;

  friend bool operator==(const ProtectedLocationAccessCandidate&, const ProtectedLocationAccessCandidate&) = default;
};

}  // namespace quorrel
