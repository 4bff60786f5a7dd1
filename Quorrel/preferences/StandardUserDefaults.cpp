/*
 * Opens the app's settings store once and hands the same shared instance to every caller.
 */
#include "Quorrel/preferences/StandardUserDefaults.h"

#include "Quorrel/preferences/AppIdentity.h"
#include "platform/log/Logger.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {

std::shared_ptr<UserDefaults> standardUserDefaults() {
  // Concurrent first calls still run this lambda only once, so the missing-folder error is logged
  // at most once.
  static const std::shared_ptr<UserDefaults> standard = [] {
    UserDefaultsStorage storage;
    storage.directory = productDirectory(ProductDirectory::config);
    // Not fatal: the store is opened anyway, with no directory set.
    if (!storage.directory) {
      Logger(std::string(kBundleIdentifier), "UserDefaults")
          .error("no home folder is known: settings are kept in memory for this session");
    }
    return UserDefaults::open(kBundleIdentifier, std::move(storage));
  }();
  return standard;
}

}  // namespace quorrel
