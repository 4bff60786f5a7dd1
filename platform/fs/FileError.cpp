/*
 * Sorts errno values into FileErrorCode kinds and words them for machines and for people. One
 * table serves both directions between a kind and its text, so the two lookups cannot disagree. A
 * FileError keeps the errno itself; its kind, code and message are worked out from that number
 * whenever they are asked for.
 */
#include "platform/fs/FileError.h"

#include <fmt/format.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// Holds one row per enumerator. The size is written out, so a row too many does not compile, but a
// missing row would leave a pair of notFound and an empty text at the end.
constexpr std::array<std::pair<FileErrorCode, std::string_view>, 16> kRawValues{{
    {FileErrorCode::notFound, "not_found"},
    {FileErrorCode::permissionDenied, "permission_denied"},
    {FileErrorCode::operationNotPermitted, "operation_not_permitted"},
    {FileErrorCode::notADirectory, "not_a_directory"},
    {FileErrorCode::isADirectory, "is_a_directory"},
    {FileErrorCode::tooManySymbolicLinks, "too_many_symbolic_links"},
    {FileErrorCode::nameTooLong, "name_too_long"},
    {FileErrorCode::ioError, "io_error"},
    {FileErrorCode::timedOut, "timed_out"},
    {FileErrorCode::noSpace, "no_space"},
    {FileErrorCode::readOnlyFileSystem, "read_only_file_system"},
    {FileErrorCode::busy, "busy"},
    {FileErrorCode::exists, "exists"},
    {FileErrorCode::notEmpty, "not_empty"},
    {FileErrorCode::crossDevice, "cross_device"},
    {FileErrorCode::systemError, "system_error"},
}};

// The C library's English description with a lower-case first letter, so that it reads as the
// end of our sentence; strerrordesc_np is never translated, unlike strerror.
std::string describe(int errorNumber) {
  const char* text = strerrordesc_np(errorNumber);
  // A number the C library does not know has no description; 9999 becomes "error 9999".
  if (text == nullptr) {
    return fmt::format("error {}", errorNumber);
  }
  std::string description(text);
  if (!description.empty() && description[0] >= 'A' && description[0] <= 'Z') {
    description[0] = static_cast<char>(description[0] - 'A' + 'a');
  }
  return description;
}

}  // namespace

std::string_view rawValue(FileErrorCode code) noexcept {
  for (const auto& [value, text] : kRawValues) {
    if (value == code) {
      return text;
    }
  }
  // Every enumerator has a row, so this serves a value cast from outside the enumeration.
  return "system_error";
}

std::optional<FileErrorCode> fileErrorCodeFromRawValue(std::string_view text) noexcept {
  for (const auto& [value, raw] : kRawValues) {
    if (raw == text) {
      return value;
    }
  }
  return std::nullopt;
}

// Many to one: an errno without a case, such as the EINVAL that statPath reports for an embedded
// NUL, becomes systemError. The exact number survives in FileError::errorNumber.
FileErrorCode fileErrorCodeFromErrno(int errorNumber) noexcept {
  switch (errorNumber) {
    case ENOENT: return FileErrorCode::notFound;
    case EACCES: return FileErrorCode::permissionDenied;
    case EPERM: return FileErrorCode::operationNotPermitted;
    case ENOTDIR: return FileErrorCode::notADirectory;
    case EISDIR: return FileErrorCode::isADirectory;
    case ELOOP: return FileErrorCode::tooManySymbolicLinks;
    case ENAMETOOLONG: return FileErrorCode::nameTooLong;
    case EIO: return FileErrorCode::ioError;
    case ETIMEDOUT: return FileErrorCode::timedOut;
    case ENOSPC: return FileErrorCode::noSpace;
    case EROFS: return FileErrorCode::readOnlyFileSystem;
    case EBUSY: return FileErrorCode::busy;
    case EEXIST: return FileErrorCode::exists;
    case ENOTEMPTY: return FileErrorCode::notEmpty;
    case EXDEV: return FileErrorCode::crossDevice;
    default: return FileErrorCode::systemError;
  }
}

// The operation has to be a verb phrase that reads on after "Could not".
std::string FileError::message() const {
  return fmt::format("Could not {} \u201C{}\u201D: {}.", operation, lossyUTF8(path), describe(errorNumber));
}

FileError FileError::fromErrno(int errorNumber, std::string operation, std::string path) {
  return FileError{errorNumber, std::move(operation), std::move(path)};
}

}  // namespace quorrel
