#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// What kind of failure a file-system call met, as a stable snake_case text for machines.
enum class FileErrorCode {
  notFound,
  permissionDenied,
  operationNotPermitted,
  notADirectory,
  isADirectory,
  tooManySymbolicLinks,
  nameTooLong,
  ioError,
  timedOut,
  noSpace,
  readOnlyFileSystem,
  busy,
  exists,
  notEmpty,
  crossDevice,
  systemError,  // every other errno value
};

std::string_view rawValue(FileErrorCode code) noexcept;
std::optional<FileErrorCode> fileErrorCodeFromRawValue(std::string_view text) noexcept;
FileErrorCode fileErrorCodeFromErrno(int errorNumber) noexcept;

// A failed file-system call: the errno it gave, what we tried ("read information about") and the
// path, kept as the original bytes.
struct FileError {
  int errorNumber = 0;
  std::string operation;
  std::string path;

  FileErrorCode kind() const noexcept { return fileErrorCodeFromErrno(errorNumber); }
  std::string_view code() const noexcept { return rawValue(kind()); }

  // A sentence for people, e.g. "Could not read information about “/x/y”: permission denied."
  // The path is shown in its lossy UTF-8 form.
  std::string message() const;

  static FileError fromErrno(int errorNumber, std::string operation, std::string path);

  friend bool operator==(const FileError&, const FileError&) = default;
};

}  // namespace quorrel
