/*
 * Publishes and reads the endpoint descriptor inside a folder that belongs to the current user
 * alone. Both directions first open the folder and check it through that open handle, then reach
 * the files relative to the handle, so a folder swapped in at the same path later is not used.
 * Writing goes through a temporary file that is renamed into place; reading checks the opened
 * file, limits its size, and only then parses and judges its values. The folder must exist before
 * either is called, which prepareDirectory() takes care of.
 */
#include "core/cliprotocol/QuorrelCLIEndpointFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/cliprotocol/QuorrelCLIEndpoint.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FileError.h"
#include "platform/json/JsonText.h"
#include "platform/random/Uuid.h"

namespace quorrel::QuorrelCLIEndpointFiles {
namespace {

using Code = QuorrelCLIEndpointError::Code;
using EndpointFailure = std::unexpected<QuorrelCLIEndpointError>;

// A descriptor is a few hundred bytes; more is not ours.
constexpr std::size_t kLargestDescriptorBytes = 64 * 1024;
// The mask is 0077: mode 0600 leaves 0 and passes, while 0640 leaves 0040 and is refused.
constexpr mode_t kOthersMayAccess = S_IRWXG | S_IRWXO;

EndpointFailure endpointFailure(Code code, std::string message) {
  return EndpointFailure(QuorrelCLIEndpointError{code, std::move(message)});
}

EndpointFailure fileCallFailure(Code code, int errorNumber, std::string operation, const std::string& path) {
  return endpointFailure(code, FileError::fromErrno(errorNumber, std::move(operation), path).message());
}

// Compares with the effective user, who is also the owner given to files this process creates. It
// says nothing about the file type, so callers test that themselves.
bool ownedPrivately(const struct stat& status) { return status.st_uid == ::geteuid() && (status.st_mode & kOthersMayAccess) == 0; }

// The folder, opened without following a link, if it is ours alone.
std::expected<FileDescriptor, QuorrelCLIEndpointError> openPrivateDirectory(const std::string& directory) {
  // O_NOFOLLOW guards only the last part of the path; links in parent folders are still followed.
  FileDescriptor folder(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!folder.isOpen()) {
    // Saved at once, since building the message may change errno. A link or a plain file can show
    // up as either of the two codes below.
    const int errorNumber = errno;
    if (errorNumber == ELOOP || errorNumber == ENOTDIR) {
      return endpointFailure(Code::directoryUnsafe, "The endpoint folder " + directory + " is not a real folder.");
    }
    return fileCallFailure(Code::directoryUnsafe, errorNumber, "open the endpoint folder", directory);
  }
  struct stat status {};
  if (::fstat(folder.get(), &status) != 0) {
    return fileCallFailure(Code::directoryUnsafe, errno, "read information about", directory);
  }
  if (!ownedPrivately(status)) {
    return endpointFailure(Code::directoryUnsafe,
                           "The endpoint folder " + directory + " must belong to this user with no access for others.");
  }
  return folder;
}

// What lies at the descriptor's name, if anything, must be a private regular file of ours.
std::expected<void, QuorrelCLIEndpointError> checkPresentDescriptor(int folder, const std::string& path) {
  struct stat status {};
  // The name is passed as a C string, which works because the view covers a whole literal with its
  // closing zero. Without AT_SYMLINK_NOFOLLOW a link would be judged by its target.
  if (::fstatat(folder, QuorrelCLIEndpoint::descriptorFileName.data(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    // Nothing there yet is the normal case for a first publication.
    if (errno == ENOENT) {
      return {};
    }
    return fileCallFailure(Code::descriptorUnsafe, errno, "read information about", path);
  }
  if (!S_ISREG(status.st_mode) || !ownedPrivately(status)) {
    return endpointFailure(Code::descriptorUnsafe, "The endpoint descriptor " + path + " is not a private file of this user.");
  }
  return {};
}

std::expected<void, QuorrelCLIEndpointError> writeAll(int file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    // write() may take only part of the data: of 300 bytes it might take 120, and the loop then
    // goes on with the remaining 180. An interrupted call is simply repeated.
    const ssize_t written = ::write(file, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return fileCallFailure(Code::writeFailed, errno, "write", path);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // Flushed before the caller renames the file, so that a crash does not leave the final name
  // pointing at content that never reached the disk.
  if (::fsync(file) != 0) {
    return fileCallFailure(Code::writeFailed, errno, "write", path);
  }
  return {};
}

std::expected<std::string, QuorrelCLIEndpointError> readPrivateDescriptor(int folder, const std::string& path) {
  // O_NONBLOCK keeps the open from waiting for a writer if a FIFO lies at this name; the type
  // check below then refuses it.
  FileDescriptor file(::openat(folder, QuorrelCLIEndpoint::descriptorFileName.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file.isOpen()) {
    const int errorNumber = errno;
    if (errorNumber == ENOENT) {
      return endpointFailure(Code::descriptorMissing, "Quorrel has not published a command-line endpoint.");
    }
    if (errorNumber == ELOOP) {
      return endpointFailure(Code::descriptorUnsafe, "The endpoint descriptor " + path + " is a link.");
    }
    return fileCallFailure(Code::descriptorUnreadable, errorNumber, "open", path);
  }
  struct stat status {};
  // Examines the opened file rather than its name, so the file checked is the one that is read.
  if (::fstat(file.get(), &status) != 0) {
    return fileCallFailure(Code::descriptorUnreadable, errno, "read information about", path);
  }
  if (!S_ISREG(status.st_mode) || !ownedPrivately(status)) {
    return endpointFailure(Code::descriptorUnsafe, "The endpoint descriptor " + path + " is not a private file of this user.");
  }
  // One byte more than the limit is what reveals an oversized file: 65,536 bytes pass, while a
  // 65,537th byte fills the buffer and is refused below.
  std::string bytes(kLargestDescriptorBytes + 1, '\0');
  std::size_t filled = 0;
  while (filled < bytes.size()) {
    const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count < 0) {
      return fileCallFailure(Code::descriptorUnreadable, errno, "read", path);
    }
    if (count == 0) {
      break;
    }
    filled += static_cast<std::size_t>(count);
  }
  if (filled > kLargestDescriptorBytes) {
    return endpointFailure(Code::descriptorUnreadable, "The endpoint descriptor " + path + " is too large.");
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::expected<void, QuorrelCLIEndpointError> prepareDirectory(const std::string& directory) {
  // Creates only the last folder of the path, so its parent must exist. EEXIST is accepted
  // whatever lies there, because the open that follows checks type, owner and mode.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return fileCallFailure(Code::directoryUnsafe, errno, "create the endpoint folder", directory);
  }
  if (auto folder = openPrivateDirectory(directory); !folder) {
    return std::unexpected(folder.error());
  }
  return {};
}

std::expected<void, QuorrelCLIEndpointError> writeDescriptor(const std::string& directory,
                                                             const QuorrelCLIEndpointDescriptor& descriptor) {
  auto folder = openPrivateDirectory(directory);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const std::string path = QuorrelCLIEndpoint::descriptorPath(directory);
  // Done before the temporary is created, so a refusal leaves the folder unchanged.
  if (auto present = checkPresentDescriptor(folder->get(), path); !present) {
    return present;
  }
  // A random part in the name keeps two writers, or a leftover of an earlier run, from colliding
  // with the exclusive create below.
  const std::string temporaryName = "." + std::string(QuorrelCLIEndpoint::descriptorFileName) + "." + Uuid::random().text();
  FileDescriptor temporary(
      ::openat(folder->get(), temporaryName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!temporary.isOpen()) {
    return fileCallFailure(Code::writeFailed, errno, "create", directory + "/" + temporaryName);
  }
  auto written = writeAll(temporary.get(), jsonText(descriptor.toJson()), path);
  // The rename stays within one folder and replaces the old file in one step, so a reader finds
  // either the old descriptor or the new one, not half of one. It is skipped when writing failed.
  if (written && ::renameat(folder->get(), temporaryName.c_str(), folder->get(), QuorrelCLIEndpoint::descriptorFileName.data()) != 0) {
    written = fileCallFailure(Code::writeFailed, errno, "replace", path);
  }
  // Covers a failed write and a failed rename alike. The result of the removal is ignored so that
  // the first error is the one returned.
  if (!written) {
    ::unlinkat(folder->get(), temporaryName.c_str(), 0);
  }
  return written;
}

std::expected<QuorrelCLIEndpointDescriptor, QuorrelCLIEndpointError> readDescriptor(const std::string& directory) {
  auto folder = openPrivateDirectory(directory);
  if (!folder) {
    return std::unexpected(folder.error());
  }
  const std::string path = QuorrelCLIEndpoint::descriptorPath(directory);
  auto bytes = readPrivateDescriptor(folder->get(), path);
  if (!bytes) {
    return std::unexpected(bytes.error());
  }
  auto json = parseJson(*bytes);
  // Text that does not parse and JSON that does not decode end in the same error; the detailed
  // cause is not passed on.
  auto descriptor = json ? QuorrelCLIEndpointDescriptor::fromJson(*json) : std::unexpected(json.error());
  if (!descriptor) {
    return endpointFailure(Code::descriptorUnreadable, "The endpoint descriptor " + path + " is not readable.");
  }
  // The version must match exactly: with 2 as the current one, both 1 and 3 are refused.
  if (descriptor->version != QuorrelCLIEndpointDescriptor::currentVersion || descriptor->port == 0) {
    return endpointFailure(Code::unsupportedProtocol, "Quorrel CLI endpoint uses an unsupported protocol version.");
  }
  return *descriptor;
}

}  // namespace quorrel::QuorrelCLIEndpointFiles
