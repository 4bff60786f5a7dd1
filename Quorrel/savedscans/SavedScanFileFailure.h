#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "core/documents/savedscan/SavedScanCodecError.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Which saved-scan file operation runs: it picks the progress panel's texts and the verb of a
// failure's sentence.
enum class SavedScanFileOperationKind { open, save };

template <>
struct RawValueNames<SavedScanFileOperationKind> {
  static constexpr std::array<std::string_view, 2> names{"open", "save"};
};

// A save or open asked for while another one runs.
enum class SavedScanFileOperationError { operationInProgress };

// Why a save or an open failed: refused because another runs, or the document's own failure
// (a rule of the format, the file system, text that is not a saved scan).
using SavedScanFileFailure = std::variant<SavedScanFileOperationError, SavedScanCodecError>;

template <class Result>
using SavedScanFileResult = std::expected<Result, SavedScanFileFailure>;

// The one sentence the user reads about a failed save or open.
std::string savedScanErrorMessage(const SavedScanFileFailure& failure, SavedScanFileOperationKind kind);

}  // namespace quorrel
