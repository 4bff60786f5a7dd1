#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/documents/savedscan/ImportedSavedScanDocument.h"
#include "core/documents/savedscan/SavedScanCodecError.h"
#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanDocumentValidationError.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"

namespace quorrel {

// Writes saved scans to files and reads them back, bounded by a SavedScanImportPolicy at every
// step. Export refuses every document that import would refuse under the same policy, before the
// destination is touched. No state; every operation is synchronous and blocks on the file system,
// so callers run it on a worker queue of its own, never on a queue that others wait on.
class SavedScanDocumentCodec {
 public:
  SavedScanDocumentCodec() = delete;

  // The document's JSON text, after these checks in order: validate with the export depth limit
  // (policy.exportTreeDepthLimit()) and the node limit (negative taken as 0); the text's length
  // against maximumBytes; its nesting against policy.textNestingLimit(); then the text is decoded
  // again and validated with the policy as given, so that what is written reads back.
  static std::expected<std::string, SavedScanCodecError> encode(const SavedScanDocument& document,
                                                                const SavedScanImportPolicy& policy);

  // encode, then replaces `path` atomically (platform/fs/AtomicFileWrite.h): on any failure an
  // existing file at `path` is left byte for byte as it was. The text is written in pieces to a
  // temporary file beside `path` while a second thread reads it back (SavedScanTextPipeline.h),
  // and is never held whole; the temporary is renamed over `path` once the check passed. The
  // failures and their order are encode's, then the file system's.
  static std::expected<void, SavedScanCodecError> write(const SavedScanDocument& document, const std::string& path,
                                                        const SavedScanImportPolicy& policy);

  // Opens the file (readSavedScanFile), reads at most maximumBytes + 1 bytes, closes it and
  // decodes what was read as decodeImported does, reading the text in place (it is dropped after).
  // Nothing is left open on any outcome.
  static std::expected<ImportedSavedScanDocument, SavedScanCodecError> importDocument(
      const std::string& path, const SavedScanImportPolicy& policy);

  // In this order: checkByteLimit with maximumBytes, checkNestingDepth with textNestingLimit(),
  // the JSON reader (SavedScanDocumentReader.h), SavedScanDocument::validate.
  static std::expected<SavedScanDocument, SavedScanCodecError> decode(const std::string& bytes,
                                                                      const SavedScanImportPolicy& policy);
  // decode, as a read-only opened document.
  static std::expected<ImportedSavedScanDocument, SavedScanCodecError> decodeImported(
      const std::string& bytes, const SavedScanImportPolicy& policy);

  // inputTooLarge when there are more bytes than `limit`; exactly `limit` passes.
  static std::expected<void, SavedScanDocumentValidationError> checkByteLimit(std::string_view bytes,
                                                                              std::int64_t limit);

  // jsonTooDeep when the brackets of the raw text nest deeper than `limit` (exactly `limit`
  // passes). One pass over the bytes before any decoder sees them, without decoding UTF-8:
  // brackets inside strings do not count, a backslash in a string hides the byte after it, a
  // closer never takes the depth below 0 and either kind closes either kind. Unbalanced or
  // unterminated text passes; the decoder refuses it.
  static std::expected<void, SavedScanDocumentValidationError> checkNestingDepth(std::string_view bytes,
                                                                                 std::int64_t limit);

};

}  // namespace quorrel
