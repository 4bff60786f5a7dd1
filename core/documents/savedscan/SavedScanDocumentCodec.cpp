#include "core/documents/savedscan/SavedScanDocumentCodec.h"

#include <algorithm>
#include <bit>
#include <cstring>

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

constexpr std::uint64_t kEveryByte = 0x0101'0101'0101'0101;
constexpr std::uint64_t kLowSevenBits = 0x7F7F'7F7F'7F7F'7F7F;

// 0x80 in each byte of `word` that equals `byte`, 0 in every other.
std::uint64_t bytesEqualTo(std::uint64_t word, unsigned char byte) noexcept {
  const std::uint64_t differences = word ^ (kEveryByte * byte);
  return ~(((differences & kLowSevenBits) + kLowSevenBits) | differences | kLowSevenBits);
}

// The first quote or backslash in [at, end), or `end`. Eight bytes at a time: most of a
// document's text lies inside strings, and a byte-by-byte loop spends most of its time there.
const char* nextQuoteOrBackslash(const char* at, const char* end) noexcept {
  while (end - at >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, at, sizeof(word));
    if (const std::uint64_t found = bytesEqualTo(word, '"') | bytesEqualTo(word, '\\'); found != 0) {
      return at + std::countr_zero(found) / 8;  // the lowest address is the lowest byte
    }
    at += 8;
  }
  while (at < end && *at != '"' && *at != '\\') {
    ++at;
  }
  return at;
}

// Past the quote that ends the string whose content begins at `at`: a backslash hides the byte
// after it, whatever that is. `end` when the string is not closed.
const char* pastString(const char* at, const char* end) noexcept {
  while (true) {
    at = nextQuoteOrBackslash(at, end);
    if (at == end) {
      return end;
    }
    if (*at == '"') {
      return at + 1;
    }
    if (end - at <= 2) {  // the text ends with the backslash or the byte it hides
      return end;
    }
    at += 2;
  }
}

// decode's steps in its order, with the JSON reader given (`readJson` reads `bytes`): import
// reads its own text in place.
template <typename ReadJson>
std::expected<SavedScanDocument, SavedScanCodecError> checkedDecode(const std::string& bytes,
                                                                   const SavedScanImportPolicy& policy,
                                                                   ReadJson readJson) {
  if (auto fits = SavedScanDocumentCodec::checkByteLimit(bytes, policy.maximumBytes); !fits) {
    return failure(fits.error());
  }
  if (auto shallow = SavedScanDocumentCodec::checkNestingDepth(bytes, policy.textNestingLimit()); !shallow) {
    return failure(shallow.error());
  }
  auto document = readJson();
  if (!document) {
    return std::unexpected(SavedScanCodecError{document.error()});
  }
  if (auto valid = document->validate(policy); !valid) {
    return failure(valid.error());
  }
  return std::move(*document);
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
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  while (at < end) {
    switch (*at++) {
      case '"':
        at = pastString(at, end);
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
    const std::string& bytes, const SavedScanImportPolicy& policy) {
  return checkedDecode(bytes, policy, [&] { return readSavedScanDocumentJson(bytes); });
}

std::expected<ImportedSavedScanDocument, SavedScanCodecError> SavedScanDocumentCodec::decodeImported(
    const std::string& bytes, const SavedScanImportPolicy& policy) {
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
  // The text's length, then what it reads back as: what is written must open under the same
  // policy, failing as import would. The reading keeps no second tree and measures the nesting
  // as it goes, which for text read whole is what checkNestingDepth finds; only when the reading
  // fails, or finds that a rule may be broken (never for a document made from an index), is the
  // text checked as import checks it, nesting first, to find which.
  if (auto fits = checkByteLimit(text, policy.maximumBytes); !fits) {
    return failure(fits.error());
  }
  auto readBack = checkSavedScanDocumentJson(text, policy);
  if (!readBack) {
    if (auto shallow = checkNestingDepth(text, policy.textNestingLimit()); !shallow) {
      return failure(shallow.error());
    }
    return std::unexpected(SavedScanCodecError{readBack.error()});
  }
  if (*readBack == SavedScanReadBack::mayBreakARule) {
    if (auto decoded = decode(text, policy); !decoded) {
      return std::unexpected(decoded.error());
    }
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
  auto document = checkedDecode(bytes, policy, [&] { return readSavedScanDocumentJsonInPlace(bytes); });
  if (!document) {
    return std::unexpected(document.error());
  }
  return ImportedSavedScanDocument(std::move(*document));
}

}  // namespace quorrel
