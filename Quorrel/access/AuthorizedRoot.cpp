/*
 * Builds the values that stand for granted folders, standardising the path on construction so that
 * comparisons do not depend on how it was written.
 */
#include "Quorrel/access/AuthorizedRoot.h"

#include <utility>

#include "platform/fs/FilePath.h"

namespace quorrel {

// JSON that does not decode as a string returns the reader's error unchanged.
JsonResult<AuthorizedRoot::ID> AuthorizedRoot::ID::fromJson(const nlohmann::json& json) {
  auto text = decodeJsonString(json);
  if (!text) {
    return std::unexpected(text.error());
  }
  return ID{std::move(*text)};
}

AuthorizedRoot::AuthorizedRoot(ID grantID, std::string grantedURL, std::string shownName,
                               std::optional<std::string> itemIdentity)
    : id(std::move(grantID)),
      url(standardizePath(grantedURL)),
      displayName(std::move(shownName)),
      resourceIdentity(std::move(itemIdentity)) {}

}  // namespace quorrel
