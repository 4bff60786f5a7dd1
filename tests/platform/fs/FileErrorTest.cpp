/*
 * Checks how errno values turn into a kind, a stable code text and a readable message. The table
 * runs each code both ways, from errno to text and from text back to the kind.
 */
#include "platform/fs/FileError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace quorrel {
namespace {

TEST(FileError, CodesAreStableTextsThatReadBack) {
  struct Case {
    int errorNumber;
    std::string_view code;
  };
  // The last three rows share the fallback: EINVAL, 0 and 99999 have no code of their own here and
  // become "system_error".
  for (const Case c : {Case{ENOENT, "not_found"}, {EACCES, "permission_denied"}, {EPERM, "operation_not_permitted"},
                       {ENOTDIR, "not_a_directory"}, {EISDIR, "is_a_directory"}, {ELOOP, "too_many_symbolic_links"},
                       {ENAMETOOLONG, "name_too_long"}, {EIO, "io_error"}, {ETIMEDOUT, "timed_out"},
                       {ENOSPC, "no_space"}, {EROFS, "read_only_file_system"}, {EBUSY, "busy"}, {EEXIST, "exists"},
                       {ENOTEMPTY, "not_empty"}, {EXDEV, "cross_device"}, {EINVAL, "system_error"},
                       {0, "system_error"}, {99999, "system_error"}}) {
    const FileError error = FileError::fromErrno(c.errorNumber, "open", "/x");
    EXPECT_EQ(error.code(), c.code) << c.errorNumber;
    EXPECT_EQ(fileErrorCodeFromRawValue(c.code), error.kind());
  }
  EXPECT_EQ(fileErrorCodeFromRawValue("no_such_code"), std::nullopt);
}

TEST(FileError, MessageNamesTheOperationAndTheLossyPath) {
  EXPECT_EQ(FileError::fromErrno(EACCES, "read information about", "/x/y").message(),
            "Could not read information about \u201C/x/y\u201D: permission denied.");
  // The byte FF cannot occur in UTF-8, so the message shows U+FFFD in its place.
  EXPECT_EQ(FileError::fromErrno(EIO, "open", "/bad\xFF").message(),
            "Could not open \u201C/bad\uFFFD\u201D: input/output error.");
  // With no description for the number, the message prints the number itself.
  EXPECT_EQ(FileError::fromErrno(99999, "open", "/x").message(), "Could not open \u201C/x\u201D: error 99999.");
}

}  // namespace
}  // namespace quorrel
