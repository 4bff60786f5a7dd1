/*
 * Puts the raw name of the refused operation, such as quick_look, into the message.
 */
#include "core/documents/savedscan/SavedScanImportError.h"

#include <fmt/format.h>

namespace quorrel {

std::string SavedScanImportError::message() const {
  return fmt::format("A saved scan is read-only: \"{}\" is not available for it.", rawValue(operation));
}

}  // namespace quorrel
