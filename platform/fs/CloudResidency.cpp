/*
 * Answers each call with the same fixed reason and never looks at the path.
 */
#include "platform/fs/CloudResidency.h"

namespace quorrel {

std::expected<CloudResidencyValues, CloudResidencyUnavailable> cloudResidencyValues(const std::string&) {
  return std::unexpected(CloudResidencyUnavailable{"Linux keeps no record of which files are cloud placeholders."});
}

}  // namespace quorrel
