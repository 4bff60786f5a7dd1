/*
 * Gives a codec error's code and message by visiting whichever failure the variant holds, so both
 * texts come from that error's own type.
 */
#include "core/documents/savedscan/SavedScanCodecError.h"

namespace quorrel {
namespace {

// One overload per alternative, because FileError names its accessor code() and the others
// codeText().
struct CodeOf {
  std::string_view operator()(const SavedScanDocumentValidationError& error) const noexcept { return error.codeText(); }
  std::string_view operator()(const FileError& error) const noexcept { return error.code(); }
  std::string_view operator()(const JsonDecodeError& error) const noexcept { return error.codeText(); }
};

}  // namespace

std::string_view SavedScanCodecError::codeText() const noexcept { return std::visit(CodeOf{}, failure); }

std::string SavedScanCodecError::message() const {
  return std::visit([](const auto& error) { return error.message(); }, failure);
}

}  // namespace quorrel
