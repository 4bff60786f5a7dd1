#include "Quorrel/savedscans/SavedScanFileWorkflow.h"

#include <unicode/utf8.h>

#include <utility>

#include "core/documents/savedscan/SavedScanDocumentCodec.h"
#include "platform/text/UnicodeCharacters.h"

namespace quorrel {
namespace {

bool separatesSavedScanNameWords(UChar32 character) {
  return character == '/' || character == ':' || character == '\\' || character == '?' || character < 0 ||
         isWhiteSpace(static_cast<char32_t>(character));
}

}  // namespace

std::string defaultSavedScanFileName(std::string_view label) {
  std::string name;
  std::string word;
  const auto endWord = [&] {
    if (!word.empty()) {
      name += name.empty() ? "" : "-";
      name += std::exchange(word, {});
    }
  };
  const auto length = static_cast<std::int32_t>(label.size());
  for (std::int32_t offset = 0; offset < length;) {
    const std::int32_t start = offset;
    UChar32 character = 0;
    U8_NEXT(label.data(), offset, length, character);
    if (separatesSavedScanNameWords(character)) {
      endWord();
    } else {
      word.append(label.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(offset - start)));
    }
  }
  endWord();
  return (name.empty() ? std::string("Quorrel-Scan") : name) + "." + std::string(savedScanFileExtension);
}

std::string savedScanPathWithExtension(const std::string& path) {
  const std::string suffix = "." + std::string(savedScanFileExtension);
  return path.ends_with(suffix) ? path : path + suffix;
}

SavedScanFileResult<PreparedSavedScanImport> prepareSavedScanImport(const std::string& path,
                                                                    const SavedScanImportPolicy& policy) {
  auto imported = SavedScanDocumentCodec::importDocument(path, policy);
  if (!imported) {
    return std::unexpected(SavedScanFileFailure{std::move(imported.error())});
  }
  IndexNode snapshot = imported->document().root.indexTree();
  return PreparedSavedScanImport{std::move(*imported), std::move(snapshot)};
}

SavedScanFileResult<void> writeSavedScanDocument(const SavedScanExportSnapshot& snapshot, const std::string& path,
                                                 const SavedScanImportPolicy& policy) {
  auto document = SavedScanDocument::make(snapshot, policy);
  if (!document) {
    return std::unexpected(SavedScanFileFailure{SavedScanCodecError{std::move(document.error())}});
  }
  if (auto written = SavedScanDocumentCodec::write(*document, path, policy); !written) {
    return std::unexpected(SavedScanFileFailure{std::move(written.error())});
  }
  return {};
}

}  // namespace quorrel
