#include "Quorrel/crashloop/ScanCrashLoopPersistedState.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "Quorrel/crashloop/ScanCrashLoopDate.h"
#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

bool isCleanObservedPath(const std::optional<std::string>& path, const std::string& rootPath) {
  return !path || sanitizedObservedPath(path, rootPath) == path;
}

bool isCleanErrorMessage(const std::optional<std::string>& message) {
  return !message || sanitizedErrorMessage(message) == message;
}

bool isValidAttempt(const ScanCrashLoopPersistedAttempt& attempt) {
  return attempt.target.isValid() && isCleanObservedPath(attempt.lastObservedPath, attempt.target.rootPath) &&
         isCleanErrorMessage(attempt.lastObservedErrorMessage);
}

bool isValidIncident(const ScanCrashLoopIncident& incident) {
  return incident.target.isValid() && isCleanObservedPath(incident.lastObservedPath, incident.target.rootPath) &&
         isCleanErrorMessage(incident.lastObservedErrorMessage);
}

bool hasOneIncidentPerSessionAndLocation(const std::vector<ScanCrashLoopIncident>& incidents) {
  std::set<std::pair<std::string, std::string>> seen;
  return std::ranges::all_of(incidents, [&](const ScanCrashLoopIncident& incident) {
    return seen.emplace(incident.sessionID.text(), incident.target.stableKey).second;
  });
}

}  // namespace

nlohmann::json ScanCrashLoopPersistedAttempt::toJson() const {
  nlohmann::json json = {{"id", id.text()},
                         {"kind", rawValue(kind)},
                         {"lastObservedAt", scanCrashLoopDateJson(lastObservedAt)},
                         {"phase", rawValue(phase)},
                         {"startedAt", scanCrashLoopDateJson(startedAt)},
                         {"target", target.toJson()}};
  if (lastObservedErrorMessage) {
    json["lastObservedErrorMessage"] = *lastObservedErrorMessage;
  }
  if (lastObservedPath) {
    writeFileName(json, "lastObservedPath", *lastObservedPath);
  }
  return json;
}

JsonResult<ScanCrashLoopPersistedAttempt> ScanCrashLoopPersistedAttempt::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedAttempt attempt;
  attempt.id = fields.required<Uuid>("id");
  attempt.kind = fields.required<ScanCrashLoopScanKind>("kind");
  attempt.lastObservedAt = fields.requiredWith("lastObservedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  attempt.lastObservedErrorMessage = fields.optional<std::string>("lastObservedErrorMessage");
  attempt.lastObservedPath = fields.optionalFileName("lastObservedPath");
  attempt.phase = fields.required<ScanCrashLoopScanPhase>("phase");
  attempt.startedAt = fields.requiredWith("startedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  attempt.target = fields.required<ScanCrashLoopTarget>("target");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return attempt;
}

nlohmann::json ScanCrashLoopPersistedSession::toJson() const {
  nlohmann::json attempts = nlohmann::json::array();
  for (const ScanCrashLoopPersistedAttempt& attempt : activeAttempts) {
    attempts.push_back(attempt.toJson());
  }
  nlohmann::json json = {{"activeAttempts", std::move(attempts)},
                         {"id", id.text()},
                         {"lastUpdatedAt", scanCrashLoopDateJson(lastUpdatedAt)},
                         {"startedAt", scanCrashLoopDateJson(startedAt)}};
  if (terminationIntentAt) {
    json["terminationIntentAt"] = scanCrashLoopDateJson(*terminationIntentAt);
  }
  return json;
}

JsonResult<ScanCrashLoopPersistedSession> ScanCrashLoopPersistedSession::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedSession session;
  session.activeAttempts = fields.required<std::vector<ScanCrashLoopPersistedAttempt>>("activeAttempts");
  session.id = fields.required<Uuid>("id");
  session.lastUpdatedAt = fields.requiredWith("lastUpdatedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  session.startedAt = fields.requiredWith("startedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  session.terminationIntentAt = fields.optionalWith("terminationIntentAt", ScanCrashLoopDateDecoder{});
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return session;
}

nlohmann::json ScanCrashLoopPersistedState::toJson() const {
  nlohmann::json incidentArray = nlohmann::json::array();
  for (const ScanCrashLoopIncident& incident : incidents) {
    incidentArray.push_back(incident.toJson());
  }
  nlohmann::json json = {{"incidents", std::move(incidentArray)}, {"schemaVersion", schemaVersion}};
  if (currentSession) {
    json["currentSession"] = currentSession->toJson();
  }
  return json;
}

JsonResult<ScanCrashLoopPersistedState> ScanCrashLoopPersistedState::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedState state;
  state.currentSession = fields.optional<ScanCrashLoopPersistedSession>("currentSession");
  state.incidents = fields.required<std::vector<ScanCrashLoopIncident>>("incidents");
  state.schemaVersion = fields.required<std::int64_t>("schemaVersion");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return state;
}

bool ScanCrashLoopPersistedState::isValid(const ScanCrashLoopConfiguration& configuration) const {
  if (schemaVersion != kSchemaVersion || std::cmp_greater(incidents.size(), configuration.maximumIncidentCount)) {
    return false;
  }
  if (currentSession ? std::cmp_greater(currentSession->activeAttempts.size(), configuration.maximumActiveAttemptCount)
                     : configuration.maximumActiveAttemptCount < 0) {
    return false;
  }
  if (currentSession && !std::ranges::all_of(currentSession->activeAttempts, isValidAttempt)) {
    return false;
  }
  return std::ranges::all_of(incidents, isValidIncident) && hasOneIncidentPerSessionAndLocation(incidents);
}

}  // namespace quorrel
