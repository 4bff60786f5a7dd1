#pragma once

#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "platform/json/JsonReader.h"
#include "platform/json/JsonTextWriter.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// The value forms of the crash-guard state file.

// Dates: whole seconds in UTC with a "Z", e.g. "2025-03-01T09:30:00Z". A fraction is dropped on writing and refused on reading, as is an
// offset, so that one moment has exactly one text.
void writeScanCrashLoopDate(JsonTextWriter& writer, Timestamp date);
JsonResult<Timestamp> decodeScanCrashLoopDate(const nlohmann::json& json);

// A name or path: its plain string, with its exact bytes beside it when it is not UTF-8
// (platform/json/FileNameJson.h).
void writeScanCrashLoopFileName(JsonTextWriter& writer, std::string_view key, std::string_view name);

// The decoder for JsonRecordReader's requiredWith and optionalWith.
struct ScanCrashLoopDateDecoder {
  JsonResult<Timestamp> operator()(const nlohmann::json& json) const { return decodeScanCrashLoopDate(json); }
};

}  // namespace quorrel
