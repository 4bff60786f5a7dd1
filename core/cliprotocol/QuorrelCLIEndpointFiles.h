#pragma once

#include <array>
#include <expected>
#include <string>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIEndpointDescriptor.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// Why the endpoint folder or descriptor cannot be used.
struct QuorrelCLIEndpointError {
  enum class Code {
    directoryUnsafe,      // not a real folder of ours, or others may enter it
    descriptorMissing,    // no app has published an endpoint
    descriptorUnsafe,     // a link, a folder or a file others may read in place of the descriptor
    descriptorUnreadable, // not a descriptor, or could not be read
    unsupportedProtocol,  // a version other than ours, or port 0
    writeFailed,
  };

  Code code = Code::descriptorUnreadable;
  std::string message;

  friend bool operator==(const QuorrelCLIEndpointError&, const QuorrelCLIEndpointError&) = default;
};

template <>
struct RawValueNames<QuorrelCLIEndpointError::Code> {
  static constexpr std::array<std::string_view, 6> names{
      "endpoint_directory_unsafe",     "endpoint_descriptor_missing",  "endpoint_descriptor_unsafe",
      "endpoint_descriptor_unreadable", "endpoint_unsupported_protocol", "endpoint_write_failed",
  };
};

// Publishing and reading "cli-v1.json". The descriptor holds the per-launch secret, so the folder
// must be a real folder (no link followed) owned by this user with no access for others, and the
// file is born 0600 and checked the same way when read. Local calls on a private folder; callers
// that must not block run them on their blocking-work executor.
namespace QuorrelCLIEndpointFiles {

// Creates the folder (0700) if it is missing, then checks it.
std::expected<void, QuorrelCLIEndpointError> prepareDirectory(const std::string& directory);

// Replaces the descriptor in `directory` through an exclusive 0600 temporary and a rename;
// nothing is written when the folder or the present file fails the checks.
std::expected<void, QuorrelCLIEndpointError> writeDescriptor(const std::string& directory,
                                                             const QuorrelCLIEndpointDescriptor& descriptor);

// The descriptor in `directory`, only if the folder and file pass the checks, it decodes, its
// version is ours and its port is not 0.
std::expected<QuorrelCLIEndpointDescriptor, QuorrelCLIEndpointError> readDescriptor(const std::string& directory);

}  // namespace QuorrelCLIEndpointFiles
}  // namespace quorrel
