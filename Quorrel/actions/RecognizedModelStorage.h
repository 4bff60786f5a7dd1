#pragma once

#include <string>

namespace quorrel {

// Whether the item at `path` is local AI-model storage, which is never compressed: a model file
// recognised by its name and path, or any folder inside a recognised model store. A link, any
// other type, or an item that cannot be read is not.
bool isRecognizedModelStorage(const std::string& path);

}  // namespace quorrel
