#pragma once

#include <array>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The tool that keeps a local AI-model file; `generic` when none is known.
enum class LocalModelArtifactProvider { ollama, lmStudio, huggingFace, mtplx, generic };

template <>
struct RawValueNames<LocalModelArtifactProvider> {
  static constexpr std::array<std::string_view, 5> names{"ollama", "lmStudio", "huggingFace", "mtplx", "generic"};
};

enum class LocalModelArtifactConfidence { high, medium };

template <>
struct RawValueNames<LocalModelArtifactConfidence> {
  static constexpr std::array<std::string_view, 2> names{"high", "medium"};
};

// What the classifier found: a model file, whose it is and how sure the finding is.
struct LocalModelArtifact {
  LocalModelArtifactProvider provider = LocalModelArtifactProvider::generic;
  LocalModelArtifactConfidence confidence = LocalModelArtifactConfidence::medium;

  friend bool operator==(const LocalModelArtifact&, const LocalModelArtifact&) = default;
};

// Known bulky tool storage; never stored.
enum class RecognizedStorageKind { ollamaStore, lmStudioStore, docker, containers, xcode, steam };

// A folder that is a package rather than a plain folder, by its name.
enum class PackageBoundaryKind { application, framework, bundle, plugin, installerPackage };

}  // namespace quorrel
