/*
 * Carries one request of the command-line tool through JSON, with a single flat record serving all
 * commands. Only the version, request ID and command are required; whether the other members suit
 * the command is not checked here. A new member has to be added to both methods under the same
 * name, or it is lost on the way.
 */
#include "core/cliprotocol/QuorrelCLIRequest.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIRequest::toJson() const {
  nlohmann::json json;
  json["version"] = version;
  json["requestID"] = requestID;
  json["command"] = command;
  // Paths take the file-name form, not setIfPresent(), because their bytes need not be valid
  // UTF-8. rescanPath below is treated alike, and fromJson() reads both with optionalFileName().
  if (rootPath) {
    writeFileName(json, "rootPath", *rootPath);
  }
  setIfPresent(json, "refreshRate", refreshRate);
  setIfPresent(json, "safeModeOperation", safeModeOperation);
  // The optional flags have three states: an absent one stays distinct from an explicit false, so
  // the receiver can tell "not said" from "no".
  setIfPresent(json, "watch", watch);
  setIfPresent(json, "openViewer", openViewer);
  setIfPresent(json, "includeDiagnostics", includeDiagnostics);
  setIfPresent(json, "viewerVisualization", viewerVisualization);
  setIfPresent(json, "closeViewer", closeViewer);
  setIfPresent(json, "viewerTimeoutSeconds", viewerTimeoutSeconds);
  // An enum travels as its raw value and the query below as a nested record, hence the different
  // helpers.
  setRawValueIfPresent(json, "analyticsState", analyticsState);
  setIfPresent(json, "analyticsLimit", analyticsLimit);
  setRecordIfPresent(json, "investigationQuery", investigationQuery);
  setIfPresent(json, "duplicateMinimumLogicalBytes", duplicateMinimumLogicalBytes);
  setIfPresent(json, "duplicateLimit", duplicateLimit);
  setIfPresent(json, "duplicateCursor", duplicateCursor);
  if (rescanPath) {
    writeFileName(json, "rescanPath", *rescanPath);
  }
  // The proof and its nonce are only carried here; neither method computes or compares them.
  setIfPresent(json, "authorization", authorization);
  setIfPresent(json, "nonce", nonce);
  return json;
}

JsonResult<QuorrelCLIRequest> QuorrelCLIRequest::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // Designated initialisers must follow the order of the struct's declaration, so a new member
  // goes at the matching place. The reads run in that same order.
  QuorrelCLIRequest request{
      .version = fields.required<std::int64_t>("version"),
      .requestID = fields.required<std::string>("requestID"),
      .command = fields.required<std::string>("command"),
      .rootPath = fields.optionalFileName("rootPath"),
      .refreshRate = fields.optional<std::string>("refreshRate"),
      .safeModeOperation = fields.optional<std::string>("safeModeOperation"),
      .watch = fields.optional<bool>("watch"),
      .openViewer = fields.optional<bool>("openViewer"),
      .includeDiagnostics = fields.optional<bool>("includeDiagnostics"),
      .viewerVisualization = fields.optional<std::string>("viewerVisualization"),
      .closeViewer = fields.optional<bool>("closeViewer"),
      .viewerTimeoutSeconds = fields.optional<double>("viewerTimeoutSeconds"),
      .analyticsState = fields.optional<QuorrelCLIAnalyticsRecordState>("analyticsState"),
      .analyticsLimit = fields.optional<std::int64_t>("analyticsLimit"),
      .investigationQuery = fields.optional<InvestigationQuery>("investigationQuery"),
      .duplicateMinimumLogicalBytes = fields.optional<std::int64_t>("duplicateMinimumLogicalBytes"),
      .duplicateLimit = fields.optional<std::int64_t>("duplicateLimit"),
      .duplicateCursor = fields.optional<std::string>("duplicateCursor"),
      .rescanPath = fields.optionalFileName("rescanPath"),
      .authorization = fields.optional<std::string>("authorization"),
      .nonce = fields.optional<std::string>("nonce"),
  };
  // A request is returned whole or not at all; after a failed read the partly filled record is
  // dropped and the reader's error returned.
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return request;
}

}  // namespace quorrel
