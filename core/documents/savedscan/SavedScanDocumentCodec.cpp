#include "core/documents/savedscan/SavedScanDocumentCodec.h"

#include <algorithm>
#include <bit>
#include <optional>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/documents/savedscan/SavedScanDocumentReader.h"
#include "core/documents/savedscan/SavedScanDocumentWriter.h"
#include "core/documents/savedscan/SavedScanFile.h"
#include "core/documents/savedscan/SavedScanTextPipeline.h"
#include "platform/fs/AtomicFileWrite.h"

namespace quorrel {
namespace {

using Validation = SavedScanDocumentValidationError;

std::unexpected<SavedScanCodecError> failure(Validation error) {
  return std::unexpected(SavedScanCodecError{std::move(error)});
}

// Counts the nesting of brackets outside strings, a byte at a time, for checkNestingDepth.
class NestingCounter {
 public:
  explicit NestingCounter(std::int64_t limit) : limit_(limit) {}

  // Takes one byte that may matter (quote, backslash or bracket); false once the nesting is
  // beyond the limit. Sets `hidesNext` when the byte is a backslash within a string: the byte
  // after it, whatever that is, is then not to be taken.
  bool take(char byte, bool& hidesNext) noexcept {
    hidesNext = false;
    if (inString_) {
      inString_ = byte != '"';
      hidesNext = byte == '\\';
      return true;
    }
    switch (byte) {
      case '"':
        inString_ = true;
        return true;
      case '[':
      case '{':
        return ++depth_ <= limit_;
      case ']':
      case '}':
        depth_ = std::max<std::int64_t>(depth_ - 1, 0);
        return true;
      default:
        return true;
    }
  }

  // Takes a block of 16 bytes at `block` that holds no backslash and whose first byte is not
  // hidden, given the bits of its quotes and brackets: the strings are found all at once.
  bool takeBlockWithoutEscapes(const char* block, unsigned quotes, unsigned brackets) noexcept {
    unsigned inside = quotes;  // each bit the parity of the quotes up to it: inside a string
    inside ^= inside << 1;
    inside ^= inside << 2;
    inside ^= inside << 4;
    inside ^= inside << 8;
    if (inString_) {
      inside = ~inside;
    }
    const bool endsInString = (inside & 0x8000U) != 0;  // the parity of all its quotes
    inString_ = false;  // the brackets taken lie outside strings
    for (unsigned outside = brackets & ~inside & 0xFFFFU; outside != 0; outside &= outside - 1) {
      bool hidesNothing = false;
      if (!take(block[std::countr_zero(outside)], hidesNothing)) {
        return false;
      }
    }
    inString_ = endsInString;
    return true;
  }

  // Takes every byte of [at, end) from `at`, skipping hidden ones; false when beyond the limit.
  bool takeBytes(const char* at, const char* end) noexcept {
    while (at < end) {
      bool hidesNext = false;
      if (!take(*at, hidesNext)) {
        return false;
      }
      at += hidesNext ? 2 : 1;
    }
    return true;
  }

 private:
  std::int64_t limit_;
  std::int64_t depth_ = 0;
  bool inString_ = false;
};

#if defined(__SSE2__)
// The bits of the bytes in a 16-byte block that may matter to the nesting, by kind.
struct BlockBytes {
  unsigned quotes;
  unsigned backslashes;
  unsigned brackets;
};

BlockBytes bytesThatMayMatter(const char* block) noexcept {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block));
  const auto bitsOf = [&](char byte) {
    return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(byte))));
  };
  return {bitsOf('"'), bitsOf('\\'), bitsOf('[') | bitsOf(']') | bitsOf('{') | bitsOf('}')};
}
#endif

// Where the bytes that matter are few (most of a document's text lies inside names and dates),
// sixteen bytes are looked at at once and only the bytes that may matter are taken.
bool nestsWithin(std::string_view bytes, std::int64_t limit) noexcept {
  NestingCounter counter(limit);
  const char* at = bytes.data();
  const char* const end = at + bytes.size();
  bool firstHidden = false;  // by a backslash that ended the block before
#if defined(__SSE2__)
  for (; end - at >= 16; at += 16) {
    const BlockBytes block = bytesThatMayMatter(at);
    if (block.backslashes == 0 && !firstHidden) {
      if (!counter.takeBlockWithoutEscapes(at, block.quotes, block.brackets)) {
        return false;
      }
      continue;
    }
    unsigned mask = (block.quotes | block.backslashes | block.brackets) & (firstHidden ? ~1U : ~0U);
    firstHidden = false;
    for (; mask != 0; mask &= mask - 1) {
      const int index = std::countr_zero(mask);
      bool hidesNext = false;
      if (!counter.take(at[index], hidesNext)) {
        return false;
      }
      if (hidesNext && index == 15) {
        firstHidden = true;
      } else if (hidesNext) {
        mask &= ~(1U << (index + 1));
      }
    }
  }
#endif
  return counter.takeBytes(firstHidden && at < end ? at + 1 : at, end);
}

// The limits under which export validates a document before writing it.
SavedScanImportPolicy exportLimitsOf(const SavedScanImportPolicy& policy) {
  return {policy.maximumBytes, std::max<std::int64_t>(policy.maximumNodeCount, 0), policy.exportTreeDepthLimit()};
}

std::expected<void, SavedScanCodecError> writtenOrError(std::expected<void, FileError> written) {
  if (!written) {
    return std::unexpected(SavedScanCodecError{written.error()});
  }
  return {};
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
  if (!nestsWithin(bytes, limit)) {
    return std::unexpected(Validation{Validation::JsonTooDeep{limit}});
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
  if (auto valid = document.validate(exportLimitsOf(policy)); !valid) {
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
  if (auto valid = document.validate(exportLimitsOf(policy)); !valid) {
    return failure(valid.error());
  }
  // The text goes to a temporary file beside the destination in pieces while it is read back,
  // never held whole; the destination is replaced only once both succeeded. Failures keep
  // encode's order: the text's length, then the read-back, then the file.
  std::optional<SavedScanPipedText> piped = pipeSavedScanText(document, path, policy);
  if (piped && piped->length > policy.maximumBytes) {
    return failure(Validation{Validation::InputTooLarge{policy.maximumBytes}});
  }
  if (!piped || !piped->readBack || *piped->readBack != SavedScanReadBack::valid) {
    // No thread was free, or the text may break a rule, which only the text whole tells: one
    // step after the other.
    piped.reset();
    auto text = encode(document, policy);
    if (!text) {
      return std::unexpected(text.error());
    }
    return writtenOrError(writeFileAtomically(path, *text));
  }
  if (!piped->staged) {
    return std::unexpected(SavedScanCodecError{piped->staged.error()});
  }
  return writtenOrError(piped->staged->commit());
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
