#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The cases of SavedScanDocumentValidationError, in declaration order.
enum class SavedScanDocumentValidationErrorCode {
  inputTooLarge,
  jsonTooDeep,
  invalidFormatIdentifier,
  unsupportedSchemaVersion,
  negativeSize,
  negativeFileCount,
  fileCountTooLarge,
  duplicateChildName,
  tooManyNodes,
  treeTooDeep,
  emptySourceLabel,
  emptyRootName,
  unsupportedFileType,
  invalidChildName,
  fileWithChildren,
};

template <>
struct RawValueNames<SavedScanDocumentValidationErrorCode> {
  static constexpr std::array<std::string_view, 15> names{
      "input_too_large",     "json_too_deep",   "invalid_format_identifier", "unsupported_schema_version",
      "negative_size",       "negative_file_count", "file_count_too_large",  "duplicate_child_name",
      "too_many_nodes",      "tree_too_deep",   "empty_source_label",        "empty_root_name",
      "unsupported_file_type", "invalid_child_name", "file_with_children",
  };
};

// Why a saved scan was refused by export, import or validation: a limit of the policy, a file
// that is not a plain local file, or a document whose content breaks a rule of the format. Names
// are kept as their bytes.
struct SavedScanDocumentValidationError {
  struct InputTooLarge {
    std::int64_t limitBytes = 0;
    friend bool operator==(const InputTooLarge&, const InputTooLarge&) = default;
  };
  struct JsonTooDeep {
    std::int64_t limit = 0;
    friend bool operator==(const JsonTooDeep&, const JsonTooDeep&) = default;
  };
  struct InvalidFormatIdentifier {
    std::string found;
    friend bool operator==(const InvalidFormatIdentifier&, const InvalidFormatIdentifier&) = default;
  };
  struct UnsupportedSchemaVersion {
    std::int64_t found = 0;
    friend bool operator==(const UnsupportedSchemaVersion&, const UnsupportedSchemaVersion&) = default;
  };
  struct NegativeSize {
    std::string nodeName;
    friend bool operator==(const NegativeSize&, const NegativeSize&) = default;
  };
  struct NegativeFileCount {
    std::string nodeName;
    friend bool operator==(const NegativeFileCount&, const NegativeFileCount&) = default;
  };
  // A file count of 2^60 or more: more than the index can hold, so refused rather than cut.
  struct FileCountTooLarge {
    std::string nodeName;
    friend bool operator==(const FileCountTooLarge&, const FileCountTooLarge&) = default;
  };
  struct DuplicateChildName {
    std::string parentName;
    std::string childName;
    friend bool operator==(const DuplicateChildName&, const DuplicateChildName&) = default;
  };
  struct TooManyNodes {
    std::int64_t limit = 0;
    friend bool operator==(const TooManyNodes&, const TooManyNodes&) = default;
  };
  struct TreeTooDeep {
    std::int64_t limit = 0;
    friend bool operator==(const TreeTooDeep&, const TreeTooDeep&) = default;
  };
  struct EmptySourceLabel {
    friend bool operator==(const EmptySourceLabel&, const EmptySourceLabel&) = default;
  };
  struct EmptyRootName {
    friend bool operator==(const EmptyRootName&, const EmptyRootName&) = default;
  };
  // The path to read is a symbolic link, a folder, a pipe, a device or anything but a regular file.
  struct UnsupportedFileType {
    friend bool operator==(const UnsupportedFileType&, const UnsupportedFileType&) = default;
  };

  // A name below the root that is not one path component: "", ".", "..", or holding "/" or NUL.
  struct InvalidChildName {
    std::string childName;
    friend bool operator==(const InvalidChildName&, const InvalidChildName&) = default;
  };
  // An item other than a folder that lists items inside it.
  struct FileWithChildren {
    std::string nodeName;
    friend bool operator==(const FileWithChildren&, const FileWithChildren&) = default;
  };

  // Alternatives in the order of SavedScanDocumentValidationErrorCode.
  using Payload = std::variant<InputTooLarge, JsonTooDeep, InvalidFormatIdentifier, UnsupportedSchemaVersion,
                               NegativeSize, NegativeFileCount, FileCountTooLarge, DuplicateChildName, TooManyNodes,
                               TreeTooDeep, EmptySourceLabel, EmptyRootName, UnsupportedFileType, InvalidChildName,
                               FileWithChildren>;

  Payload payload;

  SavedScanDocumentValidationErrorCode code() const noexcept {
    return static_cast<SavedScanDocumentValidationErrorCode>(payload.index());
  }
  // Stable snake_case code, such as "too_many_nodes".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for people, naming the limit or the item involved.
  std::string message() const;

  friend bool operator==(const SavedScanDocumentValidationError&, const SavedScanDocumentValidationError&) = default;
};

}  // namespace quorrel
