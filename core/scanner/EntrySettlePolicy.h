#pragma once

#include <sys/stat.h>

#include <concepts>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/scanner/FilesystemEnumerationEntry.h"

namespace quorrel {

// The caller's settle decision for an entry, given its path (as the enumerator formed it) and its
// lstat record. The fast enumerator asks it on its worker, while the walk can still skip the
// entry; it must not block and must be safe to call from that thread.
//
// Either any callable, or the plain rule of a scan without exclusions or device hook, decided
// inline: walkers ask it for every entry, and a call through a std::function cost them more
// than the decision itself.
class EntrySettlePolicy {
 public:
  using Decide = std::function<EntrySettlement(std::string_view path, const struct stat& statBuffer)>;

  template <typename Callable>
    requires(!std::same_as<std::remove_cvref_t<Callable>, EntrySettlePolicy> &&
             std::is_constructible_v<Decide, Callable>)
  EntrySettlePolicy(Callable&& decide) : decide_(std::forward<Callable>(decide)) {}  // NOLINT: a callable is a policy

  // A directory is tracked with its identity and walked only on `rootDevice`; anything else is a
  // tracked leaf; nothing is excluded.
  static EntrySettlePolicy plain(std::uint64_t rootDevice) { return EntrySettlePolicy(rootDevice); }

  // Whether the decision reads the path: the plain rule does not, so a walk need not form it.
  bool readsPath() const { return static_cast<bool>(decide_); }

  EntrySettlement operator()(std::string_view path, const struct stat& statBuffer) const {
    if (decide_) {
      return decide_(path, statBuffer);
    }
    return S_ISDIR(statBuffer.st_mode)
               ? EntrySettlement::directory(static_cast<std::uint64_t>(statBuffer.st_dev) == rootDevice_, statBuffer)
               : EntrySettlement::leaf();
  }

 private:
  explicit EntrySettlePolicy(std::uint64_t rootDevice) : rootDevice_(rootDevice) {}

  Decide decide_;  // empty for the plain rule
  std::uint64_t rootDevice_ = 0;
};

}  // namespace quorrel
