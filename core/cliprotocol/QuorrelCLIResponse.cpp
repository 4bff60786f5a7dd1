/*
 * Turns a reply into a JSON object and back. toJson writes the keys a reply must have and leaves
 * out optionals that are empty; fromJson reads the same names through one JsonRecordReader and
 * yields either a whole reply or the reader's error. The two mirror each other key by key, so a
 * field added to one must be added to the other, with the same name and the same choice between
 * required and optional.
 */
#include "core/cliprotocol/QuorrelCLIResponse.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {
namespace {

template <typename Record>
nlohmann::json responseRecordsJson(const std::vector<Record>& records) {
  // Starts as an explicit array because a default-constructed json is null: a reply without
  // volumes would otherwise carry null where fromJson asks for a list.
  nlohmann::json list = nlohmann::json::array();
  for (const Record& record : records) {
    list.push_back(nlohmann::json(record.toJson()));
  }
  return list;
}

// Paths go through writeFileName rather than setIfPresent, and fromJson reads them with
// optionalFileName. The two belong together, so a new path field needs both. A file name need not
// be valid UTF-8, and dump() throws by default on a string that is not.
void setResponsePathIfPresent(nlohmann::json& json, std::string_view key, const std::optional<std::string>& path) {
  if (path) {
    writeFileName(json, key, *path);
  }
}

}  // namespace

// Works on a copy, so the reply it is called on keeps its own instance; one already set is
// replaced in the result alone.
QuorrelCLIResponse QuorrelCLIResponse::withInstance(const QuorrelCLIInstanceIdentity& identity) const {
  QuorrelCLIResponse copy = *this;
  copy.instance = identity;
  return copy;
}

nlohmann::json QuorrelCLIResponse::toJson() const {
  nlohmann::json json;
  json["version"] = version;
  json["requestID"] = requestID;
  json["ok"] = ok;
  json["code"] = code;
  setIfPresent(json, "message", message);
  json["appRunning"] = appRunning;
  setIfPresent(json, "refreshRate", refreshRate);
  setIfPresent(json, "safeModeEnabled", safeModeEnabled);
  setIfPresent(json, "remediation", remediation);
  setResponsePathIfPresent(json, "requestedRootPath", requestedRootPath);
  setResponsePathIfPresent(json, "candidateRootPath", candidateRootPath);
  json["volumes"] = responseRecordsJson(volumes);
  // Absent and empty differ here: without scans there is no key, while a list with no entries is
  // written as []. The same holds for analyticsRecords below, whereas volumes has no absent state
  // and is written in any case.
  if (scans) {
    json["scans"] = responseRecordsJson(*scans);
  }
  setRecordIfPresent(json, "analytics", analytics);
  if (analyticsRecords) {
    json["analyticsRecords"] = responseRecordsJson(*analyticsRecords);
  }
  setRecordIfPresent(json, "diagnosticsExport", diagnosticsExport);
  setRecordIfPresent(json, "investigationQueryResult", investigationQueryResult);
  setRecordIfPresent(json, "investigationQueryError", investigationQueryError);
  setRecordIfPresent(json, "duplicateAnalysis", duplicateAnalysis);
  setRecordIfPresent(json, "updates", updates);
  setIfPresent(json, "operationDurationMilliseconds", operationDurationMilliseconds);
  setRecordIfPresent(json, "instance", instance);
  setIfPresent(json, "proof", proof);
  return json;
}

JsonResult<QuorrelCLIResponse> QuorrelCLIResponse::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  // The whole record is filled before the reader is asked about errors, so none of these values
  // may be relied on until failed() has been checked.
  QuorrelCLIResponse response{
      .version = fields.required<std::int64_t>("version"),
      .requestID = fields.required<std::string>("requestID"),
      .ok = fields.required<bool>("ok"),
      .code = fields.required<std::string>("code"),
      .message = fields.optional<std::string>("message"),
      .appRunning = fields.required<bool>("appRunning"),
      .refreshRate = fields.optional<std::string>("refreshRate"),
      .safeModeEnabled = fields.optional<bool>("safeModeEnabled"),
      .remediation = fields.optional<std::string>("remediation"),
      .requestedRootPath = fields.optionalFileName("requestedRootPath"),
      .candidateRootPath = fields.optionalFileName("candidateRootPath"),
      .volumes = fields.required<std::vector<QuorrelCLIVolumeStatus>>("volumes"),
      .scans = fields.optional<std::vector<QuorrelCLIVolumeStatus>>("scans"),
      .analytics = fields.optional<QuorrelCLIAnalyticsSnapshot>("analytics"),
      .analyticsRecords = fields.optional<std::vector<QuorrelCLIAnalyticsRecord>>("analyticsRecords"),
      .diagnosticsExport = fields.optional<QuorrelCLIPrivacySafeDiagnostics>("diagnosticsExport"),
      .investigationQueryResult = fields.optional<QuorrelCLIInvestigationQueryResult>("investigationQueryResult"),
      .investigationQueryError = fields.optional<InvestigationQueryExecutionError>("investigationQueryError"),
      .duplicateAnalysis = fields.optional<QuorrelCLIDuplicateAnalysis>("duplicateAnalysis"),
      .updates = fields.optional<QuorrelCLIUpdateStatus>("updates"),
      .operationDurationMilliseconds = fields.optional<double>("operationDurationMilliseconds"),
      .instance = fields.optional<QuorrelCLIInstanceIdentity>("instance"),
      .proof = fields.optional<std::string>("proof"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return response;
}

}  // namespace quorrel
