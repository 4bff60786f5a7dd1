/*
 * Turns an inspector state and the current time into finished texts and flags, keeping no state of
 * its own. Purge availability and the running operation are worked out first, because each row's
 * delete button depends on both. Records are then split into restore points and others, and the
 * number of restore point rows decides the purge controls and the wording of the confirmation.
 */
#include "Quorrel/storage/LocalSnapshotInspectorPresentation.h"

#include <array>
#include <ctime>

#include <fmt/format.h>

namespace quorrel {
namespace {

using Presentation = LocalSnapshotInspectorPresentation;

// Stands for a missing creation date and for the size in every row.
constexpr std::string_view kNotReported = "Not reported by the system";

// There is no default case, so a compiler can warn when a new enumerator is left out. Unknown
// owners share the final return with values outside the enumeration.
std::string_view snapshotClassificationLabel(SnapshotClassification classification) {
  switch (classification) {
    case SnapshotClassification::timeMachineLocal:
      return "Local restore point";
    case SnapshotClassification::timeMachineDestinationBackup:
      return "Backup-destination snapshot";
    case SnapshotClassification::macOSSystemOrUpdate:
      return "System or update snapshot";
    case SnapshotClassification::thirdPartyOrUnknown:
      break;
  }
  return "Other or unknown local snapshot";
}

// Gives the row's status line, which also ends its accessible label. A value outside the
// enumeration gives empty text.
std::string_view snapshotStatusText(SnapshotDeletionEligibility eligibility) {
  using enum SnapshotDeletionEligibility;
  switch (eligibility) {
    case eligible:
      return "Eligible for purge after confirmation";
    case readOnlyMode:
      return "Read-only evidence — no action available";
    case backupInProgress:
      return "Protected while a backup is running";
    case destinationBackup:
      return "Protected destination backup — no action available";
    case systemManaged:
      return "Protected system-managed snapshot — no action available";
    case unknownOwner:
      return "Unknown ownership — no action available";
    case unsupportedOS:
      return "Unsupported operating system version — no action available";
    case insufficientPrivileges:
      return "Read-only inspector — no action available";
    case appStoreEdition:
      return "Read-only in the App Store edition";
    case unknownVolumeIdentity:
      return "Unverified volume identity — no action available";
  }
  return {};
}

// "Mar 5, 2024 at 10:00 AM" in local time; English month names whatever the process locale.
std::string snapshotDateText(const std::optional<Timestamp>& createdAt) {
  if (!createdAt) {
    return std::string(kNotReported);
  }
  static constexpr std::array<std::string_view, 12> months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                           "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // to_time_t accepts only time points in the system clock's own duration, so the timestamp is
  // cast to that first.
  const std::time_t seconds = std::chrono::system_clock::to_time_t(
      std::chrono::time_point_cast<std::chrono::system_clock::duration>(*createdAt));
  std::tm local{};
  localtime_r(&seconds, &local);
  // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 shows as 1. AM or PM is taken from
  // the unconverted hour, so 0 reads 12 AM and 12 reads 12 PM.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  // tm_mon counts from 0 and indexes the month table directly; tm_year counts from 1900, so 124
  // gives 2024. Only the minutes are padded: 9:05, not 09:05.
  return fmt::format("{} {}, {} at {}:{:02} {}", months[static_cast<std::size_t>(local.tm_mon)], local.tm_mday,
                     local.tm_year + 1900, hour, local.tm_min, local.tm_hour < 12 ? "AM" : "PM");
}

// Only exactly 1 is singular, so 0 gives "0 minutes".
std::string countedUnit(std::int64_t count, std::string_view unit) {
  return fmt::format("{} {}{}", count, unit, count == 1 ? "" : "s");
}

// Eight characters are for reading only: two identifiers with the same beginning look alike here,
// so rows must be matched by their full id.
std::string snapshotShortIdentifier(const Uuid& id) { return "Snapshot " + id.text().substr(0, 8); }

// Builds one row. The accessible texts and the confirmation title are assembled from fields set
// earlier in the function, so those assignments have to stay ahead of them.
Presentation::Row snapshotRow(const LocalSnapshotRecord& record, const LocalSnapshotInspectorState& state,
                              bool purgeAvailable, bool mutating, Timestamp now) {
  Presentation::Row row;
  row.id = record.id;
  row.shortIdentifier = snapshotShortIdentifier(record.id);
  row.badge = record.classification == SnapshotClassification::timeMachineLocal ? "Local Restore Point" : "Protected";
  // Both the record and the inventory as a whole must allow deletion. One unverified restore point
  // therefore removes the button from every row, eligible ones included.
  row.showsDeleteButton = record.deletionEligibility == SnapshotDeletionEligibility::eligible && purgeAvailable;
  // Any running delete or purge disables all the buttons, that of the row being deleted included;
  // that row shows progress as well.
  row.deleteEnabled = row.showsDeleteButton && !mutating;
  // An empty deletingSnapshotID equals no id, so no row shows progress during a purge of
  // everything.
  row.showsDeleteProgress = row.showsDeleteButton && state.deletingSnapshotID == record.id;
  row.date = snapshotDateText(record.createdAt);
  row.age = localSnapshotAgeText(record.createdAt, now);
  row.classification = snapshotClassificationLabel(record.classification);
  row.size = kNotReported;
  row.status = snapshotStatusText(record.deletionEligibility);
  row.accessibleLabel = fmt::format("{}. {}. {}.", row.shortIdentifier, row.classification, row.status);
  row.accessibleValue = fmt::format("Date {}. Age {}. Size {}.", row.date, row.age, row.size);
  row.deleteConfirmationTitle = "Delete " + row.shortIdentifier + "?";
  return row;
}

// Gives a banner while a purge runs or once it has left a receipt or an error; any other state has
// none.
std::optional<Presentation::Banner> purgeBanner(const LocalSnapshotPurgeState& state) {
  using Tone = Presentation::BannerTone;
  if (state.isRunning()) {
    return Presentation::Banner{
        Tone::running, "Purging local restore points. Quorrel will verify the result before reporting success."};
  }
  if (const auto* receipt = std::get_if<LocalSnapshotPurgeReceipt>(&state.value)) {
    return Presentation::Banner{Tone::succeeded, receipt->message()};
  }
  if (const auto* error = std::get_if<LocalSnapshotPurgeError>(&state.value)) {
    return Presentation::Banner{Tone::failed, error->message()};
  }
  return std::nullopt;
}

}  // namespace

std::string localSnapshotAgeText(const std::optional<Timestamp>& createdAt, Timestamp now) {
  if (!createdAt) {
    return "Age not reported by the system";
  }
  // Clamping to 0 keeps a creation time ahead of the clock from producing negative counts.
  const std::int64_t seconds =
      std::max<std::int64_t>(0, std::chrono::duration_cast<std::chrono::seconds>(now - *createdAt).count());
  // The two units are always neighbours and the rest is cut off, not rounded. 5400 seconds give 1
  // hour and 30 minutes; 86399 give 23 hours and 59 minutes; 90000 give 1 day and 1 hour.
  const bool inDays = seconds >= 86400;
  const std::int64_t major = inDays ? seconds / 86400 : seconds / 3600;
  const std::int64_t minor = inDays ? seconds % 86400 / 3600 : seconds % 3600 / 60;
  const std::string_view majorUnit = inDays ? "day" : "hour";
  const std::string_view minorUnit = inDays ? "hour" : "minute";
  std::string text;
  // A zero part is left out, so 86400 seconds read "1 day old". Below one hour only the minutes
  // are written, even when they are 0: 45 seconds read "0 minutes old".
  if (major > 0 && minor > 0) {
    text = countedUnit(major, majorUnit) + ", " + countedUnit(minor, minorUnit);
  } else if (major > 0) {
    text = countedUnit(major, majorUnit);
  } else {
    text = countedUnit(minor, minorUnit);
  }
  return text + " old";
}

// The count only chooses between singular and plural wording and is not printed; 0 takes the
// plural.
std::string localSnapshotDataLossWarning(int count) {
  const bool one = count == 1;
  return fmt::format(
      "This permanently removes {}. Versions available only in {} may be lost and will no longer be locally "
      "recoverable. Current files, and backups already completed on a backup destination, are not deleted, but a "
      "version that was never copied there may be lost for good. Only continue when the storage you expect to gain "
      "outweighs that risk. The space released may be smaller than expected, because snapshots share disk blocks.",
      one ? "this local restore point" : "these local restore points", one ? "it" : "them");
}

Presentation Presentation::of(const LocalSnapshotInspectorState& state, Timestamp now) {
  Presentation presentation;
  presentation.availability = localSnapshotPurgeAvailability(
      state.inventory, state.readOnlyMode, state.purgeCapabilityAvailable, state.operatingSystemTested);
  const bool available = presentation.availability == LocalSnapshotPurgeAvailability::available;
  // Deleting one restore point and purging all of them both block further changes. They are told
  // apart by deletingSnapshotID: when it is set, its row shows the progress and the purge button
  // keeps its usual title.
  const bool mutating = state.purgeState.isRunning() || state.deletingSnapshotID.has_value();
  const bool purgingAll = state.purgeState.isRunning() && !state.deletingSnapshotID;

  for (const LocalSnapshotRecord& record : state.inventory.records) {
    // The split goes by classification, not eligibility, so a Time Machine snapshot that may not
    // be deleted still counts as a restore point.
    auto& rows = record.classification == SnapshotClassification::timeMachineLocal ? presentation.restorePointRows
                                                                                   : presentation.otherRows;
    rows.push_back(snapshotRow(record, state, available, mutating, now));
  }
  const int restorePoints = static_cast<int>(presentation.restorePointRows.size());

  presentation.showsPurgeControls = restorePoints > 0;
  presentation.showsPurgeProgress = presentation.showsPurgeControls && purgingAll;
  presentation.purgeButtonTitle = purgingAll ? "Deleting…" : "Delete All…";
  // The controls appear whenever there are restore points, even if purging is unavailable; the
  // button is then disabled and its help gives the reason.
  presentation.purgeButtonEnabled = available && !mutating;
  presentation.purgeButtonHelp = localSnapshotPurgeAvailabilityMessage(presentation.availability);
  // The note appears for every scope but a whole volume, the default unknown scope included.
  if (state.scanScope != StorageAccountingScanScope::wholeVolume) {
    presentation.scopeNote =
        "Volume-level history — not part of this folder's scanned size. The system does not attribute snapshot "
        "evidence to the selected subtree.";
  }
  presentation.banner = purgeBanner(state.purgeState);
  presentation.restorePointsEmptyText = "No positively identified local restore points were reported.";
  presentation.otherEmptyText = "No protected or unknown local snapshots were reported.";
  presentation.problem = state.inventory.problem;
  // One restore point gives "Purge 1 Restore Point"; 0 and 3 both take the "s".
  const std::string_view plural = restorePoints == 1 ? "" : "s";
  presentation.purgeConfirmationTitle = fmt::format("Purge {} local restore point{}?", restorePoints, plural);
  presentation.purgeConfirmationButton = fmt::format("Purge {} Restore Point{}", restorePoints, plural);
  presentation.purgeConfirmationMessage = localSnapshotDataLossWarning(restorePoints);
  return presentation;
}

}  // namespace quorrel
