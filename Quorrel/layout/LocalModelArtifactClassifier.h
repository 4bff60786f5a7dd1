#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/layout/LocalModelArtifact.h"
#include "core/index/records/NodeKind.h"

namespace quorrel {

// Recognises, from an item's name and path alone (never opening or asking the file system),
// local AI-model files and the tool that keeps them, known bulky tool storage, and package
// boundaries. Pure functions, safe on any thread at once.
//
// Names are bytes: lower-casing takes an ASCII fast path and goes through the Unicode helper only
// for other text; bytes that are not UTF-8 are kept as they are.
class LocalModelArtifactClassifier {
 public:
  LocalModelArtifactClassifier() = delete;

  // One item judged on its own (category, inspector, file actions, search): model files anywhere
  // (with a provider when the path shows one), store blobs and weights files where their tool
  // keeps them.
  static std::optional<LocalModelArtifact> classify(std::string_view name, NodeKind kind, std::string_view path);

  // The same for a name already lower-cased (the file-kind categories have it at hand).
  static std::optional<LocalModelArtifact> classifyLowercased(std::string_view lowercasedName, NodeKind kind,
                                                              std::string_view path);

  // The treemap's form: the folder's provider hint and name, computed once per folder by the
  // caller, stand in for the path. Gives only high-confidence store contents.
  static std::optional<LocalModelArtifact> classifyWithHint(std::string_view name, NodeKind kind,
                                                            std::optional<LocalModelArtifactProvider> hint,
                                                            std::optional<std::string_view> parentName);

  // The path's non-empty components, lower-cased.
  static std::vector<std::string> lowercasedPathComponents(std::string_view path);
  // The tool whose folders the components run through; never `generic`.
  static std::optional<LocalModelArtifactProvider> providerHint(const std::vector<std::string>& components);

  // The same one folder at a time, as a walk goes down: the store the parent lies in
  // (`inherited`), else the one this folder opens, judged from its name and its parent's (any
  // case). The outermost store wins where `providerHint` ranks nested stores.
  static std::optional<LocalModelArtifactProvider> providerHintEntering(
      std::optional<LocalModelArtifactProvider> inherited, std::string_view parentName, std::string_view name,
      NodeKind kind);
  // Whether a folder's name (any case) makes its files candidates for store blobs.
  static bool isBlobsFolderName(std::string_view name);

  static std::optional<RecognizedStorageKind> recognizedStorageKind(NodeKind kind, std::string_view path);
  // The cheap test before `recognizedStorageKind` splits a path: whether the path names any of
  // the tools' folders at all, ignoring ASCII case.
  static bool pathMentionsToolStorage(std::string_view path);
  // Whether a path through `piece` (a name or a folder's path) may name a tool's folder for
  // `pathMentionsToolStorage`: the piece names one, or holds a NUL byte, past which that test of a
  // piece alone cannot see, so the whole path must be tested.
  static bool pieceMayNameToolStorage(std::string_view piece);
  static std::string_view explanation(RecognizedStorageKind kind);

  static std::optional<PackageBoundaryKind> packageBoundaryKind(std::string_view name, NodeKind kind);

  // Name tests, on a lower-cased name.
  static bool isModelFileName(std::string_view lowercasedName);
  static bool isWeightsFileName(std::string_view lowercasedName);
  // 40 or 64 hexadecimal digits (full-width ones too), with an optional ".incomplete".
  static bool isHexDigestName(std::string_view lowercasedName);
  // "sha256-" or "sha256:" and 64 hexadecimal digits, with an optional partial-download suffix.
  static bool isOllamaBlobName(std::string_view lowercasedName);
  // Whether a lower-cased name is one a model store may give a blob or weights file: a weights
  // file's name, a digest name of Ollama's form or of hexadecimal digits.
  static bool namesStoreFile(std::string_view lowercasedName);
  // `text` without a trailing "-partial" or "-partial-<numbers>".
  static std::string_view removingPartialSuffix(std::string_view text);
};

}  // namespace quorrel
