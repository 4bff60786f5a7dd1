#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The cases of BaselineDecodeError, in declaration order.
enum class BaselineDecodeErrorCode { unsupportedVersion, badMagic, truncated, malformed };

template <>
struct RawValueNames<BaselineDecodeErrorCode> {
  static constexpr std::array<std::string_view, 4> names{"unsupported_version", "bad_magic", "truncated",
                                                         "malformed"};
};

// What is wrong inside a baseline file that has the right header and enough bytes.
enum class BaselineMalformation {
  varintOverflow,        // a number longer than 64 bits
  numberTooLarge,        // a file count, text length or child count of 2^63 or more
  invalidText,           // text that is not UTF-8, or a broken escape of a name's bytes
  invalidDate,           // not a number of seconds a date can hold
  invalidKind,           // an item kind other than 0, 1 or 2
  invalidCompleteness,   // a metadata completeness other than 1 or 2
  invalidResidency,      // a residency other than 1 or 2
  invalidCapturePolicy,  // a capture policy other than 0, 1 or 2
  treeTooDeep,           // an item deeper than 1024 levels below the root
  tooManyChildren,       // more than 5,000,000 children, or more than the bytes left could hold
  namesNotAscending,     // two children of one folder with the same name, or out of byte order
  invalidName,           // a name below the root that is not one path component: "", ".", "..", or holding "/" or NUL
  fileWithChildren,      // an item other than a folder that lists items inside it
};

template <>
struct RawValueNames<BaselineMalformation> {
  static constexpr std::array<std::string_view, 13> names{
      "varint_overflow",      "number_too_large",   "invalid_text",           "invalid_date",
      "invalid_kind",         "invalid_completeness", "invalid_residency",    "invalid_capture_policy",
      "tree_too_deep",        "too_many_children",  "names_not_ascending",    "invalid_name",
      "file_with_children",
  };
};

// Why a baseline file could not be read. A file either reads whole or fails with one of these:
// no part of a document is ever handed out.
struct BaselineDecodeError {
  struct UnsupportedVersion {
    std::uint8_t found = 0;
    friend bool operator==(const UnsupportedVersion&, const UnsupportedVersion&) = default;
  };
  struct BadMagic {
    friend bool operator==(const BadMagic&, const BadMagic&) = default;
  };
  struct Truncated {
    friend bool operator==(const Truncated&, const Truncated&) = default;
  };
  struct Malformed {
    BaselineMalformation what = BaselineMalformation::invalidText;
    friend bool operator==(const Malformed&, const Malformed&) = default;
  };

  // Alternatives in the order of BaselineDecodeErrorCode.
  using Payload = std::variant<UnsupportedVersion, BadMagic, Truncated, Malformed>;

  Payload payload;

  static BaselineDecodeError unsupportedVersion(std::uint8_t found) { return {UnsupportedVersion{found}}; }
  static BaselineDecodeError badMagic() { return {BadMagic{}}; }
  static BaselineDecodeError truncated() { return {Truncated{}}; }
  static BaselineDecodeError malformed(BaselineMalformation what) { return {Malformed{what}}; }

  BaselineDecodeErrorCode code() const noexcept { return static_cast<BaselineDecodeErrorCode>(payload.index()); }
  // Stable snake_case code, such as "truncated".
  std::string_view codeText() const noexcept { return rawValue(code()); }
  // A sentence for people.
  std::string message() const;

  friend bool operator==(const BaselineDecodeError&, const BaselineDecodeError&) = default;
};

}  // namespace quorrel
