#pragma once

#include <expected>

#include "core/documents/savedscan/SavedScanDocument.h"
#include "core/documents/savedscan/SavedScanImportError.h"
#include "core/documents/savedscan/SavedScanImportedOperation.h"

namespace quorrel {

// A saved scan opened from a file. Only the codec makes one, after every check, and it is always
// read-only: it describes a file system this process has no access to.
class ImportedSavedScanDocument {
 public:
  const SavedScanDocument& document() const noexcept { return document_; }
  // Hands the document over (to rebuild its index tree, say).
  SavedScanDocument takeDocument() && { return std::move(document_); }
  bool isReadOnly() const noexcept { return isReadOnly_; }

  // Fails for every operation with readOnlyImportedScan naming it: nothing that would act on the
  // described file system may run on an opened saved scan.
  std::expected<void, SavedScanImportError> refuse(SavedScanImportedOperation operation) const {
    return std::unexpected(SavedScanImportError{operation});
  }

  friend bool operator==(const ImportedSavedScanDocument&, const ImportedSavedScanDocument&) = default;

 private:
  friend class SavedScanDocumentCodec;
  explicit ImportedSavedScanDocument(SavedScanDocument document) : document_(std::move(document)) {}

  SavedScanDocument document_;
  bool isReadOnly_ = true;
};

}  // namespace quorrel
