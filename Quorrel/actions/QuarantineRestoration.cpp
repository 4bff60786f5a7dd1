/*
 * Maps a rollback's outcome to the error to report: three outcomes replace the original cause with
 * a rollback error that carries both the item's old path and the path held in the outcome.
 */
#include "Quorrel/actions/QuarantineRestoration.h"

namespace quorrel {

ActionError QuarantineRestoration::rollbackError(const std::string& originalPath, ActionError cause) const {
  if (const auto* recovered = std::get_if<Recovered>(&value)) {
    return ActionError::rollbackRecovered(originalPath, recovered->path);
  }
  if (const auto* failed = std::get_if<Failed>(&value)) {
    return ActionError::rollbackFailed(originalPath, failed->path);
  }
  if (const auto* unknown = std::get_if<LocationUnknown>(&value)) {
    return ActionError::rollbackLocationUnknown(originalPath, unknown->path);
  }
  // The item is back in its place, so the first failure is all there is to report.
  return cause;
}

}  // namespace quorrel
