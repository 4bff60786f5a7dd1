#pragma once

#include <functional>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/savedscans/BaselineStore.h"
#include "Quorrel/viewer/window/ViewerFilesystemReader.h"
#include "platform/dispatch/Executor.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// When a scan source was last scanned: the creation date in the header of the newest starting
// scan kept for its location. The root's identity and the file are both read through the
// reader's identity broker, so a hung mount or store gives no date rather than a stuck window.
struct ScanPlaceholderLastScannedLookup {
  using Reply = std::move_only_function<void(std::optional<Timestamp>)>;

  // Answers once on `mainQueue`; nothing at all once `stop` was requested before the answer.
  static void start(const std::string& rootPath, const ViewerFilesystemReader& reader, std::optional<BaselineStore> store,
                    Executor& mainQueue, std::stop_token stop, Reply reply);

  // Blocking: the header date of the last file (by name) of the identity's location; none when
  // there is no file, or the newest one is short, unreadable or not a starting scan.
  static std::optional<Timestamp> newestBaselineDate(const BaselineStore& store,
                                                     const BaselineStore::RootIdentity& identity);
};

}  // namespace quorrel
