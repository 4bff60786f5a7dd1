#include "Quorrel/actions/ActionTargetPrecondition.h"

namespace quorrel {
namespace {

ActionTargetPrecondition::Kind kindOf(const FileStat& record) {
  if (record.isRegularFile()) {
    return ActionTargetPrecondition::Kind::file;
  }
  if (record.isDirectory()) {
    return ActionTargetPrecondition::Kind::directory;
  }
  if (record.isSymbolicLink()) {
    return ActionTargetPrecondition::Kind::symbolicLink;
  }
  return ActionTargetPrecondition::Kind::other;
}

}  // namespace

std::optional<ActionTargetPrecondition> ActionTargetPrecondition::capture(const std::string& path) {
  const auto record = statPath(path, FollowLinks::no);
  if (!record) {
    return std::nullopt;
  }
  return from(*record);
}

ActionTargetPrecondition ActionTargetPrecondition::from(const FileStat& record) {
  return {
      .device = record.device,
      .inode = record.inode,
      .filesystemGeneration = std::nullopt,
      .modificationTime = ActionModificationTime::from(record.modificationTime),
      .logicalSize = static_cast<std::int64_t>(record.size),
      .linkCount = record.linkCount,
      .kind = kindOf(record),
  };
}

bool ActionTargetPrecondition::matches(const FileStat& record) const {
  // A stat record carries no generation here: a precondition that holds one cannot be confirmed.
  return !filesystemGeneration && kindOf(record) == kind && record.device == device && record.inode == inode &&
         static_cast<std::int64_t>(record.size) == logicalSize && record.linkCount == linkCount &&
         ActionModificationTime::from(record.modificationTime) == modificationTime;
}

bool ActionTargetPrecondition::matchesIdentity(const FileStat& record) const {
  const bool kindAgrees = kind == Kind::other || kindOf(record) == kind;
  return !filesystemGeneration && record.device == device && record.inode == inode && kindAgrees;
}

}  // namespace quorrel
