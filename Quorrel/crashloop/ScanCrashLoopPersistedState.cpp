/*
 * Turns the whole guard state into JSON and back, and judges whether a decoded state may be used.
 * The state writes its session and incidents through their own write methods, and the session does
 * the same for its attempts; reading follows the same nesting. Reading checks the form of the
 * fields, while isValid checks limits, cleaned texts and duplicates, so it has to follow fromJson
 * before a decoded state is relied on.
 */
#include "Quorrel/crashloop/ScanCrashLoopPersistedState.h"

#include <algorithm>
#include <set>
#include <utility>

#include <nlohmann/json.hpp>

#include "Quorrel/crashloop/ScanCrashLoopJsonValues.h"
#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

bool isCleanCrashLoopObservedPath(const std::optional<std::string>& path, const std::string& rootPath) {
  // A path is clean when cleaning it again changes nothing, so the cleaning function must leave
  // its own output unchanged, or saved states would be refused.
  return !path || sanitizedObservedPath(path, rootPath) == path;
}

bool isCleanCrashLoopErrorMessage(const std::optional<std::string>& message) {
  return !message || sanitizedErrorMessage(message) == message;
}

bool isValidCrashLoopAttempt(const ScanCrashLoopPersistedAttempt& attempt) {
  // The target is checked first, so that the path is measured only against the root of a valid
  // target.
  return attempt.target.isValid() && isCleanCrashLoopObservedPath(attempt.lastObservedPath, attempt.target.rootPath) &&
         isCleanCrashLoopErrorMessage(attempt.lastObservedErrorMessage);
}

bool isValidCrashLoopIncident(const ScanCrashLoopIncident& incident) {
  return incident.target.isValid() && isCleanCrashLoopObservedPath(incident.lastObservedPath, incident.target.rootPath) &&
         isCleanCrashLoopErrorMessage(incident.lastObservedErrorMessage);
}

// The emplace reports false for a pair already seen: (S1, A), (S1, B), (S2, A) pass, but a second
// (S1, A) ends the check with false. Recording interrupted attempts skips such pairs, which keeps
// this rule.
bool hasOneCrashLoopIncidentPerSessionAndLocation(const std::vector<ScanCrashLoopIncident>& incidents) {
  std::set<std::pair<std::string, std::string>> seen;
  return std::ranges::all_of(incidents, [&](const ScanCrashLoopIncident& incident) {
    return seen.emplace(incident.sessionID.text(), incident.target.stableKey).second;
  });
}

}  // namespace

// Keys in sorted order, here and below; absent values are left out.
void ScanCrashLoopPersistedAttempt::write(JsonTextWriter& writer) const {
  writer.beginObject();
  writer.key("id");
  writer.string(id.text());
  writer.key("kind");
  writer.string(rawValue(kind));
  writer.key("lastObservedAt");
  writeScanCrashLoopDate(writer, lastObservedAt);
  if (lastObservedErrorMessage) {
    writer.key("lastObservedErrorMessage");
    writer.string(*lastObservedErrorMessage);
  }
  if (lastObservedPath) {
    writeScanCrashLoopFileName(writer, "lastObservedPath", *lastObservedPath);
  }
  writer.key("phase");
  writer.string(rawValue(phase));
  writer.key("startedAt");
  writeScanCrashLoopDate(writer, startedAt);
  writer.key("target");
  target.write(writer);
  writer.endObject();
}

JsonResult<ScanCrashLoopPersistedAttempt> ScanCrashLoopPersistedAttempt::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedAttempt attempt;
  attempt.id = fields.required<Uuid>("id");
  attempt.kind = fields.required<ScanCrashLoopScanKind>("kind");
  // A date without a value leaves a default here, which the failed() check below keeps from being
  // returned.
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

void ScanCrashLoopPersistedSession::write(JsonTextWriter& writer) const {
  writer.beginObject();
  writer.key("activeAttempts");
  // The array is written even when empty, because the reader requires the key.
  writer.beginArray();
  for (const ScanCrashLoopPersistedAttempt& attempt : activeAttempts) {
    attempt.write(writer);
  }
  writer.endArray();
  writer.key("id");
  writer.string(id.text());
  writer.key("lastUpdatedAt");
  writeScanCrashLoopDate(writer, lastUpdatedAt);
  writer.key("startedAt");
  writeScanCrashLoopDate(writer, startedAt);
  // Leaving the key out has a meaning: a session read back without it counts as interrupted when
  // its open attempts are recorded.
  if (terminationIntentAt) {
    writer.key("terminationIntentAt");
    writeScanCrashLoopDate(writer, *terminationIntentAt);
  }
  writer.endObject();
}

JsonResult<ScanCrashLoopPersistedSession> ScanCrashLoopPersistedSession::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedSession session;
  session.activeAttempts = fields.required<std::vector<ScanCrashLoopPersistedAttempt>>("activeAttempts");
  session.id = fields.required<Uuid>("id");
  session.lastUpdatedAt = fields.requiredWith("lastUpdatedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  session.startedAt = fields.requiredWith("startedAt", ScanCrashLoopDateDecoder{}).value_or(Timestamp{});
  // An absent date stays empty, so "no intent" is not confused with a default date.
  session.terminationIntentAt = fields.optionalWith("terminationIntentAt", ScanCrashLoopDateDecoder{});
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return session;
}

void ScanCrashLoopPersistedState::write(JsonTextWriter& writer) const {
  writer.beginObject();
  if (currentSession) {
    writer.key("currentSession");
    currentSession->write(writer);
  }
  writer.key("incidents");
  writer.beginArray();
  for (const ScanCrashLoopIncident& incident : incidents) {
    incident.write(writer);
  }
  writer.endArray();
  writer.key("schemaVersion");
  writer.integer(schemaVersion);
  writer.endObject();
}

JsonResult<ScanCrashLoopPersistedState> ScanCrashLoopPersistedState::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopPersistedState state;
  // A missing session is a normal state, while incidents must be present even as an empty list.
  state.currentSession = fields.optional<ScanCrashLoopPersistedSession>("currentSession");
  state.incidents = fields.required<std::vector<ScanCrashLoopIncident>>("incidents");
  state.schemaVersion = fields.required<std::int64_t>("schemaVersion");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return state;
}

bool ScanCrashLoopPersistedState::isValid(const ScanCrashLoopConfiguration& configuration) const {
  // cmp_greater compares by value across signed and unsigned types: an empty list against a limit
  // of -1 gives 0 > -1, so a negative limit refuses the state, where a plain comparison could turn
  // -1 into a huge number.
  if (schemaVersion != kSchemaVersion || std::cmp_greater(incidents.size(), configuration.maximumIncidentCount)) {
    return false;
  }
  // Without a session there is nothing to count, yet a negative limit is refused just as it is for
  // a session with no attempts.
  if (currentSession ? std::cmp_greater(currentSession->activeAttempts.size(), configuration.maximumActiveAttemptCount)
                     : configuration.maximumActiveAttemptCount < 0) {
    return false;
  }
  if (currentSession && !std::ranges::all_of(currentSession->activeAttempts, isValidCrashLoopAttempt)) {
    return false;
  }
  // One bad incident makes the whole state invalid; none is dropped or repaired here.
  return std::ranges::all_of(incidents, isValidCrashLoopIncident) && hasOneCrashLoopIncidentPerSessionAndLocation(incidents);
}

}  // namespace quorrel
