/*
 * Settles the question in two steps: the one-argument form only finds the item's kind on disk,
 * then the two-argument form judges by name and path.
 */
#include "Quorrel/actions/RecognizedModelStorage.h"

#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

bool isRecognizedModelStorage(const std::string& path) {
  const auto record = statPath(path);
  if (!record) {
    return false;
  }
  if (record->isRegularFile()) {
    return isRecognizedModelStorage(path, NodeKind::file);
  }
  if (record->isDirectory()) {
    return isRecognizedModelStorage(path, NodeKind::directory);
  }
  return false;
}

// An empty `kind` equals neither constant, so it falls through to false.
bool isRecognizedModelStorage(const std::string& path, std::optional<NodeKind> kind) {
  if (kind == NodeKind::file) {
    return LocalModelArtifactClassifier::classify(lastPathComponent(path), NodeKind::file, path).has_value();
  }
  if (kind == NodeKind::directory) {
    // The path's components are lowercased first, so letter case does not matter for folders.
    return LocalModelArtifactClassifier::providerHint(LocalModelArtifactClassifier::lowercasedPathComponents(path))
        .has_value();
  }
  return false;
}

}  // namespace quorrel
