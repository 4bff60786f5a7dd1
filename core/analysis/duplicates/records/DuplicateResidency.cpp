/*
 * Decides whether a file's content is held locally. The rule itself knows nothing of the platform:
 * it puts its questions to a source object, and the system source is one stateless implementation
 * shared by its callers.
 */
#include "core/analysis/duplicates/records/DuplicateResidency.h"

namespace quorrel {
namespace {

class SystemResidencySource final : public DuplicateResidencySource {
 public:
  bool isDataless(const std::string&, const struct stat&) const override { return false; }
  std::expected<CloudResidencyValues, CloudResidencyUnavailable> values(const std::string& path) const override {
    return cloudResidencyValues(path);
  }
};

}  // namespace

const DuplicateResidencySource& systemDuplicateResidencySource() {
  // Built on the first call, which the language makes thread-safe, so the returned reference can
  // be kept without owning it.
  static const SystemResidencySource source;
  return source;
}

DuplicateFileResidency duplicateFileResidency(const std::string& path, const struct stat& status,
                                              const DuplicateResidencySource& source) {
  if (source.isDataless(path, status)) {
    return DuplicateFileResidency::offline;
  }
  const auto values = source.values(path);
  if (!values) {
    // The match needs both outer slashes: a file below ".../Library/CloudStorage/" is unknown,
    // while a path that ends in "CloudStorage" is resident.
    return path.find("/Library/CloudStorage/") != std::string::npos ? DuplicateFileResidency::unknown
                                                                    : DuplicateFileResidency::resident;
  }
  // An absent flag counts as false, so an item not positively marked as a cloud item falls through
  // to resident.
  if (values->isUbiquitous.value_or(false)) {
    if (!values->downloadingStatus) {
      return DuplicateFileResidency::unknown;
    }
    return *values->downloadingStatus == CloudDownloadingStatus::current ? DuplicateFileResidency::resident
                                                                         : DuplicateFileResidency::offline;
  }
  return DuplicateFileResidency::resident;
}

}  // namespace quorrel
