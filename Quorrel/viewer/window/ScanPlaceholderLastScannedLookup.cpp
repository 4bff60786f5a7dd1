/*
 * Finds a date in two asynchronous steps: the reader resolves the root's identity, then its broker
 * runs the blocking newestBaselineDate() with that identity and the store. A failure in either
 * step ends as an empty date, not as an error. Each callback checks the stop token before it
 * replies.
 */
#include "Quorrel/viewer/window/ScanPlaceholderLastScannedLookup.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <memory>

#include "core/documents/baseline/BaselineCodec.h"

namespace quorrel {
namespace {

constexpr std::size_t kHeaderPeekBytes = 16;

// Reads at most `count` bytes, looping because read() may return fewer than asked. A file that
// ends early is no failure: with a count of 16, a 10-byte file gives 10 bytes. A read error
// discards what was already read.
std::optional<std::string> readBaselinePrefix(const std::string& path, std::size_t count) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) {
    return std::nullopt;
  }
  std::string bytes(count, '\0');
  std::size_t filled = 0;
  while (filled < count) {
    const ssize_t got = ::read(descriptor, bytes.data() + filled, count - filled);
    if (got < 0) {
      ::close(descriptor);
      return std::nullopt;
    }
    if (got == 0) {
      break;
    }
    filled += static_cast<std::size_t>(got);
  }
  ::close(descriptor);
  bytes.resize(filled);
  return bytes;
}

}  // namespace

std::optional<Timestamp> ScanPlaceholderLastScannedLookup::newestBaselineDate(
    const BaselineStore& store, const BaselineStore::RootIdentity& identity) {
  const auto files = store.baselineFileURLs(identity.locationKey());
  if (!files || files->empty()) {
    return std::nullopt;
  }
  // Only the last file is tried; when its header gives no date, older files are not consulted.
  const std::optional<std::string> header = readBaselinePrefix(files->back(), kHeaderPeekBytes);
  if (!header) {
    return std::nullopt;
  }
  const auto created = BaselineCodec::peekCreatedAt(*header);
  return created ? std::optional(*created) : std::nullopt;
}

void ScanPlaceholderLastScannedLookup::start(const std::string& rootPath, const ViewerFilesystemReader& reader,
                                             std::optional<BaselineStore> store, Executor& mainQueue,
                                             std::stop_token stop, Reply reply) {
  if (!store) {
    // Posted rather than called directly, so the caller does not get its reply from inside
    // start().
    mainQueue.post([stop, reply = std::move(reply)]() mutable {
      if (!stop.stop_requested()) {
        reply(std::nullopt);
      }
    });
    return;
  }
  // The callback holds its own copies of the broker handle and the store, but `mainQueue` by
  // reference, so the queue must outlive the lookup.
  reader.readRootIdentity(
      rootPath, stop, mainQueue,
      [broker = reader.rootIdentityBroker, store = std::move(*store), &mainQueue, stop,
       reply = std::move(reply)](ScanIOResult<std::optional<BaselineStore::RootIdentity>> identity) mutable {
        if (stop.stop_requested()) {
          return;
        }
        // Two separate cases: the read failed, or it succeeded and found no identity.
        if (!identity.hasValue() || !identity.value()) {
          reply(std::nullopt);
          return;
        }
        broker->performThen(
            stop,
            [store = std::move(store), found = std::move(*identity.value())](const ScanIOControl&) {
              return newestBaselineDate(store, found);
            },
            mainQueue,
            [stop, reply = std::move(reply)](ScanIOResult<std::optional<Timestamp>> date) mutable {
              if (!stop.stop_requested()) {
                reply(date.hasValue() ? date.value() : std::nullopt);
              }
            });
      });
}

}  // namespace quorrel
