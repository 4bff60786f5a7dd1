#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/analysis/duplicates/AnalysisCandidate.h"
#include "core/analysis/duplicates/DuplicateAnalysisConfiguration.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisIssueCode.h"
#include "core/analysis/duplicates/records/DuplicateAnalysisRootOutcome.h"
#include "core/analysis/duplicates/records/DuplicatePhysicalIdentity.h"

namespace quorrel {

// The working state of one duplicates run, owned by the run and never seen outside the engine.
// Kept: every index in candidateIndexByIdentity is a valid position of `candidates` holding that
// identity; retainedCandidatePathBytes never exceeds the configuration's path budget; rootOutcomes
// has one entry per root processed so far.
struct AnalysisState {
  std::vector<std::string> roots;  // in request order
  DuplicateAnalysisConfiguration configuration;
  std::vector<AnalysisCandidate> candidates;  // a candidate's position is its index everywhere
  std::unordered_map<DuplicatePhysicalIdentity, std::int64_t> candidateIndexByIdentity;
  std::int64_t retainedCandidatePathBytes = 0;
  std::map<DuplicateAnalysisIssueCode, std::int64_t> issueCounts;  // a code appears once counted
  std::int64_t visitedNodeCount = 0;
  std::int64_t observedFileCount = 0;
  std::int64_t candidateObjectCount = 0;
  std::int64_t sampledBytes = 0;
  std::int64_t fullyHashedBytes = 0;
  std::unordered_map<std::string, std::uint64_t> rootDeviceIDs;  // of every included root
  std::vector<DuplicateAnalysisRootOutcome> rootOutcomes;        // in request order
  std::int64_t physicalExtentUnattributedGroupCount = 0;

  // Adds `count` to the code's issue count, saturating at Int64's largest value. Every part of
  // the engine counts issues through this. A count below 1 counts nothing: an issue listed with a
  // count of 0 would mark a complete run as incomplete.
  void addIssue(DuplicateAnalysisIssueCode code, std::int64_t count = 1);
};

}  // namespace quorrel
