#include "core/documents/savedscan/SavedScanDocumentReader.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "platform/format/DateText.h"
#include "platform/json/FileNameJson.h"
#include "platform/json/JsonEventReader.h"
#include "platform/json/JsonValueBuilder.h"

namespace quorrel {
namespace {

// The keys this reader knows, one set per kind of object. Within a kind they are listed in key
// order, which is the order in which missing keys are reported.
enum class Field : std::uint8_t {
  none,     // no key read yet (a value here is an array element)
  unknown,  // a key of no interest: its value is skipped
  // the document
  capturedAt,
  coverage,
  documentID,
  formatIdentifier,
  privacyWarnings,
  root,
  schemaVersion,
  sourceRoot,
  storageAccounting,
  // the source root
  sourceKind,
  label,
  labelBytes,
  // a node
  children,
  fileCount,
  kind,
  modifiedAt,
  name,
  nameBytes,
  sizeBytes,
};

enum class Frame : std::uint8_t { document, sourceRoot, node, children, privacyWarnings };

constexpr std::uint32_t bit(Field field) { return std::uint32_t{1} << static_cast<unsigned>(field); }

struct KeyedField {
  std::string_view key;
  Field field;
  bool required;
};

constexpr KeyedField kDocumentFields[] = {
    {"capturedAt", Field::capturedAt, true},         {"coverage", Field::coverage, true},
    {"documentID", Field::documentID, true},         {"formatIdentifier", Field::formatIdentifier, true},
    {"privacyWarnings", Field::privacyWarnings, true}, {"root", Field::root, true},
    {"schemaVersion", Field::schemaVersion, true},   {"sourceRoot", Field::sourceRoot, true},
    {"storageAccounting", Field::storageAccounting, false},
};
constexpr KeyedField kSourceRootFields[] = {
    {"kind", Field::sourceKind, true}, {"label", Field::label, true}, {"labelBase64", Field::labelBytes, false}};
constexpr KeyedField kNodeFields[] = {
    {"children", Field::children, true},     {"fileCount", Field::fileCount, true}, {"kind", Field::kind, true},
    {"modifiedAt", Field::modifiedAt, true}, {"name", Field::name, true},           {"nameBase64", Field::nameBytes, false},
    {"sizeBytes", Field::sizeBytes, true},
};

// Whether `left` and `right`, of the same length, hold the same bytes: eight at a time with the
// last eight overlapping, or two overlapping fours, since keys are short and millions are compared.
bool sameBytes(std::string_view left, std::string_view right) noexcept {
  const std::size_t size = left.size();
  const auto sameAt = [&]<typename Word>(std::size_t at, Word) {
    Word leftWord{};
    Word rightWord{};
    std::memcpy(&leftWord, left.data() + at, sizeof(Word));
    std::memcpy(&rightWord, right.data() + at, sizeof(Word));
    return leftWord == rightWord;
  };
  if (size >= 8) {
    for (std::size_t at = 0; at + 8 < size; at += 8) {
      if (!sameAt(at, std::uint64_t{})) {
        return false;
      }
    }
    return sameAt(size - 8, std::uint64_t{});
  }
  if (size >= 4) {
    return sameAt(0, std::uint32_t{}) && sameAt(size - 4, std::uint32_t{});
  }
  return left == right;
}

// Millions of keys are looked up: no two keys of one kind share both length and first letter, so
// a key is compared whole at most once.
template <std::size_t N>
Field fieldOf(const KeyedField (&fields)[N], std::string_view key) {
  if (key.empty()) {
    return Field::unknown;
  }
  for (const KeyedField& candidate : fields) {
    if (candidate.key.size() == key.size() && candidate.key.front() == key.front() && sameBytes(candidate.key, key)) {
      return candidate.field;
    }
  }
  return Field::unknown;
}

template <std::size_t N>
std::string_view keyOf(const KeyedField (&fields)[N], Field field) {
  for (const KeyedField& candidate : fields) {
    if (candidate.field == field) {
      return candidate.key;
    }
  }
  return {};
}

// The first required field of `fields` that `present` lacks.
template <std::size_t N>
std::optional<std::string_view> firstMissing(const KeyedField (&fields)[N], std::uint32_t present) {
  for (const KeyedField& candidate : fields) {
    if (candidate.required && (present & bit(candidate.field)) == 0) {
      return candidate.key;
    }
  }
  return std::nullopt;
}

// A node whose object is still being read.
struct OpenNode {
  SavedScanNode node;  // its children are added when their array ends
  std::optional<std::string> nameBytes;
  std::uint32_t present = 0;
  std::size_t position = 0;          // its index in the parent's children array
  std::size_t childCount = 0;        // children read so far in its children array
  std::size_t firstClosedChild = 0;  // where its children begin in the reader's closed children
};

class DocumentReader final : public JsonEventHandler {
 public:
  // With a policy, the reader checks instead of keeping: nodes below the root are dropped as
  // they close, after validate's checks of a node on its own and a look at the order of names.
  explicit DocumentReader(const SavedScanImportPolicy* checking)
      : checking_(checking),
        childrenMemory_(checking == nullptr ? SavedScanNodes::allocator_type::ofNewArena()
                                            : SavedScanNodes::allocator_type()) {}

  bool null() override;
  bool boolean(bool value) override;
  bool integer(std::int64_t value) override;
  bool unsignedInteger(std::uint64_t value) override;
  bool number(double value) override;
  bool string(std::string_view value) override;
  bool beginObject() override;
  bool key(std::string_view name) override;
  bool endObject() override;
  bool beginArray() override;
  bool endArray() override;

  JsonResult<SavedScanDocument> result(JsonEventReadOutcome outcome);
  // After a checking read: whether the document may break a rule of validate.
  bool mayBreakARule() const noexcept { return mayBreakARule_; }
  // The deepest nesting of arrays and objects read, the top-level value being 1.
  std::int64_t deepestNesting() const noexcept { return deepestNesting_; }

 private:
  // Skipping the value of an unknown key, or building an embedded record: true when the event
  // was taken that way (its answer in `answer`). `nesting` is +1 for a begin, -1 for an end.
  template <typename Event>
  bool divert(int nesting, Event event, bool& answer);
  bool finishBuilt();
  void nest(int change) noexcept {
    nesting_ += change;
    deepestNesting_ = std::max(deepestNesting_, nesting_);
  }

  // A scalar value for the pending field; `take` stores it and answers whether the field takes
  // such a value. Elements of arrays and the top level take no scalars.
  template <typename Take>
  bool scalar(Take take);
  bool arrayElementString(std::string_view value);
  bool openValueObject();
  bool openValueArray();

  bool closeNode();
  // When checking, a node below the root keeps its name here rather than in a NodeName of its own,
  // so that reading millions of names allocates nothing: the room of each depth is reused.
  bool keepsNameAside() const noexcept { return checking_ != nullptr && nodes_.size() > 1; }
  std::string& nameAside() { return namesAside_[nodes_.size() - 1]; }
  void setName(std::string_view name);
  void check(const OpenNode& closing, std::size_t depth);
  void closeChildren();
  bool closeSourceRoot();
  bool closeDocument();
  void settle(Field field) { markPresent(field); }
  void markPresent(Field field);
  void markAbsent(Field field);

  bool fail(JsonDecodeErrorCode code, std::string keyPath);
  bool failHere(JsonDecodeErrorCode code) { return fail(code, fieldPath(pending_)); }
  std::string nodePath(std::size_t depth) const;  // of the node at nodes_[depth - 1]
  std::string fieldPath(Field field) const;
  std::string elementPath() const;

  const SavedScanImportPolicy* checking_;
  // Where the document's children arrays go: one arena of huge pages for the whole tree, since
  // first touching the memory of millions of nodes a 4 KiB page at a time costs more than reading
  // them. A checking read keeps no arrays.
  SavedScanNodes::allocator_type childrenMemory_;
  std::int64_t nodesChecked_ = 0;
  bool mayBreakARule_ = false;
  std::int64_t nesting_ = 0;
  std::int64_t deepestNesting_ = 0;
  // When checking, by depth: the name of the node open there (keepsNameAside), and the name of the
  // child that closed last below it.
  std::vector<std::string> namesAside_;
  std::vector<std::string> lastChildNames_;

  std::vector<Frame> frames_;
  std::vector<OpenNode> nodes_;
  // Nodes read whole whose parent's children array has not ended yet, in text order: when the
  // array ends, they move into a vector of exactly their number.
  SavedScanNodes closedChildren_;
  Field pending_ = Field::none;
  std::size_t skipping_ = 0;  // the nesting of the unknown value being skipped
  std::optional<JsonValueBuilder> builder_;
  Field building_ = Field::none;

  std::uint32_t documentPresent_ = 0;
  std::uint32_t sourceRootPresent_ = 0;
  std::int64_t schemaVersion_ = 0;
  std::string formatIdentifier_;
  Uuid documentID_;
  Timestamp capturedAt_{};
  SavedScanSourceRoot sourceRoot_;
  std::optional<std::string> labelBytes_;
  std::optional<SavedScanNode> root_;
  std::optional<ScanCoverageSnapshot> coverage_;
  std::optional<StorageAccountingResult> storageAccounting_;
  std::vector<SavedScanPrivacyWarning> privacyWarnings_;
  std::optional<JsonDecodeError> error_;
};

// --- where things are -------------------------------------------------------------------------

std::string DocumentReader::nodePath(std::size_t depth) const {
  std::string path = "root";
  for (std::size_t index = 1; index < depth; ++index) {
    path += fmt::format(".children[{}]", nodes_[index].position);
  }
  return path;
}

std::string DocumentReader::fieldPath(Field field) const {
  switch (frames_.empty() ? Frame::document : frames_.back()) {
    case Frame::sourceRoot:
      return fmt::format("sourceRoot.{}", keyOf(kSourceRootFields, field));
    case Frame::node:
      return fmt::format("{}.{}", nodePath(nodes_.size()), keyOf(kNodeFields, field));
    default:
      return std::string(keyOf(kDocumentFields, field));
  }
}

std::string DocumentReader::elementPath() const {
  if (frames_.back() == Frame::privacyWarnings) {
    return fmt::format("privacyWarnings[{}]", privacyWarnings_.size());
  }
  return fmt::format("{}.children[{}]", nodePath(nodes_.size()), nodes_.back().childCount);
}

bool DocumentReader::fail(JsonDecodeErrorCode code, std::string keyPath) {
  error_ = JsonDecodeError{code, std::move(keyPath), {}, {}};
  return false;
}

void DocumentReader::markPresent(Field field) {
  switch (frames_.back()) {
    case Frame::document:
      documentPresent_ |= bit(field);
      return;
    case Frame::sourceRoot:
      sourceRootPresent_ |= bit(field);
      return;
    default:
      nodes_.back().present |= bit(field);
  }
}

void DocumentReader::markAbsent(Field field) {
  switch (frames_.back()) {
    case Frame::document:
      documentPresent_ &= ~bit(field);
      if (field == Field::storageAccounting) {
        storageAccounting_.reset();
      }
      return;
    case Frame::sourceRoot:
      sourceRootPresent_ &= ~bit(field);
      if (field == Field::labelBytes) {
        labelBytes_.reset();
      }
      return;
    default:
      nodes_.back().present &= ~bit(field);
      if (field == Field::nameBytes) {
        nodes_.back().nameBytes.reset();
      }
  }
}

// --- values skipped or built aside ----------------------------------------------------------

template <typename Event>
bool DocumentReader::divert(int nesting, Event event, bool& answer) {
  if (skipping_ > 0) {
    skipping_ = static_cast<std::size_t>(static_cast<std::ptrdiff_t>(skipping_) + nesting);
    answer = true;
    return true;
  }
  if (builder_) {
    answer = event(*builder_) && (!builder_->isComplete() || finishBuilt());
    return true;
  }
  return false;
}

bool DocumentReader::finishBuilt() {
  const nlohmann::json json = builder_->take();
  builder_.reset();
  if (building_ == Field::coverage) {
    auto coverage = ScanCoverageSnapshot::fromJson(json);
    if (!coverage) {
      error_ = coverage.error().inside("coverage");
      return false;
    }
    coverage_ = std::move(*coverage);
  } else {
    auto accounting = StorageAccountingResult::fromJson(json);
    if (!accounting) {
      error_ = accounting.error().inside("storageAccounting");
      return false;
    }
    storageAccounting_ = std::move(*accounting);
  }
  settle(building_);
  return true;
}

// --- scalars ------------------------------------------------------------------------------------

template <typename Take>
bool DocumentReader::scalar(Take take) {
  if (frames_.empty()) {
    return fail(JsonDecodeErrorCode::wrongType, {});
  }
  if (frames_.back() == Frame::children || frames_.back() == Frame::privacyWarnings) {
    return fail(JsonDecodeErrorCode::wrongType, elementPath());
  }
  if (pending_ != Field::unknown) {
    if (!take()) {
      return error_ ? false : failHere(JsonDecodeErrorCode::wrongType);
    }
    settle(pending_);
  }
  pending_ = Field::none;
  return true;
}

bool DocumentReader::null() {
  bool answer = false;
  if (divert(0, [](JsonValueBuilder& builder) { return builder.null(); }, answer)) {
    return answer;
  }
  if (frames_.empty() || frames_.back() == Frame::children || frames_.back() == Frame::privacyWarnings) {
    return scalar([] { return false; });
  }
  // A key holding null counts as missing.
  const Field field = std::exchange(pending_, Field::none);
  if (field != Field::unknown) {
    markAbsent(field);
  }
  return true;
}

// No field of the document is a Boolean or a fractional number.
bool DocumentReader::boolean(bool value) {
  bool answer = false;
  if (divert(0, [value](JsonValueBuilder& builder) { return builder.boolean(value); }, answer)) {
    return answer;
  }
  return scalar([] { return false; });
}

bool DocumentReader::number(double value) {
  bool answer = false;
  if (divert(0, [value](JsonValueBuilder& builder) { return builder.number(value); }, answer)) {
    return answer;
  }
  return scalar([] { return false; });
}

bool DocumentReader::integer(std::int64_t value) {
  bool answer = false;
  if (divert(0, [value](JsonValueBuilder& builder) { return builder.integer(value); }, answer)) {
    return answer;
  }
  return scalar([&] {
    switch (pending_) {
      case Field::schemaVersion:
        schemaVersion_ = value;
        return true;
      case Field::fileCount:
        nodes_.back().node.fileCount = value;
        return true;
      case Field::sizeBytes:
        nodes_.back().node.sizeBytes = value;
        return true;
      default:
        return false;
    }
  });
}

bool DocumentReader::unsignedInteger(std::uint64_t value) {
  bool answer = false;
  if (divert(0, [value](JsonValueBuilder& builder) { return builder.unsignedInteger(value); }, answer)) {
    return answer;
  }
  return scalar([&] {
    if (pending_ == Field::schemaVersion || pending_ == Field::fileCount || pending_ == Field::sizeBytes) {
      failHere(JsonDecodeErrorCode::valueOutOfRange);  // beyond 64 signed bits
    }
    return false;
  });
}

template <typename E>
bool assignRawValue(std::string_view text, E& target) {
  if (auto value = fromRawValue<E>(text)) {
    target = *value;
    return true;
  }
  return false;
}

bool DocumentReader::string(std::string_view value) {
  bool answer = false;
  if (divert(0, [value](JsonValueBuilder& builder) { return builder.string(value); }, answer)) {
    return answer;
  }
  if (!frames_.empty() && frames_.back() == Frame::privacyWarnings) {
    return arrayElementString(value);
  }
  return scalar([&] {
    const auto malformedUnless = [&](bool ok) { return ok || failHere(JsonDecodeErrorCode::malformedText); };
    const auto unknownUnless = [&](bool ok) { return ok || failHere(JsonDecodeErrorCode::unknownRawValue); };
    switch (pending_) {
      case Field::formatIdentifier:
        formatIdentifier_.assign(value);
        return true;
      case Field::documentID: {
        const auto uuid = Uuid::fromText(value);
        documentID_ = uuid.value_or(Uuid{});
        return malformedUnless(uuid.has_value());
      }
      case Field::capturedAt: {
        const auto date = parseDate(value);
        capturedAt_ = date.value_or(Timestamp{});
        return malformedUnless(date.has_value());
      }
      case Field::sourceKind:
        return unknownUnless(assignRawValue(value, sourceRoot_.kind));
      case Field::label:
        sourceRoot_.label.assign(value);
        return true;
      case Field::labelBytes:
        labelBytes_.emplace(value);
        return true;
      case Field::kind:
        return unknownUnless(assignRawValue(value, nodes_.back().node.kind));
      case Field::modifiedAt: {
        const auto date = parseDate(value);
        nodes_.back().node.modifiedAt = date.value_or(Timestamp{});
        return malformedUnless(date.has_value());
      }
      case Field::name:
        setName(value);
        return true;
      case Field::nameBytes:
        nodes_.back().nameBytes.emplace(value);
        return true;
      default:
        return false;
    }
  });
}

bool DocumentReader::arrayElementString(std::string_view value) {
  if (auto warning = fromRawValue<SavedScanPrivacyWarning>(value)) {
    privacyWarnings_.push_back(*warning);
    return true;
  }
  return fail(JsonDecodeErrorCode::unknownRawValue, elementPath());
}

// --- objects and arrays -----------------------------------------------------------------------

bool DocumentReader::beginObject() {
  nest(1);
  bool answer = false;
  if (divert(1, [](JsonValueBuilder& builder) { return builder.beginObject(); }, answer)) {
    return answer;
  }
  if (frames_.empty()) {
    frames_.push_back(Frame::document);
    return true;
  }
  if (frames_.back() == Frame::privacyWarnings) {
    return fail(JsonDecodeErrorCode::wrongType, elementPath());
  }
  if (frames_.back() == Frame::children) {
    OpenNode& child = nodes_.emplace_back();
    child.position = nodes_[nodes_.size() - 2].childCount;
    if (checking_ != nullptr && namesAside_.size() < nodes_.size()) {
      namesAside_.resize(nodes_.size());
      lastChildNames_.resize(nodes_.size());
    }
    frames_.push_back(Frame::node);
    return true;
  }
  return openValueObject();
}

bool DocumentReader::openValueObject() {
  const Field field = std::exchange(pending_, Field::none);
  switch (field) {
    case Field::unknown:
      skipping_ = 1;
      return true;
    case Field::root:
      nodes_.push_back({});
      frames_.push_back(Frame::node);
      return true;
    case Field::sourceRoot:
      sourceRootPresent_ = 0;
      labelBytes_.reset();
      frames_.push_back(Frame::sourceRoot);
      return true;
    case Field::coverage:
    case Field::storageAccounting:
      building_ = field;
      builder_.emplace();
      return builder_->beginObject();
    default:
      return fail(JsonDecodeErrorCode::wrongType, fieldPath(field));
  }
}

bool DocumentReader::beginArray() {
  nest(1);
  bool answer = false;
  if (divert(1, [](JsonValueBuilder& builder) { return builder.beginArray(); }, answer)) {
    return answer;
  }
  if (frames_.empty()) {
    return fail(JsonDecodeErrorCode::wrongType, {});
  }
  if (frames_.back() == Frame::children || frames_.back() == Frame::privacyWarnings) {
    return fail(JsonDecodeErrorCode::wrongType, elementPath());
  }
  return openValueArray();
}

bool DocumentReader::openValueArray() {
  const Field field = std::exchange(pending_, Field::none);
  switch (field) {
    case Field::unknown:
      skipping_ = 1;
      return true;
    case Field::children: {
      OpenNode& open = nodes_.back();
      open.node.children.clear();  // a repeated key keeps its last value
      open.childCount = 0;
      open.firstClosedChild = closedChildren_.size();
      frames_.push_back(Frame::children);
      return true;
    }
    case Field::privacyWarnings:
      privacyWarnings_.clear();
      frames_.push_back(Frame::privacyWarnings);
      return true;
    case Field::coverage:
    case Field::storageAccounting:
      building_ = field;
      builder_.emplace();
      return builder_->beginArray();
    default:
      return fail(JsonDecodeErrorCode::wrongType, fieldPath(field));
  }
}

bool DocumentReader::key(std::string_view name) {
  bool answer = false;
  if (divert(0, [name](JsonValueBuilder& builder) { return builder.key(name); }, answer)) {
    return answer;
  }
  switch (frames_.back()) {
    case Frame::document:
      pending_ = fieldOf(kDocumentFields, name);
      return true;
    case Frame::sourceRoot:
      pending_ = fieldOf(kSourceRootFields, name);
      return true;
    default:
      pending_ = fieldOf(kNodeFields, name);
      return true;
  }
}

bool DocumentReader::endArray() {
  nest(-1);
  bool answer = false;
  if (divert(-1, [](JsonValueBuilder& builder) { return builder.endArray(); }, answer)) {
    return answer;
  }
  const Frame closed = frames_.back();
  frames_.pop_back();
  if (closed == Frame::children) {
    closeChildren();
  }
  settle(closed == Frame::children ? Field::children : Field::privacyWarnings);
  return true;
}

void DocumentReader::closeChildren() {
  OpenNode& open = nodes_.back();
  const auto first = closedChildren_.begin() + static_cast<std::ptrdiff_t>(open.firstClosedChild);
  if (first == closedChildren_.end()) {
    return;  // a file's empty array holds no memory, nor the arena
  }
  SavedScanNodes children(childrenMemory_);
  children.reserve(static_cast<std::size_t>(closedChildren_.end() - first));
  std::move(first, closedChildren_.end(), std::back_inserter(children));
  open.node.children = std::move(children);
  closedChildren_.erase(first, closedChildren_.end());
}

bool DocumentReader::endObject() {
  nest(-1);
  bool answer = false;
  if (divert(-1, [](JsonValueBuilder& builder) { return builder.endObject(); }, answer)) {
    return answer;
  }
  switch (frames_.back()) {
    case Frame::node:
      return closeNode();
    case Frame::sourceRoot:
      return closeSourceRoot();
    default:
      return closeDocument();
  }
}

bool DocumentReader::closeNode() {
  OpenNode& open = nodes_.back();
  if (auto missing = firstMissing(kNodeFields, open.present)) {
    return fail(JsonDecodeErrorCode::missingKey, fmt::format("{}.{}", nodePath(nodes_.size()), *missing));
  }
  if (open.nameBytes) {
    auto name = fileNameFromJsonForm({}, open.nameBytes);
    if (!name) {
      return fail(JsonDecodeErrorCode::malformedText, fmt::format("{}.nameBase64", nodePath(nodes_.size())));
    }
    setName(*name);
  }
  if (checking_ != nullptr) {
    check(open, nodes_.size());
  }
  SavedScanNode node = std::move(open.node);
  nodes_.pop_back();
  frames_.pop_back();
  if (nodes_.empty()) {
    root_ = std::move(node);
    settle(Field::root);
    return true;
  }
  OpenNode& parent = nodes_.back();
  parent.childCount += 1;
  if (checking_ != nullptr) {
    std::swap(lastChildNames_[nodes_.size() - 1], namesAside_[nodes_.size()]);
  } else {
    closedChildren_.push_back(std::move(node));
  }
  return true;
}

void DocumentReader::setName(std::string_view name) {
  if (keepsNameAside()) {
    nameAside().assign(name);
  } else {
    nodes_.back().node.name = NodeName(name);
  }
}

// Any failure only marks the document: the text is still read to its end, since a fault of
// decoding anywhere in it comes before every rule of validate.
void DocumentReader::check(const OpenNode& closing, std::size_t depth) {
  nodesChecked_ += 1;
  const std::string_view name = depth > 1 ? std::string_view(namesAside_[depth - 1]) : closing.node.name.view();
  if (!SavedScanDocument::validateNode(closing.node, static_cast<std::int64_t>(depth), nodesChecked_, *checking_) ||
      !SavedScanDocument::validatePlace(name, closing.node.kind, closing.childCount, static_cast<std::int64_t>(depth))) {
    mayBreakARule_ = true;
  }
  if (depth > 1) {
    const OpenNode& parent = nodes_[depth - 2];
    if (parent.childCount > 0 && !(lastChildNames_[depth - 2] < namesAside_[depth - 1])) {
      mayBreakARule_ = true;
    }
  }
}

bool DocumentReader::closeSourceRoot() {
  if (auto missing = firstMissing(kSourceRootFields, sourceRootPresent_)) {
    return fail(JsonDecodeErrorCode::missingKey, fmt::format("sourceRoot.{}", *missing));
  }
  auto label = fileNameFromJsonForm(std::move(sourceRoot_.label), labelBytes_);
  if (!label) {
    return fail(JsonDecodeErrorCode::malformedText, "sourceRoot.labelBase64");
  }
  sourceRoot_.label = std::move(*label);
  frames_.pop_back();
  settle(Field::sourceRoot);
  return true;
}

bool DocumentReader::closeDocument() {
  if (auto missing = firstMissing(kDocumentFields, documentPresent_)) {
    return fail(JsonDecodeErrorCode::missingKey, std::string(*missing));
  }
  frames_.pop_back();
  return true;
}

JsonResult<SavedScanDocument> DocumentReader::result(JsonEventReadOutcome outcome) {
  if (outcome == JsonEventReadOutcome::stopped && error_) {
    return std::unexpected(*error_);
  }
  if (outcome != JsonEventReadOutcome::complete) {
    return std::unexpected(JsonDecodeError{JsonDecodeErrorCode::invalidJson, {}, {}, {}});
  }
  return SavedScanDocument{schemaVersion_,        std::move(formatIdentifier_), documentID_,
                           capturedAt_,           std::move(sourceRoot_),       std::move(*root_),
                           std::move(*coverage_), std::move(storageAccounting_), std::move(privacyWarnings_)};
}

}  // namespace

JsonResult<SavedScanDocument> readSavedScanDocumentJson(const std::string& text) {
  DocumentReader reader(nullptr);
  const JsonEventReadOutcome outcome = readJsonEvents(text, reader);
  return reader.result(outcome);
}

JsonResult<SavedScanDocument> readSavedScanDocumentJsonInPlace(std::string& text) {
  DocumentReader reader(nullptr);
  const JsonEventReadOutcome outcome = readJsonEventsInPlace(text, reader);
  return reader.result(outcome);
}

namespace {

// checkSavedScanDocumentJson over what `readEvents` reads with the reader it is given.
template <typename ReadEvents>
JsonResult<SavedScanReadBack> checkedReadBack(const SavedScanImportPolicy& policy, ReadEvents readEvents) {
  DocumentReader reader(&policy);
  const JsonEventReadOutcome outcome = readEvents(reader);
  auto skeleton = reader.result(outcome);  // the document with its root alone
  if (!skeleton) {
    return std::unexpected(skeleton.error());
  }
  if (reader.mayBreakARule() || reader.deepestNesting() > policy.textNestingLimit() || !skeleton->validateHeader()) {
    return SavedScanReadBack::mayBreakARule;
  }
  return SavedScanReadBack::valid;
}

}  // namespace

JsonResult<SavedScanReadBack> checkSavedScanDocumentJson(const std::string& text, const SavedScanImportPolicy& policy) {
  return checkedReadBack(policy, [&](DocumentReader& reader) { return readJsonEvents(text, reader); });
}

JsonResult<SavedScanReadBack> checkSavedScanDocumentJson(JsonTextPieces& text, const SavedScanImportPolicy& policy) {
  return checkedReadBack(policy, [&](DocumentReader& reader) { return readJsonEvents(text, reader); });
}

}  // namespace quorrel
