/*
 * Builds the machine-readable description of the command line tool: its commands, response fields,
 * codes, limits and exit statuses, as one JSON text. make() gathers one section from each helper
 * below, adds the command list, and turns the whole into text; a standard exception on the way
 * yields an empty object instead. Values reach the sections in two ways: enumeration names and
 * contract constants are read from the code that owns them and follow it, while names and numbers
 * typed here have to be edited by hand when the replies change. Sample queries are built as real
 * query objects and serialised, so their shape comes from the query code itself. Nothing here
 * contacts the app or keeps changing state.
 */
#include "cli/CommandSchema.h"

#include <nlohmann/json.hpp>

#include "cli/JsonOutput.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/analysis/query/records/InvestigationQueryExecutionError.h"
#include "core/analysis/query/records/InvestigationQueryValidationError.h"
#include "core/cliprotocol/QuorrelCLIAnalyticsRecordState.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysis.h"
#include "core/cliprotocol/QuorrelCLIDuplicateAnalysisContract.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "core/cliprotocol/QuorrelCLIQueryCommandError.h"
#include "core/cliprotocol/QuorrelCLIScanCoverage.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "core/coverage/CompletenessState.h"
#include "core/coverage/CompletenessSubject.h"
#include "core/coverage/ScanAccessScope.h"
#include "core/coverage/ScanCoverageOutcome.h"
#include "core/coverage/ScanCoverageSource.h"
#include "core/coverage/ScanRootKind.h"
#include "core/index/records/NodeKind.h"
#include "core/volume/records/VolumeScanActivity.h"
#include "core/volume/records/VolumeScanState.h"
#include "core/volume/records/VolumeTargetedRescanOutcome.h"
#include "core/volume/records/VolumeTier.h"

namespace quorrel::CommandSchema {
namespace {

using Json = nlohmann::json;
using Strings = std::vector<std::string>;

// The raw values of an enumeration, in declaration order.
template <typename E>
Strings namesOf() {
  // Reading the names from RawValueNames means a value added to an enumeration shows up in the
  // schema without an edit here. The braces hold a begin and end pair, so the vector copies the
  // range between them; they are not two elements of the list.
  return {RawValueNames<E>::names.begin(), RawValueNames<E>::names.end()};
}

// Does for a constant array of names what namesOf does for an enumeration. The length N is deduced
// from the argument, so a contract can grow its array and the schema follows.
template <std::size_t N>
Strings listOf(const std::array<std::string_view, N>& names) {
  // The iterators cannot convert to std::string, so the braces select the vector's range
  // constructor and each view is copied into a string of its own. An array of length zero gives an
  // empty list.
  return {names.begin(), names.end()};
}

// Describes the parts shared by the replies: the response envelope and the handshake with the
// running app. The two versions are separate numbers that happen to be equal, each with its own
// change log, so raising one does not raise the other. A raised version needs a new entry in the
// matching log, under the new number.
Json envelopeSchema() {
  // nlohmann::json turns a braced list into an object only when each element is a pair that starts
  // with a string; otherwise it becomes an array. So the log keys are the text "2", not the
  // number, and a one-entry map needs its double braces: {{"2", "text"}} is an object, while {"2",
  // "text"} would be an array of two strings. Objects keep their keys sorted, so the order written
  // here does not reach the output, and a key written twice keeps its first value.
  return {
      {"version", 2},
      {"scansResponseField", "scans"},
      {"healthOmitsVolumesField", true},
      {"changeLog",
       {{"2",
         "`scans` now returns its payload under a `scans` key instead of the shared `volumes` field; `health` "
         "omits `volumes` entirely instead of always emitting a misleading empty array."}}},
      {"transportProtocolVersion", 2},
      {"transportChangeLog",
       {{"2",
         "the running app now sends the active-scan listing in a `scans` field on the wire rather than reusing "
         "`volumes`, and accepts the `rescan` command. Both ends require an exact protocol match, so a stale "
         "`quorrel` binary reports an unsupported-protocol transport error instead of silently reading a field the "
         "app no longer fills. Later Debug-gated production-viewer controls are optional additive fields and "
         "therefore do not change this handshake version."}}},
      {"instanceField", "instance"},
      {"instanceFields", Strings{"instanceID", "processID", "startedAtUnixSeconds"}},
      {"instanceFieldIsOptional", true},
  };
}

// Tells a client which parts of a reply depend on --verbose. The bulky lists are left out by
// default, but the counts beside them stay, so a client can tell a list that was left out from one
// with nothing to report: an observedCount of 12 without observations is a short reply, not an
// empty report.
Json verboseSchema() {
  // Paths start at the top of the response, and [] stands for each element of an array. The two
  // omitted lists are named once under volumes and once under scans, which makes four entries; a
  // further list hidden by default needs an entry for each array that carries it.
  return {
      {"flag", "--verbose"},
      {"defaultOmitsFields",
       Strings{"volumes[].coverage.exclusionDescriptors", "scans[].coverage.exclusionDescriptors",
               "volumes[].coverage.unreadableReport.observations", "scans[].coverage.unreadableReport.observations"}},
      {"alwaysIncludedFields",
       Strings{"volumes[].coverage.exclusionDescriptorTruncationCount",
               "volumes[].coverage.undescribedExclusionRuleCount", "volumes[].coverage.unreadableReport.observedCount",
               "volumes[].coverage.unreadableReport.expectedSystemRestrictionCount",
               "volumes[].coverage.unreadableReport.otherCount",
               "volumes[].coverage.unreadableReport.omittedObservationCount"}},
  };
}

// What a root's status holds, as `volumes`, `scans` and `status` report it, and the values of
// the fields a script polls. The app's lifecycle names are the app's own enumeration, which this
// tool does not link; a test of the app holds the two lists equal.
const Strings lifecycleStatuses{"idle", "scanning", "watching", "snapshot", "aborted", "disconnected"};

// Describes how a root is named and what its status holds. Several status fields are objects with
// a section of their own: coverage in scanCoverageSchema, completeness in completenessSchema,
// performanceDiagnostics in diagnosticsSchema. A field added to the status belongs in statusFields
// here, and its inner fields in that other section.
Json volumeRootSchema() {
  // `rescan` is missing from exactRootRequiredBy because its root is optional, as rescanSchema
  // states. The exit status 3 for a mismatch is the number querySchema lists as scan_unavailable;
  // both are typed separately and have to change together. States, activities, tiers, watch states
  // and root kinds come from their enumerations, but lifecycleStatuses is the typed list above.
  return {
      {"exactRootRequiredBy", Strings{"status --root", "scan start", "scan abort", "watch start", "watch stop",
                                      "viewer open", "viewer diagnostics", "query", "find", "duplicates"}},
      {"discoveryCommand", "volumes --json; active scans are also listed by scans --json"},
      {"acceptedKinds", namesOf<ScanRootKind>()},
      {"directoryCreatingCommands", Strings{"scan start", "watch start", "viewer open"}},
      {"statusRootField", "volumes[].rootKind"},
      {"mismatchCode", "scan_root_not_found"},
      {"mismatchFields", Strings{"requestedRootPath", "candidateRootPath"}},
      {"mismatchExitCode", std::int32_t{3}},
      {"silentlyWidensDescendants", false},
      {"statusResponsePath", "volumes[]"},
      {"statusFields",
       Strings{"rootPath", "rootKind", "name", "fileSystemType", "supportsLiveUpdates", "isWatching", "watchState",
               "watchRiskCategory", "watchDegradationContract", "hasViewer", "scanState", "initialScanState",
               "scanActivity", "recoveryTriggers", "lastRecoveryTriggers", "tier", "lifecycleStatus", "statusReason",
               "publishedVersion", "progress", "coverage", "completeness", "watchPerformance",
               "performanceDiagnostics", "developerDiagnostics"}},
      {"scanStates", namesOf<VolumeScanState>()},
      {"scanActivities", namesOf<VolumeScanActivity>()},
      {"lifecycleStatuses", lifecycleStatuses},
      {"tiers", namesOf<VolumeTier>()},
      {"watchStates", namesOf<QuorrelCLIWatchState>()},
      {"progressFields", Strings{"currentPath", "filesSeen", "excludedCount", "unreadableCount",
                                 "expectedSystemUnreadableCount", "otherUnreadableCount", "mountBoundaryCount",
                                 "identityUnavailableCount", "skippedCount", "bytesSeen", "elapsed"}},
      {"statusSemantics",
       Strings{"scanState is scanning while any scan work runs (see scanActivity); initialScanState is the state of "
               "the scan itself, without that rule",
               "a scan is finished when scanState is complete or aborted; aborted keeps the partial tree",
               "progress is present only while scan work runs; a finished scan's counts are "
               "coverage.bestKnownProgress",
               "lifecycleStatus is the app's summary of the root: snapshot for a finished scan that is not watched, "
               "watching for a live one",
               "a root without scanState holds no scan: query, rescan and duplicates refuse it"}},
  };
}

// Describes the coverage object inside a root's status, which tells a script how far a scan's
// result can be relied on. The field names are typed here, while outcomes, sources and access
// scopes follow their enumerations.
Json scanCoverageSchema() {
  // The two maximums are the constants of QuorrelCLIScanCoverage, so the published caps move with
  // them. A list that reaches its cap may be incomplete; exclusionDescriptorTruncationCount and
  // the report's omittedObservationCount, which verboseSchema also names, are the fields to read
  // beside it.
  return {
      {"responsePath", "volumes[].coverage"},
      {"fields", Strings{"source", "outcome", "bestKnownProgress", "failureCode", "failureReason",
                         "completedAtUnixSeconds", "publishedVersion", "exclusionDescriptors",
                         "exclusionDescriptorTruncationCount", "undescribedExclusionRuleCount", "accessScope",
                         "filesystemReadability", "metadataCoverage", "unreadableReport"}},
      {"outcomes", namesOf<ScanCoverageOutcome>()},
      {"sources", namesOf<ScanCoverageSource>()},
      {"accessScopes", namesOf<ScanAccessScope>()},
      {"maximumExclusionDescriptors", QuorrelCLIScanCoverage::maximumExclusionDescriptors},
      {"maximumUnreadableObservations", QuorrelCLIScanCoverage::maximumUnreadableObservations},
      {"semantics",
       Strings{"excludedCount is observed rule matches, not an inferred descendant count",
               "filesystem readability and optional metadata coverage are separate axes",
               "accessScope reports the supplied authorization mechanism and never proves read permission for protected "
               "folders",
               "targeted recovery preserves the prior whole-root coverage source",
               "unreadable paths are local sensitive output, bounded, and never sent to analytics",
               "expected_system_restriction is a conservative Linux path heuristic, not proof of privacy "
               "authorization"}},
  };
}

// Describes the completeness assessments attached to a root. Each one is about a single subject,
// so a root can be complete for one subject and not for another, and a client has to pick the
// assessment by its subject before reading the state.
Json completenessSchema() {
  // schemaVersion covers the surrounding object and assessmentSchemaVersion a single assessment.
  // They are separate numbers, both 1 at present, so a change to assessmentFields concerns the
  // second and need not touch the first.
  return {
      {"responsePath", "volumes[].completeness"},
      {"schemaVersion", 1},
      {"assessmentSchemaVersion", 1},
      {"assessmentFields", Strings{"schemaVersion", "rootIdentity", "scope", "scanGeneration", "publishedVersion",
                                   "subject", "state", "reasons"}},
      {"states", namesOf<CompletenessState>()},
      {"subjects", namesOf<CompletenessSubject>()},
      {"semantics",
       Strings{"each assessment is paired to one exact root identity, scope, scan generation, and published version",
               "absence means the app could not produce a safe pairing and is not a complete result",
               "volume capacity and snapshot attribution remain independent from tree enumeration"}},
  };
}

// Describes the extra measurements that `status --diagnostics` asks for. They also depend on a
// debug setting in the app, so the flag alone is not enough: a client has to expect disabledCode
// as an answer.
Json diagnosticsSchema() {
  // Field names here are relative to responsePath, unlike the full paths in verboseSchema.
  // "pipeline.scanBuffer.capacity" is thus found at
  // volumes[].performanceDiagnostics.pipeline.scanBuffer.capacity. containsFilesystemPaths is a
  // promise to the reader, so a new field that carries a path cannot be added while it says false.
  return {
      {"requestFlag", "status --diagnostics"},
      {"responsePath", "volumes[].performanceDiagnostics"},
      {"requiresDebugSetting", true},
      {"disabledCode", "diagnostics_disabled"},
      {"containsFilesystemPaths", false},
      {"fields",
       Strings{"pipeline.scanBuffer.capacity",
               "pipeline.scanBuffer.currentDepth",
               "pipeline.scanBuffer.peakDepth",
               "pipeline.scanBuffer.currentWaitingProducerCount",
               "pipeline.scanBuffer.peakWaitingProducerCount",
               "pipeline.scanBuffer.backpressureCount",
               "pipeline.scanBufferContext.identifier",
               "pipeline.scanBufferContext.generation",
               "pipeline.scanBufferContext.kind",
               "pipeline.scanBufferContext.state",
               "pipeline.scanBufferContext.scanAgeSeconds",
               "pipeline.scanBufferContext.sampleAgeSeconds",
               "pipeline.scanBufferContext.stalenessAgeSeconds",
               "pipeline.scanBufferContext.isStale",
               "pipeline.presentationRevision",
               "pipeline.presentationSubscriberCount",
               "pipeline.presentationDroppedWakeCount",
               "visualization.activeKind",
               "visualization.activeElapsedMilliseconds",
               "visualization.lastKind",
               "visualization.lastDurationMilliseconds",
               "visualization.recentDurationMilliseconds",
               "visualization.requiredSampleCount",
               "visualization.effectiveUpdateIntervalMilliseconds",
               "visualization.heavyRefreshPending",
               "visualization.backgroundVisualizationWarmupPending",
               "visualization.measurementQuiescent",
               "visualization.selectedKind",
               "visualization.publishedKind",
               "visualization.publishedVersion",
               "visualization.publicationState",
               "visualization.presentation.modelIdentifier",
               "visualization.presentation.schemaVersion",
               "visualization.presentation.payloadRevision",
               "visualization.presentation.estimatedRetainedBytes",
               "visualization.presentation.exactKnownBitmapBackingBytes",
               "visualization.presentation.components",
               "visualization.presentation.unestimated",
               "visualization.presentation.pipeline"}},
  };
}

// Describes the export made for the app as a whole. Its object sits at the top of the response and
// not under volumes[], and it reports on roots through counts such as activeScanCount and
// watchedTargetCount.
Json diagnosticsExportSchema() {
  // The two false flags limit what may be added to fields: neither a path nor an analytics payload
  // fits while they stand. This schemaVersion is the export's own and is independent of the 2 in
  // make() and in envelopeSchema.
  return {
      {"command", "diagnostics export"},
      {"responsePath", "diagnosticsExport"},
      {"schemaVersion", 2},
      {"containsFilesystemPaths", false},
      {"containsAnalyticsPayloads", false},
      {"fields", Strings{"schemaVersion", "debugDiagnosticsEnabled", "refreshRate", "safeModeEnabled",
                         "activeScanCount", "lifecycleCounts", "watchStateCounts", "watchedTargetCount",
                         "activeTargetDiagnostics", "analytics", "appVersion", "appBuild"}},
  };
}

// One predicate of each type, each with every parameter it takes, as a query document writes it.
Json predicateExamples() {
  using Predicate = InvestigationPredicate;
  // Wraps a payload in a predicate and serialises it, so the keys inside each example are the ones
  // toJson writes. Only the outer names are typed, and they have to match predicateTypes. In the
  // ranges the lower bound comes first: the sizes run from 100 MiB (100 * 1024 * 1024 = 104857600)
  // to 1 GiB, the dates are 366 days apart, and the ages are 365 and 1825 days in seconds. "mp4"
  // and ".mov" show that the leading dot may be left out or given.
  const auto example = [](Predicate::Payload payload) { return Predicate{std::move(payload)}.toJson(); };
  return {
      {"text", example(Predicate::Text{InvestigationTextField::name, InvestigationTextMatch::endsWith, ".log", false})},
      {"nodeKind", example(Predicate::NodeKinds{{NodeKind::file}})},
      {"fileExtension", example(Predicate::FileExtensions{{"mp4", ".mov"}})},
      {"size", example(Predicate::Size{104'857'600, 1'073'741'824})},
      {"modifiedDate", example(Predicate::ModifiedDate{1'577'836'800.0, 1'609'459'200.0})},
      {"modifiedAge", example(Predicate::ModifiedAge{31'536'000.0, 157'680'000.0})},
  };
}

// Files of at least 1 GiB, largest first.
InvestigationQuery exampleQuery() {
  // Starts from the defaults and sets just three members, so scope and exclude stay as a new query
  // has them.
  InvestigationQuery query;
  // Both filters have to match. The kind filter is needed because a size predicate also matches
  // directories by their aggregate size: without it, a folder of many small files adding up to 2
  // GiB would be listed. The lower bound is inclusive, so a file of exactly 1073741824 bytes
  // matches, and std::nullopt leaves the upper end open.
  query.include = InvestigationFilter::all({
      InvestigationFilter::matching({InvestigationPredicate::NodeKinds{{NodeKind::file}}}),
      InvestigationFilter::matching({InvestigationPredicate::Size{1'073'741'824, std::nullopt}}),
  });
  // Sorting by size, descending, is also what a query gets when it names no sort. It is spelled
  // out so that the example shows how a sort entry is written.
  query.sort = {{InvestigationSortField::sizeBytes, InvestigationSortDirection::descending}};
  // A typed number, not the contract's limit. It has to stay from 1 through
  // contract::maximumLimit, or the published example would break the rule querySchema gives for
  // this field.
  query.maximumResults = 100;
  // querySchema serialises this object into exampleQuery, so a reader can copy the result as a
  // query document.
  return query;
}

// Describes the query document a user writes, the reply to it, and the codes for each way it can
// fail. Errors are split by stage: inputErrorCodes for reading the command's input,
// validationErrorCodes for a query that breaks a rule, executionErrorCodes for a failure while it
// runs.
Json querySchema() {
  namespace contract = QuorrelCLIInvestigationQueryContract;
  // Descriptions refer to sibling keys by name ("one of sortFields", "maximumLimit"), so renaming
  // a key means editing the text that points to it. The keys of filterFields are the values of
  // "op", and each text names the member that goes beside it: {"op": "not", "filter": {...}} takes
  // one filter, {"op": "all", "filters": [...]} a non-empty list. Strings{} gives wholeScan an
  // empty array, meaning that it takes no further fields. Limits come from the contract, but
  // inputSchemaVersion is typed here.
  return {
      {"aliases", Strings{"query", "find"}},
      {"requestCommand", contract::requestCommand},
      {"inputSchemaVersion", 1},
      {"resultSchemaVersion", contract::resultSchemaVersion},
      {"defaultLimit", contract::defaultLimit},
      {"maximumLimit", contract::maximumLimit},
      {"maximumInputBytes", contract::maximumInputBytes},
      {"inputSources", Strings{"--file QUERY.json", "--stdin"}},
      {"inputErrorCodes", namesOf<QuorrelCLIQueryCommandError::Code>()},
      {"queryFields", Strings{"schemaVersion", "scope", "include", "exclude", "sort", "maximumResults"}},
      {"scopeTypes", namesOf<InvestigationScope::ScopeType>()},
      {"filterOperations", namesOf<InvestigationFilter::Operation>()},
      {"predicateTypes", namesOf<InvestigationPredicate::PredicateType>()},
      {"predicateSemantics",
       {{"size",
         "Matches by aggregate node size, so it matches directories (their aggregate content size) as well as "
         "files, not just files. Add a nodeKind:file predicate (or --files-only) to restrict results to files."}}},
      {"queryFieldSemantics",
       {{"schemaVersion", "integer, 1; optional, 1 when left out"},
        {"scope", "object with a `type` of scopeTypes; optional, wholeScan when left out"},
        {"include", "filter; optional: a node must match it (every node when left out)"},
        {"exclude", "filter; optional: a node that matches it is left out"},
        {"sort", "list of {\"field\": one of sortFields, \"direction\": one of sortDirections}; optional, sizeBytes "
                 "descending when left out"},
        {"maximumResults", "integer from 1 through maximumLimit; optional, defaultLimit when left out; --limit "
                           "replaces it"}}},
      {"scopeFields", {{"wholeScan", Strings{}}, {"currentSubtree", Strings{"path"}},
                       {"currentVisualizationSelection", Strings{"paths"}}}},
      {"filterOperationField", "op"},
      {"filterFields", {{"predicate", "predicate: one predicate object"},
                        {"all", "filters: a non-empty list of filters, all of which match"},
                        {"any", "filters: a non-empty list of filters, one of which matches"},
                        {"not", "filter: one filter, which must not match"}}},
      {"maximumFilterDepth", InvestigationQuery::kMaximumFilterDepth},
      {"predicateTypeField", "type"},
      {"predicateParameters",
       {{"text",
         {{"field", "required: one of textFields, what of the node is read"},
          {"match", "required: one of textMatches"},
          {"value", "required: a non-empty string"},
          {"caseSensitive", "optional boolean, false when left out"}}},
        {"nodeKind", {{"kinds", "required: a non-empty list of nodeKinds"}}},
        {"fileExtension",
         {{"extensions", "required: a non-empty list of extensions, none empty or holding a slash; a leading \".\" "
                         "is allowed and letter case is ignored"}}},
        {"size",
         {{"minBytes", "optional integer, bytes, at least 0, inclusive"},
          {"maxBytes", "optional integer, bytes, at least minBytes, inclusive; give at least one of the two"}}},
        {"modifiedDate",
         {{"earliestUnixSeconds", "optional number, seconds since 1970, inclusive"},
          {"latestUnixSeconds", "optional number, at least earliestUnixSeconds, inclusive; give at least one of the "
                                "two"}}},
        {"modifiedAge",
         {{"minSeconds", "optional number, seconds before the query is evaluated, at least 0, inclusive"},
          {"maxSeconds", "optional number, at least minSeconds, inclusive; give at least one of the two"}}}}},
      {"predicateExamples", predicateExamples()},
      {"textFields", namesOf<InvestigationTextField>()},
      {"textMatches", namesOf<InvestigationTextMatch>()},
      {"nodeKinds", namesOf<NodeKind>()},
      {"filesOnlyFlag", "--files-only"},
      {"sortFields", namesOf<InvestigationSortField>()},
      {"sortDirections", namesOf<InvestigationSortDirection>()},
      {"responseField", "investigationQueryResult"},
      {"errorField", "investigationQueryError"},
      {"responseCodes", listOf(contract::responseCodes)},
      {"validationErrorCodes", namesOf<InvestigationQueryValidationError::Code>()},
      {"executionErrorCodes", namesOf<InvestigationQueryExecutionError::Code>()},
      {"resultFields", Strings{"schemaVersion", "rootPath", "publishedVersion", "evaluatedAtUnixSeconds",
                               "effectiveQuery", "result.totalMatched", "result.visitedNodes", "result.truncated",
                               "result.matches"}},
      {"matchFields", Strings{"path", "name", "nodeKind", "fileExtension", "sizeBytes", "modifiedAtUnixSeconds"}},
      {"rootStatusField", "volumes[]"},
      {"rootStatusSemantics",
       "A query answers on the tree as published, also while its scan runs or after it was aborted. `volumes` holds "
       "the root's status as the query was taken: a scanState other than complete, or a tree_path_enumeration "
       "completeness other than complete, means the result covers part of the tree."},
      {"exitCodes",
       {{"success", std::int32_t{0}},
        {"usage_or_validation", std::int32_t{2}},
        {"scan_unavailable", std::int32_t{3}},
        {"rejected", std::int32_t{4}},
        {"transport", std::int32_t{5}},
        {"cancelled", std::int32_t{6}}}},
      {"mutatesGUIState", false},
      {"evaluationReadsFilesystem", false},
      {"exampleQuery", exampleQuery().toJson()},
  };
}

// Describes the duplicate analysis, which runs as a job: it is started, polled by status, read
// page by page and possibly cancelled. `states` is typed here while `phases` follows its
// enumeration, so a new state has to be added by hand.
Json duplicateSchema() {
  // Both names in groupOptionalFields also stand in groupFields: the first list says which of the
  // second may be absent. A client that finds distinctAllocatedDuplicateBytes absent has to fall
  // back on allocatedBytesUpperBound and not on 0. By the ordering rule the group with the most
  // reclaimable bytes is "duplicate-000001", and a cursor continues in that same order. The
  // escaped dashes have to come out as UTF-8, which nlohmann::json expects of its strings.
  return {
      {"schemaVersion", QuorrelCLIDuplicateAnalysis::currentSchemaVersion},
      {"defaultResultLimit", QuorrelCLIDuplicateAnalysisContract::defaultResultsLimit},
      {"maximumResultLimit", QuorrelCLIDuplicateAnalysisContract::maximumResultsLimit},
      {"defaultMinimumLogicalBytes", QuorrelCLIDuplicateAnalysisContract::defaultMinimumLogicalBytes},
      {"responseField", "duplicateAnalysis"},
      {"responseFields", Strings{"schemaVersion", "rootPath", "publishedVersion", "state", "phase",
                                 "minimumLogicalBytes", "progress", "sourceScanCoverage", "coverage", "groups",
                                 "nextCursor", "startedAtUnixSeconds", "finishedAtUnixSeconds"}},
      {"states", Strings{"running", "completed", "cancelled", "failed"}},
      {"phases", namesOf<DuplicateAnalysisPhase>()},
      {"responseCodes",
       Strings{"duplicate_started", "duplicate_reused_active", "duplicate_reused_completed", "duplicate_status",
               "duplicate_results", "duplicate_cancelled", "duplicate_already_terminal", "duplicate_not_found",
               "duplicate_not_ready", "duplicate_scan_active", "duplicate_scan_incomplete",
               "duplicate_scan_not_found", "invalid_duplicate_minimum_size", "invalid_duplicate_limit",
               "invalid_duplicate_cursor", "invalid_duplicate_options"}},
      {"readsFilesystemContents", true},
      {"sharesGUIJob", true},
      {"uploadsPathsOrHashes", false},
      {"groupFields", Strings{"id", "logicalBytesPerObject", "objects", "allocatedBytesUpperBound",
                              "allocatedByteUpperBoundOverflowed", "distinctAllocatedDuplicateBytes",
                              "sharedExtentBytesWithinGroup"}},
      {"groupOptionalFields", Strings{"distinctAllocatedDuplicateBytes", "sharedExtentBytesWithinGroup"}},
      {"groupOptionalFieldSemantics",
       {{"distinctAllocatedDuplicateBytes",
         "Present only when the group's public extent map reconciled to an exact measurement. Absent means "
         "Quorrel could not reconcile that group's extents \u2014 not zero, and not unlimited: only "
         "`allocatedBytesUpperBound` (always present) bounds it. A consumer that treats a missing value as 0 "
         "undercounts reclaimable space."},
        {"sharedExtentBytesWithinGroup",
         "Present under exactly the same condition as `distinctAllocatedDuplicateBytes` \u2014 both come from the "
         "same reconciled extent map and are always present or absent together. When present, it is storage the "
         "file system already shares within the group (shared blocks, reflinks), which deleting a copy cannot "
         "return."}}},
      {"objectFields", Strings{"logicalBytes", "allocatedBytes", "linkCount", "paths"}},
      {"orderingGuarantee",
       "Groups are ordered by reclaimable bytes descending, then by copy count, then by logical size, then by "
       "first path ascending as a final tiebreak (D3/D4). `id` (\"duplicate-NNNNNN\") reflects this rank, "
       "1-indexed and stable for one completed analysis; `duplicates results --cursor` pages through this same "
       "order."},
      {"coverageFields", Strings{"isComplete", "visitedNodeCount", "observedFileCount", "candidateObjectCount",
                                 "sampledBytes", "fullyHashedBytes", "issues",
                                 "physicalExtentUnattributedGroupCount", "verifiedGroupCountBeforeLimit"}},
  };
}

// Describes the reply to `watch performance`. The same field name also appears among the
// statusFields of volumeRootSchema, so a rename touches both places.
Json watchPerformanceSchema() {
  // Idle is listed beside active as an ordinary answer, so a client should not treat it as an
  // error.
  return {
      {"responseField", "watchPerformance"},
      {"codes", Strings{"watch_performance_active", "watch_performance_idle"}},
      {"idleMeansSnapshotTier", true},
  };
}

// Describes the refresh of a single path. It separates being accepted from being finished: an
// accepted request may still be running, be deferred until a scan ends, or be covered by work
// already under way, so a script has to poll the status to learn when the tree is current.
Json rescanSchema() {
  // outcomeCodes follows the enumeration, but the split into accepted and rejected is typed here.
  // A new outcome would appear in outcomeCodes alone until it is added to one of the two lists,
  // and a client could not tell whether it means success. The usage text repeats the entry in
  // commandLines, so both have to change together.
  return {
      {"command", "rescan"},
      {"usage", "rescan PATH [--root ROOT]"},
      {"rootIsOptional", true},
      {"outcomeCodes", namesOf<VolumeTargetedRescanOutcome>()},
      {"acceptedOutcomeCodes", Strings{"started", "queued_until_scan_completes", "covered_by_in_flight_rescan",
                                       "escalated_to_full_rescan"}},
      {"rejectionCodes", Strings{"rejected_excluded", "rejected_outside_root", "rejected_unavailable",
                                 "missing_rescan_path", "rescan_scan_not_found", "scan_unavailable"}},
      {"mutatesGUIState", true},
      {"readsFilesystem", true},
      {"blockedBySafeMode", false},
      {"semantics", Strings{"started means the refresh is running, not that it has finished",
                            "a request made during a scan is accepted and deferred, never silently dropped",
                            "targeting the scan root escalates to a full re-scan and says so",
                            "files are supported, not only folders"}},
  };
}

// Describes the analytics commands and what their records hold. The privacy text restricts what
// rawJSON may contain, so it also binds whoever adds an event or a property to one.
Json analyticsSchema() {
  // The default and maximum inspect limits are typed here, unlike the query limits, which come
  // from a contract. The default state has to be one of inspectStates, and commandLines spells out
  // the same choices as pending|sent|all. The exit status 4 in enableSemantics is the one
  // querySchema lists as rejected.
  return {
      {"inspectStates", namesOf<QuorrelCLIAnalyticsRecordState>()},
      {"defaultInspectState", "all"},
      {"defaultInspectLimit", 20},
      {"maximumInspectLimit", 100},
      {"statusFields", Strings{"enabled", "configurationState", "environment", "pendingCount", "pendingBytes",
                               "recentlySentCount", "recentlySentBytes", "oldestPendingTimestamp",
                               "lastAcceptedTimestamp", "destinationHostname"}},
      {"recordFields",
       Strings{"state", "eventName", "createdTimestamp", "acceptedTimestamp", "byteSize", "retryCount", "rawJSON"}},
      {"privacy",
       "rawJSON is the exact provider payload; file paths, filenames, volume names, CLI arguments, error messages, "
       "and exact disk measurements are prohibited."},
      {"enableRefusalCode", "analytics_not_enabled"},
      {"enableSemantics",
       "analytics enable stores the choice; when collection stays off (it starts only once the app has shown its "
       "privacy disclosure) the reply is the refusal enableRefusalCode, exit status 4"},
  };
}

// Describes how a command is refused while safe mode is on: by one rejection code, with a
// remediation field beside it.
Json safeModeSchema() {
  // The code and the operations come from the same contract, so they cannot drift from it. The
  // blockedBySafeMode value in rescanSchema is a separate literal, and a change to the operations
  // does not reach it.
  return {
      {"responseField", "safeModeEnabled"},
      {"remediationField", "remediation"},
      {"rejectionCode", QuorrelCLISafeModeContract::rejectionCode},
      {"operations", listOf(QuorrelCLISafeModeContract::operations)},
  };
}

// Usage lines without the program's name: brackets mark optional parts, a bar separates
// alternatives, and capitals stand for a value. The list is text for the reader and is visible in
// this file alone, so an entry neither adds a command nor changes how one is parsed. "query|find"
// is one entry for two names, so entries cannot be counted as commands. Like lifecycleStatuses it
// is filled during static initialisation, so make() must not be called from another source file's
// static initialiser, where the list might still be empty.
const Strings commandLines{
    "version",
    "health",
    "diagnostics export",
    "volumes [--verbose]",
    "scans [--verbose]",
    "updates status",
    "status [--root ROOT] [--watch SECONDS] [--diagnostics] [--verbose]",
    "query|find --root ROOT (--file QUERY.json | --stdin) [--limit N] [--files-only]",
    "watch performance",
    "duplicates start --root ROOT [--minimum-size BYTES]",
    "duplicates status --root ROOT",
    "duplicates results --root ROOT [--limit N] [--cursor TOKEN]",
    "duplicates cancel --root ROOT",
    "scan start ROOT [--watch] [--no-open]",
    "scan abort ROOT",
    "watch start ROOT",
    "watch stop ROOT",
    "viewer open ROOT",
    "viewer diagnostics ROOT [--visualization KIND | --close] [--timeout SECONDS]",
    "rescan PATH [--root ROOT]",
    "refresh-rate get",
    "refresh-rate set RATE",
    "safe-mode status",
    "safe-mode enable",
    "safe-mode disable",
    "safe-mode check OPERATION",
    "analytics status",
    "analytics inspect [--state pending|sent|all] [--limit N]",
    "analytics enable",
    "analytics disable",
    "analytics clear-local-history",
};

}  // namespace

// Builds the whole schema anew on each call and caches nothing. The name given to a section here
// is the key clients look up, so renaming one is a change to the published format even if its
// helper stays the same. A new helper has no effect until it gets an entry in this list.
std::string make() {
  // Covers both the building and the conversion to text, because copying strings can run out of
  // memory and nlohmann::json reports its own failures by exceptions derived from std::exception.
  // Something thrown that does not derive from it would still leave this function.
  try {
    const Json schema{
        {"version", 2},
        {"commands", commandLines},
        {"output",
         "JSON is one response object per line; errors use non-zero exits and stable response codes. Every "
         "subcommand also accepts --help, which exits 0 without contacting the app."},
        {"envelope", envelopeSchema()},
        {"verbose", verboseSchema()},
        {"volumeRoots", volumeRootSchema()},
        {"scanCoverage", scanCoverageSchema()},
        {"completeness", completenessSchema()},
        {"diagnostics", diagnosticsSchema()},
        {"diagnosticsExport", diagnosticsExportSchema()},
        {"query", querySchema()},
        {"duplicates", duplicateSchema()},
        {"watchPerformance", watchPerformanceSchema()},
        {"rescan", rescanSchema()},
        {"analytics", analyticsSchema()},
        {"safeMode", safeModeSchema()},
    };
    // The conversion has to stay inside the try: returning the Json and converting it in the
    // caller would move a failure there, past the fallback below.
    return JsonOutput::compactText(schema);
  } catch (const std::exception&) {
    // The fallback is still valid JSON, so a client's parser accepts it, but it has no version or
    // commands key. That absence is the one sign of failure, as the error itself is dropped here.
    return "{}";
  }
}

}  // namespace quorrel::CommandSchema
