#pragma once

#include <optional>
#include <string>

#include "core/index/records/NodeKind.h"

namespace quorrel {

// Whether the item at `path` is local AI-model storage, which is never compressed: a model file
// recognised by its name and path, or any folder inside a recognised model store. A link, any
// other type, or an item that cannot be read is not. Reads the item's type from the disk.
bool isRecognizedModelStorage(const std::string& path);

// The same test for an item whose kind is already known (from the tree), never touching the disk:
// menus ask it on the main thread. An item of no known kind is not model storage.
bool isRecognizedModelStorage(const std::string& path, std::optional<NodeKind> kind);

}  // namespace quorrel
