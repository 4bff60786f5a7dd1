/*
 * Carries verified duplicate groups across the command-line protocol. A group is converted from
 * the engine's record by from(), written by toJson() and rebuilt by fromJson(), and each of its
 * objects goes through the object's own pair of JSON methods. Values are copied, not recomputed,
 * so the byte totals are exactly those the engine reported.
 */
#include "core/cliprotocol/QuorrelCLIDuplicateGroup.h"

#include "platform/json/FileNameJson.h"
#include "platform/json/JsonRecordReader.h"
#include "platform/json/JsonWriter.h"

namespace quorrel {

nlohmann::json QuorrelCLIDuplicateObject::toJson() const {
  nlohmann::json json;
  json["logicalBytes"] = logicalBytes;
  json["allocatedBytes"] = allocatedBytes;
  json["linkCount"] = linkCount;
  // Paths are raw bytes that need not be valid UTF-8, which nlohmann::json refuses to dump as
  // plain strings by default. They therefore go through the file-name helpers here and in
  // fromJson().
  writeFileNames(json, "paths", paths);
  return json;
}

JsonResult<QuorrelCLIDuplicateObject> QuorrelCLIDuplicateObject::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIDuplicateObject object{
      .logicalBytes = fields.required<std::int64_t>("logicalBytes"),
      .allocatedBytes = fields.required<std::int64_t>("allocatedBytes"),
      .linkCount = fields.required<std::uint32_t>("linkCount"),
      .paths = fields.fileNames("paths"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return object;
}

QuorrelCLIDuplicateGroup QuorrelCLIDuplicateGroup::from(const VerifiedDuplicateGroup& group) {
  QuorrelCLIDuplicateGroup converted{
      .id = group.id,
      .logicalBytesPerObject = group.logicalBytesPerObject,
      .objects = {},
      .allocatedBytesUpperBound = group.allocatedBytesUpperBound,
      .allocatedByteUpperBoundOverflowed = group.allocatedByteUpperBoundOverflowed,
      .distinctAllocatedDuplicateBytes = {},
      .sharedExtentBytesWithinGroup = {},
  };
  for (const DuplicateCandidateObject& object : group.objects) {
    // Filled by position, so the order must match the struct's fields. The two byte counts have
    // the same type, and swapping them would still compile.
    converted.objects.push_back({object.logicalBytes, object.allocatedBytes, object.linkCount, object.paths});
  }
  // Both values are set from one measurement or both stay empty. A measured 0 is thus kept apart
  // from "not measured".
  if (group.physicalAllocation) {
    converted.distinctAllocatedDuplicateBytes = group.physicalAllocation->distinctDuplicateBytes;
    converted.sharedExtentBytesWithinGroup = group.physicalAllocation->sharedBytesWithinGroup;
  }
  return converted;
}

nlohmann::json QuorrelCLIDuplicateGroup::toJson() const {
  nlohmann::json json;
  json["id"] = id;
  json["logicalBytesPerObject"] = logicalBytesPerObject;
  // Creates the key even for a group without objects, since fromJson() requires it.
  json["objects"] = nlohmann::json::array();
  for (const QuorrelCLIDuplicateObject& object : objects) {
    json["objects"].push_back(object.toJson());
  }
  json["allocatedBytesUpperBound"] = allocatedBytesUpperBound;
  // Travels with the bound because the number alone does not show that its sum overflowed.
  json["allocatedByteUpperBoundOverflowed"] = allocatedByteUpperBoundOverflowed;
  setIfPresent(json, "distinctAllocatedDuplicateBytes", distinctAllocatedDuplicateBytes);
  setIfPresent(json, "sharedExtentBytesWithinGroup", sharedExtentBytesWithinGroup);
  return json;
}

// Decoding checks keys and types; it does not compare the totals with the listed objects.
JsonResult<QuorrelCLIDuplicateGroup> QuorrelCLIDuplicateGroup::fromJson(const nlohmann::json& json) {
  JsonRecordReader fields(json);
  QuorrelCLIDuplicateGroup group{
      .id = fields.required<std::string>("id"),
      .logicalBytesPerObject = fields.required<std::int64_t>("logicalBytesPerObject"),
      .objects = fields.required<std::vector<QuorrelCLIDuplicateObject>>("objects"),
      .allocatedBytesUpperBound = fields.required<std::int64_t>("allocatedBytesUpperBound"),
      .allocatedByteUpperBoundOverflowed = fields.required<bool>("allocatedByteUpperBoundOverflowed"),
      .distinctAllocatedDuplicateBytes = fields.optional<std::int64_t>("distinctAllocatedDuplicateBytes"),
      .sharedExtentBytesWithinGroup = fields.optional<std::int64_t>("sharedExtentBytesWithinGroup"),
  };
  if (fields.failed()) {
    return std::unexpected(*fields.error());
  }
  return group;
}

}  // namespace quorrel
