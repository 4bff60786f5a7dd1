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
    return LocalModelArtifactClassifier::classify(lastPathComponent(path), NodeKind::file, path).has_value();
  }
  if (record->isDirectory()) {
    const auto components = LocalModelArtifactClassifier::lowercasedPathComponents(path);
    return LocalModelArtifactClassifier::providerHint(components).has_value();
  }
  return false;
}

}  // namespace quorrel
