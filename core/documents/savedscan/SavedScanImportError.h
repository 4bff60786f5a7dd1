#pragma once

#include <string>
#include <string_view>

#include "core/documents/savedscan/SavedScanImportedOperation.h"

namespace quorrel {

// An operation refused because the scan it would act on was opened from a file and is read-only.
struct SavedScanImportError {
  SavedScanImportedOperation operation = SavedScanImportedOperation::cleanup;

  std::string_view codeText() const noexcept { return "read_only_imported_scan"; }
  std::string message() const;

  friend bool operator==(const SavedScanImportError&, const SavedScanImportError&) = default;
};

}  // namespace quorrel
