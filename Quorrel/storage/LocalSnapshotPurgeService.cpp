#include "Quorrel/storage/LocalSnapshotPurgeService.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "Quorrel/diagnostics/OperatingSystemCompatibilityReport.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/storage/LocalSnapshotFingerprint.h"
#include "Quorrel/storage/LocalSnapshotInventoryReader.h"
#include "core/coverage/snapshots/LocalSnapshotClassifier.h"
#include "core/coverage/snapshots/LocalSnapshotNameParser.h"
#include "platform/bundle/BundleInfo.h"
#include "platform/format/LossyUTF8.h"

namespace quorrel {
namespace {

using PurgeCode = LocalSnapshotPurgeErrorCode;

constexpr std::chrono::milliseconds kBackupStatusTimeout{5000};
constexpr std::chrono::milliseconds kDeleteTimeout{120000};

std::unexpected<LocalSnapshotPurgeError> purgeFailure(PurgeCode code, int count = 0) {
  return std::unexpected(LocalSnapshotPurgeError::counted(code, count));
}

// Every Unicode line break (CR LF, LF, CR, VT, FF, NEL, LS, PS) as one LF.
std::string statusLinesWithPlainBreaks(std::string_view text) {
  std::string plain;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\r\n")) {
      ++at;
    } else if (rest.starts_with("\u2028") || rest.starts_with("\u2029")) {
      at += 2;
    } else if (rest.starts_with("\u0085")) {
      ++at;
    } else if (rest[0] != '\r' && rest[0] != '\v' && rest[0] != '\f') {
      plain.push_back(rest[0]);
      continue;
    }
    plain.push_back('\n');
  }
  return plain;
}

std::string_view trimmedStatusText(std::string_view text) {
  constexpr std::string_view blanks = " \t\n\r\v\f";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string_view::npos) {
    return {};
  }
  return text.substr(first, text.find_last_not_of(blanks) - first + 1);
}

std::string withoutStatusNoise(std::string_view line) {
  std::string kept(line);
  for (const std::string_view noise : {"Running", "=", ";"}) {
    for (auto found = kept.find(noise); found != std::string::npos; found = kept.find(noise, found)) {
      kept.erase(found, noise.size());
    }
  }
  return kept;
}

std::vector<Uuid> timeMachineSnapshotIDs(const LocalSnapshotInventory& inventory) {
  std::vector<Uuid> ids;
  for (const LocalSnapshotRecord& record : timeMachineLocalSnapshots(inventory.records)) {
    ids.push_back(record.id);
  }
  return ids;
}

}  // namespace

LocalSnapshotBackupActivity localSnapshotBackupActivity(std::string_view statusOutput) {
  if (!isValidUTF8(statusOutput)) {
    return LocalSnapshotBackupActivity::unknown;
  }
  const std::string plain = statusLinesWithPlainBreaks(statusOutput);
  std::string_view rest = plain;
  while (!rest.empty()) {
    const auto end = rest.find('\n');
    const std::string_view line = trimmedStatusText(rest.substr(0, end));
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    if (!line.starts_with("Running")) {
      continue;
    }
    const std::string value = withoutStatusNoise(line);
    const std::string_view trimmed = trimmedStatusText(value);
    return trimmed == "0"   ? LocalSnapshotBackupActivity::idle
           : trimmed == "1" ? LocalSnapshotBackupActivity::running
                            : LocalSnapshotBackupActivity::unknown;
  }
  return LocalSnapshotBackupActivity::unknown;
}

struct LocalSnapshotPurgeService::Verified {
  std::vector<LocalSnapshotFingerprint> fingerprints;
  LocalSnapshotPurgeTarget target;
};

LocalSnapshotPurgeService::LocalSnapshotPurgeService(std::shared_ptr<const LocalSnapshotCommandRunning> runner,
                                                     Providers providers, LocalSnapshotToolPaths tools)
    : runner_(std::move(runner)), providers_(std::move(providers)), tools_(std::move(tools)) {}

LocalSnapshotPurgeService LocalSnapshotPurgeService::standard(bool purgeCapabilityAvailable) {
  auto runner = std::make_shared<const ProcessLocalSnapshotCommandRunner>();
  auto reader = std::make_shared<const LocalSnapshotInventoryReader>(runner);
  return LocalSnapshotPurgeService(
      runner,
      Providers{
          .inventoryReader =
              [reader](const std::string& rootPath) {
                return reader->read(rootPath, SnapshotDiscoveryPolicy::readOnly());
              },
          .readOnlyMode = [] { return isReadOnlyModeEnabled(); },
          .purgeCapabilityAvailable = [purgeCapabilityAvailable] { return purgeCapabilityAvailable; },
          .operatingSystemTested =
              [] { return OperatingSystemCompatibilityReport::load(BundleInfo::main()).isCurrentSystemTested(); },
      });
}

std::expected<void, LocalSnapshotPurgeError> LocalSnapshotPurgeService::checkAvailability(
    const LocalSnapshotInventory& inventory) const {
  const bool readOnly = providers_.readOnlyMode();
  const bool capable = providers_.purgeCapabilityAvailable();
  const bool tested = providers_.operatingSystemTested();
  const auto availability = localSnapshotPurgeAvailability(inventory, readOnly, capable, tested);
  if (availability != LocalSnapshotPurgeAvailability::available) {
    return std::unexpected(LocalSnapshotPurgeError::unavailable(availability));
  }
  return {};
}

std::expected<void, LocalSnapshotPurgeError> LocalSnapshotPurgeService::checkBackupIdle() const {
  const auto status = runner_->run(tools_.timeMachineTool, {"status"}, kBackupStatusTimeout);
  if (!status || status->terminationStatus != 0) {
    return purgeFailure(PurgeCode::backupStatusUnavailable);
  }
  switch (localSnapshotBackupActivity(status->output)) {
    case LocalSnapshotBackupActivity::idle:
      return {};
    case LocalSnapshotBackupActivity::running:
      return purgeFailure(PurgeCode::backupInProgress);
    case LocalSnapshotBackupActivity::unknown:
      break;
  }
  return purgeFailure(PurgeCode::backupStatusUnavailable);
}

std::expected<LocalSnapshotPurgeService::Verified, LocalSnapshotPurgeError>
LocalSnapshotPurgeService::verifyBeforeMutation(const std::string& rootPath,
                                                const LocalSnapshotInventory& confirmed) const {
  const auto confirmedPrints = verifiedLocalSnapshotFingerprints(confirmed);
  const auto confirmedTarget = confirmedPrints ? singleLocalSnapshotPurgeTarget(*confirmedPrints) : std::nullopt;
  if (!confirmedTarget) {
    return purgeFailure(PurgeCode::invalidVerifiedInventory);
  }
  if (auto idle = checkBackupIdle(); !idle) {
    return std::unexpected(idle.error());
  }
  const LocalSnapshotInventory fresh = providers_.inventoryReader(rootPath);
  const auto freshPrints = fresh.problem ? std::nullopt : verifiedLocalSnapshotFingerprints(fresh);
  if (!freshPrints) {
    return purgeFailure(PurgeCode::invalidVerifiedInventory);
  }
  if (!sameLocalSnapshotFingerprints(*freshPrints, *confirmedPrints) ||
      singleLocalSnapshotPurgeTarget(*freshPrints) != confirmedTarget) {
    return purgeFailure(PurgeCode::inventoryChanged);
  }
  if (auto idle = checkBackupIdle(); !idle) {
    return std::unexpected(idle.error());
  }
  if (auto available = checkAvailability(fresh); !available) {
    return std::unexpected(available.error());
  }
  return Verified{*confirmedPrints, *confirmedTarget};
}

bool LocalSnapshotPurgeService::runDelete(const std::string& argument) const {
  const auto deleted = runner_->run(tools_.timeMachineTool, {"deletelocalsnapshots", argument}, kDeleteTimeout);
  return deleted && deleted->terminationStatus == 0;
}

LocalSnapshotPurgeService::Result LocalSnapshotPurgeService::purgeAll(const std::string& rootPath,
                                                                      const LocalSnapshotInventory& confirmed) const {
  if (auto available = checkAvailability(confirmed); !available) {
    return std::unexpected(available.error());
  }
  const auto verified = verifyBeforeMutation(rootPath, confirmed);
  if (!verified) {
    return std::unexpected(verified.error());
  }
  const int verifiedCount = static_cast<int>(verified->fingerprints.size());
  if (!runDelete(verified->target.mountPoint)) {
    return purgeFailure(PurgeCode::commandFailed);
  }
  const LocalSnapshotInventory after = providers_.inventoryReader(rootPath);
  if (after.problem) {
    return purgeFailure(PurgeCode::verificationFailed, verifiedCount);
  }
  if (const auto remaining = timeMachineLocalSnapshots(after.records).size(); remaining > 0) {
    return purgeFailure(PurgeCode::verificationFailed, static_cast<int>(remaining));
  }
  return LocalSnapshotPurgeReceipt{verifiedCount};
}

LocalSnapshotPurgeService::Result LocalSnapshotPurgeService::deleteSnapshot(
    const Uuid& id, const std::string& rootPath, const LocalSnapshotInventory& confirmed) const {
  if (auto available = checkAvailability(confirmed); !available) {
    return std::unexpected(available.error());
  }
  const std::vector<LocalSnapshotRecord> owned = timeMachineLocalSnapshots(confirmed.records);
  const auto record = std::ranges::find(owned, id, &LocalSnapshotRecord::id);
  const auto dateStamp = record == owned.end() ? std::nullopt : LocalSnapshotNameParser::parse(record->name);
  if (!dateStamp || record->deletionEligibility != SnapshotDeletionEligibility::eligible) {
    return purgeFailure(PurgeCode::snapshotNotEligible);
  }
  const auto verified = verifyBeforeMutation(rootPath, confirmed);
  if (!verified) {
    return std::unexpected(verified.error());
  }
  if (!runDelete(*dateStamp)) {
    return purgeFailure(PurgeCode::commandFailed);
  }
  const LocalSnapshotInventory after = providers_.inventoryReader(rootPath);
  if (after.problem) {
    return purgeFailure(PurgeCode::verificationFailed, static_cast<int>(verified->fingerprints.size()));
  }
  const std::vector<Uuid> remaining = timeMachineSnapshotIDs(after);
  if (std::ranges::find(remaining, id) != remaining.end()) {
    return purgeFailure(PurgeCode::verificationFailed, static_cast<int>(remaining.size()));
  }
  const auto vanished = std::ranges::count_if(verified->fingerprints, [&](const LocalSnapshotFingerprint& print) {
    return print.id != id && std::ranges::find(remaining, print.id) == remaining.end();
  });
  if (vanished > 0) {
    return purgeFailure(PurgeCode::collateralRemoval, static_cast<int>(vanished));
  }
  return LocalSnapshotPurgeReceipt{1};
}

}  // namespace quorrel
