#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "core/documents/savedscan/SavedScanDocumentValidationError.h"
#include "platform/fs/FileError.h"
#include "platform/json/JsonDecodeError.h"

namespace quorrel {

// Why a saved scan could not be encoded, written, read or decoded: a rule or limit of the format
// (SavedScanDocumentValidationError), the file system's refusal (FileError, with its errno), or
// text that is not the JSON of a saved scan (JsonDecodeError, naming the key at fault).
struct SavedScanCodecError {
  std::variant<SavedScanDocumentValidationError, FileError, JsonDecodeError> failure;

  // The stable snake_case code of the failure inside.
  std::string_view codeText() const noexcept;
  std::string message() const;

  friend bool operator==(const SavedScanCodecError&, const SavedScanCodecError&) = default;
};

}  // namespace quorrel
