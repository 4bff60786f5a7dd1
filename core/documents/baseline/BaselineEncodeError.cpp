/*
 * Words a refused encoding for display: the alternative held by the payload picks the sentence and
 * supplies its limit.
 */
#include "core/documents/baseline/BaselineEncodeError.h"

#include <fmt/format.h>

#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

// std::visit needs an overload for each alternative of Payload, so a new one without its text here
// does not compile.
struct EncodeErrorMessage {
  std::string operator()(const BaselineEncodeError::TreeTooDeep& e) const {
    return fmt::format("The scan is too deeply nested to keep as a starting scan: its folders nest deeper than {} "
                       "levels.",
                       e.limit);
  }
  std::string operator()(const BaselineEncodeError::TooManyChildren& e) const {
    // The name is raw bytes that need not be valid UTF-8, hence the conversion before it enters
    // the text.
    return fmt::format("The scan cannot be kept as a starting scan: the folder \"{}\" holds more than {} items.",
                       lossyUTF8(e.folderName), e.limit);
  }
};

}  // namespace

std::string BaselineEncodeError::message() const { return std::visit(EncodeErrorMessage{}, payload); }

}  // namespace quorrel
