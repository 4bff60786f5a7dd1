/*
 * Recognises local AI-model files, bulky tool storage and package folders from names, kinds and
 * paths alone; no file is opened. Model files can be judged in two ways: from a full path, which
 * is lower-cased and split into components, or during a walk, where a store hint is handed down
 * from folder to folder and combined with the parent's name. Both share the same name tests, which
 * expect lower-cased text. Cheap checks run first, so that most items are dismissed before a path
 * is split. Storage recognition likewise scans the raw path for a few words before it compares
 * whole components.
 */
#include "Quorrel/layout/LocalModelArtifactClassifier.h"

#include <algorithm>
#include <array>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using Components = std::vector<std::string_view>;

// A path lower-cased once and split at "/" into its non-empty components, which point into it.
class LoweredPath {
 public:
  // The views in components_ point into text_, so text_ is filled first and not changed
  // afterwards. One more than the number of slashes is the most pieces there can be; empty ones
  // are dropped, so "/Users//a/" gives "users" and "a".
  explicit LoweredPath(std::string_view path) : text_(LowercasedText(path).view()) {
    components_.reserve(static_cast<std::size_t>(std::ranges::count(text_, '/')) + 1);
    std::string_view rest = text_;
    while (!rest.empty()) {
      const std::size_t slash = rest.find('/');
      const std::string_view piece = rest.substr(0, slash);
      if (!piece.empty()) {
        components_.push_back(piece);
      }
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    }
  }
  // A copy's views would still point into the source's text. Declaring these also keeps the class
  // from being moved.
  LoweredPath(const LoweredPath&) = delete;
  LoweredPath& operator=(const LoweredPath&) = delete;

  const Components& components() const { return components_; }

 private:
  std::string text_;
  Components components_;
};

constexpr std::array<std::string_view, 3> kModelFileExtensions{"gguf", "ggml", "safetensors"};

// The last non-empty piece of a name split at ".": "gguf" for "GGUF" and for "weights.gguf.".
std::string_view lastDotPiece(std::string_view name) {
  while (name.ends_with('.')) {
    name.remove_suffix(1);
  }
  const std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? name : name.substr(dot + 1);
}

bool hasComponent(const Components& components, std::string_view wanted) {
  return std::ranges::find(components, wanted) != components.end();
}

// Some component `first` directly followed by `second`.
bool containsAdjacentComponents(const Components& components, std::string_view first, std::string_view second) {
  // Written as index + 1 < size, because size - 1 would wrap round on an empty list.
  for (std::size_t index = 0; index + 1 < components.size(); ++index) {
    if (components[index] == first && components[index + 1] == second) {
      return true;
    }
  }
  return false;
}

// The components of `run`, consecutive and in order, somewhere in the path.
bool containsComponentRun(const Components& components, std::initializer_list<std::string_view> run) {
  const auto found = std::ranges::search(components, run);
  return !found.empty();
}

// The length in hexadecimal digits of `text` (ASCII 0-9 and a-f, and their full-width forms),
// or nothing when any character is something else. Each such digit is one character on its own.
std::optional<std::size_t> hexDigitCount(std::string_view text) {
  // Counts characters, not bytes: a full-width digit advances the index by three but the count by
  // one. Empty text gives 0, not nothing.
  std::size_t count = 0;
  for (std::size_t index = 0; index < text.size(); ++count) {
    const auto byte = static_cast<unsigned char>(text[index]);
    if ((byte >= '0' && byte <= '9') || (byte >= 'a' && byte <= 'f')) {
      index += 1;
      continue;
    }
    // U+FF10-FF19 (full-width 0-9) are EF BC 90-99; U+FF41-FF46 (full-width a-f) EF BD 81-86.
    if (byte == 0xEF && index + 2 < text.size()) {
      const auto second = static_cast<unsigned char>(text[index + 1]);
      const auto third = static_cast<unsigned char>(text[index + 2]);
      if ((second == 0xBC && third >= 0x90 && third <= 0x99) || (second == 0xBD && third >= 0x81 && third <= 0x86)) {
        index += 3;
        continue;
      }
    }
    return std::nullopt;
  }
  return count;
}

// The tool whose store a folder opens, judged from its lower-cased name and its parent's.
std::optional<LocalModelArtifactProvider> storeOpenedBy(std::string_view lowercasedParent,
                                                        std::string_view lowercasedName) {
  if (lowercasedName == ".ollama" || (lowercasedParent == "models" && lowercasedName == "blobs")) {
    return LocalModelArtifactProvider::ollama;
  }
  if (lowercasedName == ".lmstudio") {
    return LocalModelArtifactProvider::lmStudio;
  }
  if (lowercasedName == ".mtplx") {
    return LocalModelArtifactProvider::mtplx;
  }
  if (lowercasedName.starts_with("models--")) {
    return LocalModelArtifactProvider::huggingFace;
  }
  return std::nullopt;
}

// A path through several stores takes the first of these that it opens.
constexpr std::array<LocalModelArtifactProvider, 4> kStoreHintPrecedence{
    LocalModelArtifactProvider::ollama, LocalModelArtifactProvider::lmStudio, LocalModelArtifactProvider::mtplx,
    LocalModelArtifactProvider::huggingFace};

// Looks at every component and keeps the best rank, so depth in the path does not matter:
// "/models--x/.ollama/f" first finds rank 3, then rank 0, and gives ollama.
std::optional<LocalModelArtifactProvider> hintOf(const Components& components) {
  std::optional<std::size_t> first;
  for (std::size_t index = 0; index < components.size(); ++index) {
    const std::string_view parent = index > 0 ? components[index - 1] : std::string_view{};
    if (const auto provider = storeOpenedBy(parent, components[index])) {
      // Each provider that storeOpenedBy can return must be listed in kStoreHintPrecedence; a
      // missing one would get the rank 4, past the array's end, and be used as an index below.
      const auto rank = static_cast<std::size_t>(std::ranges::find(kStoreHintPrecedence, *provider) -
                                                 kStoreHintPrecedence.begin());
      first = std::min(first.value_or(rank), rank);
    }
  }
  return first ? std::optional(kStoreHintPrecedence[*first]) : std::nullopt;
}

bool isHuggingFaceBlob(std::string_view lowercasedName, const Components& components) {
  const std::size_t n = components.size();
  if (n < 3 || components[n - 2] != "blobs") {
    return false;
  }
  // The search leaves out the last two components, the "blobs" folder and the file itself: only a
  // folder above "blobs" may supply the "models--" name. That is why at least three components are
  // needed.
  const bool inModelsFolder = std::any_of(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(n - 2),
                                          [](std::string_view c) { return c.starts_with("models--"); });
  return inModelsFolder && LocalModelArtifactClassifier::isHexDigestName(lowercasedName);
}

// The stores in which a weights file name is proof enough. An empty hint equals neither and gives
// false.
bool isStoreProvider(std::optional<LocalModelArtifactProvider> hint) {
  return hint == LocalModelArtifactProvider::lmStudio || hint == LocalModelArtifactProvider::huggingFace;
}

constexpr LocalModelArtifact highConfidence(LocalModelArtifactProvider provider) {
  return {provider, LocalModelArtifactConfidence::high};
}

char asciiLowered(char byte) { return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte; }

// Whether `word` (lower-case ASCII) stands in `text` at `start`, ignoring ASCII case.
bool wordAt(std::string_view text, std::size_t start, std::string_view word) {
  // `start` must not lie past the end of `text`, or the subtraction would wrap round.
  if (text.size() - start < word.size()) {
    return false;
  }
  for (std::size_t index = 0; index < word.size(); ++index) {
    if (asciiLowered(text[start + index]) != word[index]) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::vector<std::string> LocalModelArtifactClassifier::lowercasedPathComponents(std::string_view path) {
  const LoweredPath lowered(path);
  // Copied into strings of their own, since the views end with `lowered`.
  return {lowered.components().begin(), lowered.components().end()};
}

std::optional<LocalModelArtifactProvider> LocalModelArtifactClassifier::providerHint(
    const std::vector<std::string>& components) {
  return hintOf(Components(components.begin(), components.end()));
}

std::optional<LocalModelArtifactProvider> LocalModelArtifactClassifier::providerHintEntering(
    std::optional<LocalModelArtifactProvider> inherited, std::string_view parentName, std::string_view name,
    NodeKind kind) {
  // The first store entered holds for everything below it; a nested store does not replace it, and
  // no further text work is done.
  if (inherited) {
    return inherited;
  }
  // Only names starting like a store's are lower-cased: a walk passes thousands of others.
  if (kind != NodeKind::directory || name.empty() ||
      std::string_view(".mMbB").find(name.front()) == std::string_view::npos) {
    return std::nullopt;
  }
  return storeOpenedBy(LowercasedText(parentName).view(), LowercasedText(name).view());
}

bool LocalModelArtifactClassifier::isBlobsFolderName(std::string_view name) {
  return LowercasedText(name).view() == "blobs";
}

bool LocalModelArtifactClassifier::isModelFileName(std::string_view lowercasedName) {
  // Only the last piece counts: "model.q4.gguf" passes, "model.gguf.part" does not.
  return std::ranges::find(kModelFileExtensions, lastDotPiece(lowercasedName)) != kModelFileExtensions.end();
}

bool LocalModelArtifactClassifier::isWeightsFileName(std::string_view lowercasedName) {
  // The prefix and suffix together take in numbered shards such as
  // "pytorch_model-00001-of-00002.bin".
  return lowercasedName == "model.bin" || lowercasedName == "pytorch_model.bin" ||
         (lowercasedName.starts_with("pytorch_model-") && lowercasedName.ends_with(".bin"));
}

bool LocalModelArtifactClassifier::isHexDigestName(std::string_view lowercasedName) {
  if (lowercasedName.size() < 40) {
    return false;  // fewer bytes than the shortest digest has digits
  }
  std::string_view digest = lowercasedName;
  // An unfinished download is judged by the digits before its suffix. The length check above
  // counted the suffix too, so a 40-byte name may have only 29 digits left here; the exact count
  // below turns it down.
  if (digest.ends_with(".incomplete")) {
    digest.remove_suffix(std::string_view(".incomplete").size());
  }
  const auto count = hexDigitCount(digest);
  // An empty count equals neither number, so a name with any other character fails.
  return count == 40 || count == 64;
}

// The gate before classifyLowercased splits a path. It must let through every name that the later
// tests could accept, so a new kind of store file has to be added here too; letting through too
// much only costs time.
bool LocalModelArtifactClassifier::namesStoreFile(std::string_view lowercasedName) {
  return isWeightsFileName(lowercasedName) || lowercasedName.starts_with("sha256-") ||
         lowercasedName.starts_with("sha256:") || isHexDigestName(lowercasedName);
}

std::string_view LocalModelArtifactClassifier::removingPartialSuffix(std::string_view text) {
  constexpr std::string_view marker = "-partial";
  // Only the first marker is looked at. "abc-partial" and "abc-partial-3" both become "abc", while
  // "abc-partialx" comes back whole.
  const std::size_t at = text.find(marker);
  if (at == std::string_view::npos) {
    return text;
  }
  const std::string_view rest = text.substr(at + marker.size());
  if (rest.empty() || (rest.front() == '-' && consistsOfNumbers(rest.substr(1)))) {
    return text.substr(0, at);
  }
  return text;
}

bool LocalModelArtifactClassifier::isOllamaBlobName(std::string_view lowercasedName) {
  if (!lowercasedName.starts_with("sha256-") && !lowercasedName.starts_with("sha256:")) {
    return false;
  }
  // Both prefixes are seven bytes long. What follows must be exactly 64 digits once a partial
  // suffix is gone, so an unfinished blob such as "sha256-", 64 digits and "-partial-2" still
  // counts.
  const auto count = hexDigitCount(removingPartialSuffix(lowercasedName.substr(7)));
  return count == 64;
}

std::optional<LocalModelArtifact> LocalModelArtifactClassifier::classify(std::string_view name, NodeKind kind,
                                                                         std::string_view path) {
  // Tested here as well as in classifyLowercased, so that folders and links do not pay for
  // lower-casing their names.
  if (kind != NodeKind::file) {
    return std::nullopt;
  }
  return classifyLowercased(LowercasedText(name).view(), kind, path);
}

// `lower` must be the lower-cased name of the item at `path`, and `path` must include that name:
// the component before the last is taken for its folder.
std::optional<LocalModelArtifact> LocalModelArtifactClassifier::classifyLowercased(std::string_view lower,
                                                                                   NodeKind kind,
                                                                                   std::string_view path) {
  if (kind != NodeKind::file) {
    return std::nullopt;
  }
  // A model extension is enough without any store; a store in the path names the provider and
  // raises the confidence from medium to high.
  if (isModelFileName(lower)) {
    if (const auto hint = hintOf(LoweredPath(path).components())) {
      return highConfidence(*hint);
    }
    return LocalModelArtifact{LocalModelArtifactProvider::generic, LocalModelArtifactConfidence::medium};
  }
  if (!namesStoreFile(lower)) {
    return std::nullopt;
  }
  const bool weights = isWeightsFileName(lower);
  const LoweredPath lowered(path);
  const Components& components = lowered.components();
  const std::size_t n = components.size();
  // An empty path, or one of slashes alone, has no components.
  if (n == 0) {
    return std::nullopt;
  }
  // The folder and the digest name together are proof, so no other part of the path needs to point
  // to ollama.
  if (n >= 2 && components[n - 2] == "blobs" && isOllamaBlobName(lower)) {
    return highConfidence(LocalModelArtifactProvider::ollama);
  }
  if (isHuggingFaceBlob(lower, components)) {
    return highConfidence(LocalModelArtifactProvider::huggingFace);
  }
  // These file names are too common to count by themselves: a store from isStoreProvider must be
  // in the path.
  if (weights) {
    if (const auto hint = hintOf(components); isStoreProvider(hint)) {
      return highConfidence(*hint);
    }
  }
  return std::nullopt;
}

// The walk's counterpart of classify: the hint stands in for the path. It gives high confidence or
// nothing, so a model file outside any known store, which classify reports as generic, is not
// reported here.
std::optional<LocalModelArtifact> LocalModelArtifactClassifier::classifyWithHint(
    std::string_view name, NodeKind kind, std::optional<LocalModelArtifactProvider> hint,
    std::optional<std::string_view> parentName) {
  if (kind != NodeKind::file) {
    return std::nullopt;
  }
  // Most items have neither a hint nor a "blobs" folder: they are passed over before their own
  // name is lower-cased.
  const bool inBlobs = parentName && isBlobsFolderName(*parentName);
  if (!hint && !inBlobs) {
    return std::nullopt;
  }
  // Kept in a variable because its view is used down to the end of the function.
  const LowercasedText lowered(name);
  const std::string_view lower = lowered.view();
  // Any hint will do for a model extension, while the weights names below need one that
  // isStoreProvider accepts.
  if (hint && isModelFileName(lower)) {
    return highConfidence(*hint);
  }
  if (isStoreProvider(hint) && isWeightsFileName(lower)) {
    return highConfidence(*hint);
  }
  if (!inBlobs) {
    return std::nullopt;
  }
  if (isOllamaBlobName(lower)) {
    return highConfidence(LocalModelArtifactProvider::ollama);
  }
  // The hint replaces isHuggingFaceBlob's search for a "models--" folder above "blobs".
  if (hint == LocalModelArtifactProvider::huggingFace && isHexDigestName(lower)) {
    return highConfidence(LocalModelArtifactProvider::huggingFace);
  }
  return std::nullopt;
}

namespace {

// Whether a NUL byte or one of the words ".ollama", ".lmstudio", "docker", "containers",
// "coresimulator", "xcode" and "steam" (any ASCII case) stands at `start`.
bool toolStorageStopsAt(std::string_view text, std::size_t start) {
  // `start` must be inside `text`. A new word needs a case here and its first two letters in
  // toolStorageCandidates, or the block search passes over it.
  switch (asciiLowered(text[start])) {
    case '\0': return true;
    case '.': return wordAt(text, start, ".ollama") || wordAt(text, start, ".lmstudio");
    case 'd': return wordAt(text, start, "docker");
    case 'c': return wordAt(text, start, "containers") || wordAt(text, start, "coresimulator");
    case 'x': return wordAt(text, start, "xcode");
    case 's': return wordAt(text, start, "steam");
    default: return false;
  }
}

#if defined(__SSE2__)
// The positions among the sixteen from `at` where a NUL stands or one of the words may start: its
// first two letters, ASCII case aside (OR-ing 0x20 lower-cases a letter and turns no other byte
// into one of these letters or a dot), one bit each. 17 bytes from `at` are read.
unsigned toolStorageCandidates(const char* at) {
  // The result may hold false candidates, such as the "do" of "downloads", because
  // toolStorageStopsAt checks each one; a start left out here would be lost.
  const __m128i raw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  const __m128i caseBit = _mm_set1_epi8(0x20);
  const __m128i first = _mm_or_si128(raw, caseBit);
  const __m128i second = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1)), caseBit);
  const auto pair = [&](char one, char two) {
    return _mm_and_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8(one)), _mm_cmpeq_epi8(second, _mm_set1_epi8(two)));
  };
  const __m128i dotWord = _mm_and_si128(
      _mm_cmpeq_epi8(first, _mm_set1_epi8('.')),
      _mm_or_si128(_mm_cmpeq_epi8(second, _mm_set1_epi8('o')), _mm_cmpeq_epi8(second, _mm_set1_epi8('l'))));
  const __m128i oWord = _mm_and_si128(
      _mm_cmpeq_epi8(second, _mm_set1_epi8('o')),
      _mm_or_si128(_mm_cmpeq_epi8(first, _mm_set1_epi8('d')), _mm_cmpeq_epi8(first, _mm_set1_epi8('c'))));
  const __m128i any = _mm_or_si128(_mm_or_si128(dotWord, oWord), _mm_or_si128(pair('x', 'c'), pair('s', 't')));
  // NUL is sought in the raw bytes, since OR-ing 0x20 makes it look like a space. Bit 0 of the
  // mask is the byte at `at`.
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_or_si128(any, _mm_cmpeq_epi8(raw, _mm_setzero_si128()))));
}
#endif

// Where `text` first holds a NUL byte or starts one of the words of toolStorageStopsAt; npos when
// nowhere. Sixteen bytes at a time where the machine allows (a short text or the last bytes
// copied out, padded with a byte that starts no word): only a NUL and a word's first two letters
// are looked at closer, and they are rare.
std::size_t toolStorageStop(std::string_view text) {
#if defined(__SSE2__)
  constexpr std::size_t kBlock = 16;
  for (std::size_t start = 0; start < text.size(); start += kBlock) {
    unsigned candidates = 0;
    // Strictly more than sixteen, because seventeen bytes are read: with exactly sixteen left, the
    // copy below is used.
    if (text.size() - start > kBlock) {
      candidates = toolStorageCandidates(text.data() + start);
    } else {
      std::array<char, kBlock + 1> padded{};
      padded.fill('\x01');
      std::ranges::copy(text.substr(start), padded.begin());
      // Drops the bits of the padding: with 5 bytes left the mask is 11111 in binary.
      candidates = toolStorageCandidates(padded.data()) & ((1U << (text.size() - start)) - 1);
    }
    // Takes the lowest bit first and then clears it, so the earliest position wins. The check
    // reads from `text` rather than the block, so a word that runs across a block's end is still
    // found.
    for (; candidates != 0; candidates &= candidates - 1) {
      const std::size_t at = start + static_cast<std::size_t>(__builtin_ctz(candidates));
      if (toolStorageStopsAt(text, at)) {
        return at;
      }
    }
  }
#else
  for (std::size_t start = 0; start < text.size(); ++start) {
    if (toolStorageStopsAt(text, start)) {
      return start;
    }
  }
#endif
  return std::string_view::npos;
}

}  // namespace

// Like the C library's search, it stops at a NUL.
bool LocalModelArtifactClassifier::pathMentionsToolStorage(std::string_view path) {
  // The search ends at whichever comes first, so a word behind a NUL does not count.
  const std::size_t stop = toolStorageStop(path);
  return stop != std::string_view::npos && path[stop] != '\0';
}

bool LocalModelArtifactClassifier::pieceMayNameToolStorage(std::string_view piece) {
  // Here a NUL also gives true, unlike in pathMentionsToolStorage: false means that the piece
  // holds neither a NUL nor any of the words.
  return toolStorageStop(piece) != std::string_view::npos;
}

std::optional<RecognizedStorageKind> LocalModelArtifactClassifier::recognizedStorageKind(NodeKind kind,
                                                                                         std::string_view path) {
  // Each rule below needs a component that contains one of the searched words, so a path without
  // them can be dropped before it is split. A rule with a new word must add it to that search.
  if (kind == NodeKind::symlink || !pathMentionsToolStorage(path)) {
    return std::nullopt;
  }
  const LoweredPath lowered(path);
  const Components& c = lowered.components();
  if (c.empty()) {
    return std::nullopt;
  }
  // The first match wins, so a ".ollama" folder inside any other tool's storage is still reported
  // as ollamaStore.
  if (hasComponent(c, ".ollama")) {
    return RecognizedStorageKind::ollamaStore;
  }
  if (hasComponent(c, ".lmstudio")) {
    return RecognizedStorageKind::lmStudioStore;
  }
  if (hasComponent(c, "com.docker.docker") || containsAdjacentComponents(c, ".docker", "desktop") ||
      containsAdjacentComponents(c, "docker", "raw")) {
    return RecognizedStorageKind::docker;
  }
  // Outside ".local/share" the pair "containers/storage" is not enough by itself; a "podman"
  // component must also be somewhere in the path.
  if (containsComponentRun(c, {".local", "share", "containers", "storage"}) ||
      (containsAdjacentComponents(c, "containers", "storage") && hasComponent(c, "podman"))) {
    return RecognizedStorageKind::containers;
  }
  // The developer folder alone is not recognised: "/Library/Developer/Xcode/UserData" matches none
  // of these runs.
  if (containsComponentRun(c, {"library", "developer", "xcode", "deriveddata"}) ||
      containsComponentRun(c, {"library", "developer", "xcode", "archives"}) ||
      containsComponentRun(c, {"library", "developer", "coresimulator"})) {
    return RecognizedStorageKind::xcode;
  }
  // The last test covers libraries kept elsewhere; its two components may stand anywhere and in
  // either order.
  if (containsComponentRun(c, {"library", "application support", "steam", "steamapps"}) ||
      containsComponentRun(c, {"library", "application support", "steam", "userdata"}) ||
      (hasComponent(c, "steamapps") && hasComponent(c, "steam"))) {
    return RecognizedStorageKind::steam;
  }
  return std::nullopt;
}

// The text is a string literal, so the returned view stays valid for the whole run.
std::string_view LocalModelArtifactClassifier::explanation(RecognizedStorageKind kind) {
  switch (kind) {
    case RecognizedStorageKind::ollamaStore:
    case RecognizedStorageKind::lmStudioStore:
      return "Recognized local model storage. The location is identified without reading model contents.";
    case RecognizedStorageKind::docker:
    case RecognizedStorageKind::containers:
      return "Recognized container-tool storage. Layers and virtual disks may be shared or in use; inspect before "
             "reclaiming space.";
    case RecognizedStorageKind::xcode:
      return "Recognized Xcode build, archive, or simulator storage. Derived data can be rebuilt; archives may be "
             "important.";
    case RecognizedStorageKind::steam:
      return "Recognized Steam library or download storage. It can include installed games, workshop content, and "
             "user data.";
  }
  // Reached only by a value outside the enumeration, as every kind returns above.
  return {};
}

std::optional<PackageBoundaryKind> LocalModelArtifactClassifier::packageBoundaryKind(std::string_view name,
                                                                                     NodeKind kind) {
  // Only links are ruled out: a plain file with one of these endings counts too, not just a
  // folder.
  if (kind == NodeKind::symlink) {
    return std::nullopt;
  }
  const std::string lower = lowercased(name);
  if (lower.ends_with(".app")) {
    return PackageBoundaryKind::application;
  }
  if (lower.ends_with(".framework")) {
    return PackageBoundaryKind::framework;
  }
  if (lower.ends_with(".bundle")) {
    return PackageBoundaryKind::bundle;
  }
  // Two endings share this kind. None of the endings tested here is the tail of another, so the
  // order of the tests does not affect the result.
  if (lower.ends_with(".plugin") || lower.ends_with(".appex")) {
    return PackageBoundaryKind::plugin;
  }
  if (lower.ends_with(".pkg")) {
    return PackageBoundaryKind::installerPackage;
  }
  return std::nullopt;
}

}  // namespace quorrel
