#pragma once

#include <nlohmann/json_fwd.hpp>

#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Dates in the crash-guard state file: whole seconds in UTC with a "Z", e.g.
// "2025-03-01T09:30:00Z". A fraction is dropped on writing and refused on reading, as is an
// offset, so that one moment has exactly one text.
nlohmann::json scanCrashLoopDateJson(Timestamp date);
JsonResult<Timestamp> decodeScanCrashLoopDate(const nlohmann::json& json);

// The decoder for JsonRecordReader's requiredWith and optionalWith.
struct ScanCrashLoopDateDecoder {
  JsonResult<Timestamp> operator()(const nlohmann::json& json) const { return decodeScanCrashLoopDate(json); }
};

}  // namespace quorrel
