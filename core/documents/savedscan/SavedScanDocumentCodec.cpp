#include "core/documents/savedscan/SavedScanDocumentCodec.h"

#include <algorithm>

#include "core/documents/savedscan/SavedScanDocumentReader.h"
#include "core/documents/savedscan/SavedScanDocumentWriter.h"
#include "core/documents/savedscan/SavedScanFile.h"
#include "platform/fs/AtomicFileWrite.h"

namespace quorrel {
namespace {

using Validation = SavedScanDocumentValidationError;

std::unexpected<SavedScanCodecError> failure(Validation error) {
  return std::unexpected(SavedScanCodecError{std::move(error)});
}

}  // namespace

std::expected<void, SavedScanDocumentValidationError> SavedScanDocumentCodec::checkByteLimit(std::string_view bytes,
                                                                                            std::int64_t limit) {
  if (limit < 0 || bytes.size() > static_cast<std::uint64_t>(limit)) {
    return std::unexpected(Validation{Validation::InputTooLarge{limit}});
  }
  return {};
}

std::expected<void, SavedScanDocumentValidationError> SavedScanDocumentCodec::checkNestingDepth(
    std::string_view bytes, std::int64_t limit) {
  std::int64_t depth = 0;
  std::size_t at = 0;
  while (at < bytes.size()) {
    switch (bytes[at++]) {
      case '"':
        // Inside a string only a quote that no backslash hides ends it.
        while (at < bytes.size() && bytes[at] != '"') {
          at += bytes[at] == '\\' ? 2 : 1;
        }
        at += 1;
        break;
      case '[':
      case '{':
        if (++depth > limit) {
          return std::unexpected(Validation{Validation::JsonTooDeep{limit}});
        }
        break;
      case ']':
      case '}':
        depth = std::max<std::int64_t>(depth - 1, 0);
        break;
      default:
        break;
    }
  }
  return {};
}

std::expected<SavedScanDocument, SavedScanCodecError> SavedScanDocumentCodec::decode(
    std::string_view bytes, const SavedScanImportPolicy& policy) {
  if (auto fits = checkByteLimit(bytes, policy.maximumBytes); !fits) {
    return failure(fits.error());
  }
  if (auto shallow = checkNestingDepth(bytes, policy.textNestingLimit()); !shallow) {
    return failure(shallow.error());
  }
  auto document = readSavedScanDocumentJson(bytes);
  if (!document) {
    return std::unexpected(SavedScanCodecError{document.error()});
  }
  if (auto valid = document->validate(policy); !valid) {
    return failure(valid.error());
  }
  return std::move(*document);
}

std::expected<ImportedSavedScanDocument, SavedScanCodecError> SavedScanDocumentCodec::decodeImported(
    std::string_view bytes, const SavedScanImportPolicy& policy) {
  auto document = decode(bytes, policy);
  if (!document) {
    return std::unexpected(document.error());
  }
  return ImportedSavedScanDocument(std::move(*document));
}

std::expected<std::string, SavedScanCodecError> SavedScanDocumentCodec::encode(const SavedScanDocument& document,
                                                                              const SavedScanImportPolicy& policy) {
  const SavedScanImportPolicy exportLimits{policy.maximumBytes, std::max<std::int64_t>(policy.maximumNodeCount, 0),
                                           policy.exportTreeDepthLimit()};
  if (auto valid = document.validate(exportLimits); !valid) {
    return failure(valid.error());
  }
  std::string text = writeSavedScanDocumentJson(document);
  // The text's length and nesting, then what it reads back as: what is written must open under
  // the same policy. The decoded copy is dropped here.
  if (auto readBack = decode(text, policy); !readBack) {
    return std::unexpected(readBack.error());
  }
  return text;
}

std::expected<void, SavedScanCodecError> SavedScanDocumentCodec::write(const SavedScanDocument& document,
                                                                      const std::string& path,
                                                                      const SavedScanImportPolicy& policy) {
  auto text = encode(document, policy);
  if (!text) {
    return std::unexpected(text.error());
  }
  if (auto written = writeFileAtomically(path, *text); !written) {
    return std::unexpected(SavedScanCodecError{written.error()});
  }
  return {};
}

std::expected<ImportedSavedScanDocument, SavedScanCodecError> SavedScanDocumentCodec::importDocument(
    const std::string& path, const SavedScanImportPolicy& policy) {
  std::string bytes;
  {
    auto file = readSavedScanFile(path, policy.maximumBytes);
    if (!file) {
      return std::unexpected(file.error());
    }
    auto read = readSavedScanBytes(*file, path, policy.maximumBytes);
    if (!read) {
      return std::unexpected(read.error());
    }
    bytes = std::move(*read);
  }  // closed before decoding
  return decodeImported(bytes, policy);
}

}  // namespace quorrel
