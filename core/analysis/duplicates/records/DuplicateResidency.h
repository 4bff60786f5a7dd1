#pragma once

#include <sys/stat.h>

#include <expected>
#include <string>

#include "core/analysis/duplicates/records/DuplicateFileResidency.h"
#include "platform/fs/CloudResidency.h"

namespace quorrel {

// Where the residency rule learns whether a file is a cloud placeholder. The system source asks
// the platform; a test hands in its own answers to walk the rule's table.
class DuplicateResidencySource {
 public:
  virtual ~DuplicateResidencySource() = default;
  // True when the file's flags mark its content as not stored here.
  virtual bool isDataless(const std::string& path, const struct stat& status) const = 0;
  virtual std::expected<CloudResidencyValues, CloudResidencyUnavailable> values(const std::string& path) const = 0;
};

// The platform's answers. No Linux file system has a dataless flag, and the residency values are
// always unavailable (platform/fs/CloudResidency.h), so every file outside a folder whose path
// contains "/Library/CloudStorage/" is resident.
const DuplicateResidencySource& systemDuplicateResidencySource();

// The residency rule, in order: a dataless file is offline; when the values cannot be read, the
// file is unknown inside a path containing "/Library/CloudStorage/" and resident elsewhere; an
// item that belongs to a cloud provider is resident when its status is current, offline for any
// other status and unknown without one; anything else is resident.
DuplicateFileResidency duplicateFileResidency(const std::string& path, const struct stat& status,
                                              const DuplicateResidencySource& source);

}  // namespace quorrel
