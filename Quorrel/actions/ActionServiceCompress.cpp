// Compression: a Zip archive of the item beside it, after a check for room and a free name.
#include <string>

#include "Quorrel/actions/ActionService.h"
#include "Quorrel/actions/RecognizedModelStorage.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/FileStat.h"

namespace quorrel {
namespace compress_detail {
namespace {

// Inclusive: the plain name and the numbers 2 to 100 make 100 candidates.
constexpr int kLastArchiveNumber = 100;

// The name without its last extension; a leading dot does not start one.
std::string_view withoutExtension(std::string_view name) {
  // `a.tar.gz` gives `a.tar`, and `.bashrc` stays whole. The result is a view into the argument,
  // so it must be copied before that goes away.
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

// Anything at all, a dangling link included, takes the name.
bool isTaken(const std::string& path) { return statPath(path).has_value(); }

}  // namespace
}  // namespace compress_detail

using namespace compress_detail;

std::expected<std::string, ActionError> ActionService::compressedArchivePath(const std::string& target) {
  const std::string standardized = standardizePath(absolutePath(target));
  const std::string folder(deletingLastPathComponent(standardized));
  const std::string base(withoutExtension(lastPathComponent(standardized)));
  const std::string first = appendPathComponent(folder, base + ".zip");
  if (!isTaken(first)) {
    return first;
  }
  for (int number = 2; number <= kLastArchiveNumber; ++number) {
    const std::string candidate = appendPathComponent(folder, base + " " + std::to_string(number) + ".zip");
    if (!isTaken(candidate)) {
      return candidate;
    }
  }
  // Names the unnumbered archive, the first choice, not the last one tried.
  return std::unexpected(ActionError::outputCollision(first));
}

ActionService::Result ActionService::compress(const std::string& target, const ScanIOControl& control) const {
  if (isRecognizedModelStorage(target)) {
    return std::unexpected(ActionError::of(ActionErrorCode::aiModelCompressionUnavailable));
  }
  const auto archive = compressedArchivePath(target);
  if (!archive) {
    return std::unexpected(archive.error());
  }
  // The size before compression is the room asked for. An exact fit passes: with 500 bytes needed,
  // 500 available goes on and 499 is refused.
  const std::int64_t needed = providers_.sourceSize(target, proceedFor(control));
  const std::int64_t available = providers_.freeSpace(std::string(deletingLastPathComponent(*archive)));
  if (available < needed) {
    return std::unexpected(ActionError::insufficientSpace(needed, available));
  }
  // When the action is given up, the size walk stops with a partial total that may pass the space
  // check; this ask keeps an archive from being started on it. It also notices Read-Only Mode
  // switched on during the walk.
  if (auto refusal = refusalToChange(control)) {
    return std::unexpected(std::move(*refusal));
  }
  if (auto made = providers_.archive(target, *archive, proceedFor(control)); !made) {
    return std::unexpected(made.error());
  }
  // Success from the provider is not enough: the outcome names this path, so something must exist
  // there.
  if (!isTaken(*archive)) {
    return std::unexpected(ActionError::compressProducedNoArchive(*archive));
  }
  return ActionOutcome{ActionOutcome::Compressed{target, *archive}};
}

}  // namespace quorrel
