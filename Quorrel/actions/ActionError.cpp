/*
 * Turns an error's code and payload into the sentence the user reads, and tells whether there is a
 * recovery place to reveal. Each case reads only the fields its factory fills. The two methods
 * belong together: the rollback sentences send the user to the file manager, and recoveryLocation
 * supplies the path to open there.
 */
#include "Quorrel/actions/ActionError.h"

#include "platform/fs/FilePath.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// Gives the whole path, for messages where the place matters; nameOf gives just the last
// component. Both go through displayedName, so raw path bytes are not put into a sentence
// directly.
std::string shown(std::string_view path) { return displayedName(path); }
std::string nameOf(std::string_view path) { return displayedName(lastPathComponent(path)); }

}  // namespace

std::string ActionError::errorDescription() const {
  // There is no default, so a compiler that checks enum switches can point out a new code that
  // lacks a sentence.
  switch (code) {
    case ActionErrorCode::targetMissing:
      return "File no longer exists: " + shown(path);
    case ActionErrorCode::targetChanged:
      return nameOf(path) + " changed after you confirmed it. Nothing was changed; review it again and retry.";
    case ActionErrorCode::destinationOccupied:
      return "A new item now occupies " + nameOf(path) + ". The trashed item was left untouched.";
    case ActionErrorCode::rollbackRecovered:
      return "The action failed. " + nameOf(path) + " was restored as " + nameOf(recoveryPath) +
             ". Choose Show in File Manager to locate it.";
    case ActionErrorCode::rollbackFailed:
      // The text does not name the recovery location; the user gets it through recoveryLocation.
      return "The action failed and the system prevented automatic restoration of " + nameOf(path) +
             ". Open its recovery location in File Manager to recover it.";
    case ActionErrorCode::rollbackLocationUnknown:
      return "The action reported an error after " + nameOf(path) +
             " left its recovery folder. Check Trash and the original folder in File Manager before trying again.";
    case ActionErrorCode::outputCollision:
      return "A file already exists at " + nameOf(path) + ".";
    case ActionErrorCode::insufficientSpace:
      // Decimal megabytes, with integer division dropping the rest: 1,999,999 bytes shows as 1 MB.
      return "Not enough space: need ~" + std::to_string(requiredBytes / 1'000'000) + " MB, have " +
             std::to_string(availableBytes / 1'000'000) + " MB free.";
    case ActionErrorCode::appleScriptFailed:
      return "Compress failed: " + message;
    case ActionErrorCode::compressProducedNoArchive:
      return "Compress finished but no archive was produced near " + nameOf(path) + ".";
    case ActionErrorCode::underlying:
      // An error made without the factory, for example through of(), may carry no cause, hence the
      // general sentence.
      return cause ? cause->message() : std::string("The action failed.");
    case ActionErrorCode::pathOutsideRoot:
      return "Refusing destructive action: " + shown(path) + " resolves outside the volume root " + shown(root) + ".";
    case ActionErrorCode::targetIsScanRoot:
      return "Refusing destructive action on the scan root itself. Choose an item inside the scan instead.";
    case ActionErrorCode::aiModelCompressionUnavailable:
      return "Compression is unavailable for recognized AI model storage.";
    case ActionErrorCode::cancelled:
      return "Cancelled.";
    case ActionErrorCode::safeModeEnabled:
      return "Read-Only Mode is on. This filesystem action is unavailable until you turn Read-Only Mode off in "
             "Settings > Safety.";
    case ActionErrorCode::safeRootRequired:
      return "This action is unavailable until Quorrel has a selected folder or volume.";
    case ActionErrorCode::operationAccessUnavailable:
      return "Quorrel can no longer access this authorized location. Re-authorize it and try again.";
    case ActionErrorCode::timedOut:
      return "The volume stopped responding, so Quorrel gave up waiting. Check the item once the volume responds "
             "again before trying again.";
    case ActionErrorCode::fileSystemBusy:
      return "Too many calls are waiting on volumes that do not respond. Try again later.";
  }
  // Reached only when code holds a value outside the enumerators.
  return {};
}

std::optional<std::string> ActionError::recoveryLocation() const {
  switch (code) {
    case ActionErrorCode::rollbackRecovered:
    case ActionErrorCode::rollbackFailed:
    case ActionErrorCode::rollbackLocationUnknown:
      // The result is present for these three codes even when recoveryPath is empty, so its
      // presence tells the case and not that there is a path. A new code that leaves an item
      // behind must be added to this list, or the default hides its location.
      return recoveryPath;
    default:
      return std::nullopt;
  }
}

}  // namespace quorrel
