/*
 * Builds, checks and serialises one scan location. make() refuses a bad key or root but repairs
 * the label, whereas fromJson() accepts whatever has the right shape, leaving the bounds to
 * isValid().
 */
#include "Quorrel/crashloop/ScanCrashLoopTarget.h"

#include <nlohmann/json.hpp>

#include "Quorrel/crashloop/ScanCrashLoopJsonValues.h"
#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"
#include "platform/json/JsonRecordReader.h"

namespace quorrel {
namespace {

// Sizes count bytes, not characters: a key of 512 passes and one of 513 fails. An empty root fails
// for lack of the leading slash.
bool crashLoopTargetHasValidKeyAndRoot(const std::string& stableKey, const std::string& rootPath) {
  return !stableKey.empty() && stableKey.size() <= 512 && rootPath.starts_with('/') && rootPath.size() <= 4096;
}

}  // namespace

std::optional<ScanCrashLoopTarget> ScanCrashLoopTarget::make(std::string stableKey, std::string rootPath,
                                                             std::string_view displayLabel) {
  if (!crashLoopTargetHasValidKeyAndRoot(stableKey, rootPath)) {
    return std::nullopt;
  }
  return ScanCrashLoopTarget{std::move(stableKey), std::move(rootPath), sanitizedDisplayLabel(displayLabel)};
}

bool ScanCrashLoopTarget::isValid() const {
  // A label is valid when cleaning it again changes nothing: " Disk" fails because it would become
  // "Disk", and an empty one because it would become the fallback.
  return crashLoopTargetHasValidKeyAndRoot(stableKey, rootPath) && sanitizedDisplayLabel(displayLabel) == displayLabel;
}

void ScanCrashLoopTarget::write(JsonTextWriter& writer) const {
  // Fields are written in sorted key order, which the state document promises.
  writer.beginObject();
  writer.key("displayLabel");
  writer.string(displayLabel);
  writeScanCrashLoopFileName(writer, "rootPath", rootPath);
  writer.key("stableKey");
  writer.string(stableKey);
  writer.endObject();
}

JsonResult<ScanCrashLoopTarget> ScanCrashLoopTarget::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  ScanCrashLoopTarget target;
  target.displayLabel = fields.required<std::string>("displayLabel");
  target.rootPath = fields.fileName("rootPath");
  target.stableKey = fields.required<std::string>("stableKey");
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return target;
}

}  // namespace quorrel
