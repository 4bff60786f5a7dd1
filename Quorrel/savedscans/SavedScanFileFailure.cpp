/*
 * Picks the sentence for a failed open or save by unwrapping the failure from the outside in. A
 * refusal because another operation runs comes first, then a validation error inside the codec
 * error; what remains gets a general sentence about availability and access. The limits quoted
 * come from the error's payload.
 */
#include "Quorrel/savedscans/SavedScanFileFailure.h"

#include "platform/format/ByteCountFormatter.h"
#include "platform/text/LocalizedInteger.h"

namespace quorrel {
namespace {

std::string savedScanValidationMessage(const SavedScanDocumentValidationError& error, std::string_view verb) {
  using Code = SavedScanDocumentValidationErrorCode;
  switch (error.code()) {
    case Code::inputTooLarge:
      // std::get throws when the payload holds another alternative, so code() must agree with it,
      // here and for tooManyNodes.
      return "The scan exceeds the saved-scan limit of " +
             formatFileByteCount(std::get<SavedScanDocumentValidationError::InputTooLarge>(error.payload).limitBytes) +
             ". Scan and save a smaller folder.";
    case Code::jsonTooDeep:
    case Code::treeTooDeep:
      return "The scan contains folders nested too deeply for a saved scan. Scan and save a folder farther down the "
             "tree.";
    case Code::unsupportedSchemaVersion: return "This saved scan uses a format this version of Quorrel cannot open.";
    case Code::tooManyNodes:
      return "The scan exceeds the saved-scan limit of " +
             localizedInteger(std::get<SavedScanDocumentValidationError::TooManyNodes>(error.payload).limit) +
             " items. Scan and save a smaller folder.";
    case Code::unsupportedFileType: return "Choose a regular Quorrel saved-scan file.";
    // Codes without advice of their own end here, so a newly added one compiles without a prompt.
    // A save reads "could not be saved because".
    default: return "The scan could not be " + std::string(verb) + " because its saved-scan data is invalid.";
  }
}

}  // namespace

std::string savedScanErrorMessage(const SavedScanFileFailure& failure, SavedScanFileOperationKind kind) {
  const std::string_view verb = kind == SavedScanFileOperationKind::save ? "saved" : "opened";
  if (std::holds_alternative<SavedScanFileOperationError>(failure)) {
    return "Another saved scan is being opened or saved. Wait for it to finish, then try again.";
  }
  // With the refusal ruled out, the codec error is the alternative left.
  const auto& codec = std::get<SavedScanCodecError>(failure);
  if (const auto* validation = std::get_if<SavedScanDocumentValidationError>(&codec.failure)) {
    return savedScanValidationMessage(*validation, verb);
  }
  return "The scan could not be " + std::string(verb) +
         ". Check that the file is available and the location allows access.";
}

}  // namespace quorrel
