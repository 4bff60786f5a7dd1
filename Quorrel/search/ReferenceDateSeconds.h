#pragma once

#include <nlohmann/json.hpp>

#include "platform/json/JsonReader.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Dates of the saved-filters record: a JSON number of seconds, with fraction, since
// 2001-01-01 00:00:00 UTC. A double keeps about a tenth of a microsecond at today's dates, so
// the store stamps its records with storableTimestamp() and reads back exactly what it kept.
double referenceDateSeconds(Timestamp date);
JsonResult<Timestamp> decodeReferenceDate(const nlohmann::json& json);

// The instant as the record will read it back.
Timestamp storableTimestamp(Timestamp date);

}  // namespace quorrel
