#pragma once

#include <string_view>

#include "core/documents/baseline/BaselineNode.h"

namespace quorrel {

// The node at `path` in a starting scan's tree whose root sits at `rootPath`, or null. A path
// that merely begins with the root's characters ("/ab/c" under "/a") is not below it; empty
// components ("/a/b//c") are skipped.
const BaselineNode* findBaselineNode(const BaselineNode& root, std::string_view rootPath, std::string_view path);

}  // namespace quorrel
