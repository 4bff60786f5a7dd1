// The file-kind categories of FileKindPalette: the rules before the table and the extension table.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr FileKindCategory kVideo = FileKindCategory::video;
constexpr FileKindCategory kPhoto = FileKindCategory::photo;
constexpr FileKindCategory kAudio = FileKindCategory::audio;
constexpr FileKindCategory kCode = FileKindCategory::code;
constexpr FileKindCategory kDocument = FileKindCategory::document;
constexpr FileKindCategory kArchive = FileKindCategory::archive;
constexpr FileKindCategory kApp = FileKindCategory::app;

constexpr std::array<FileKindPalette::ExtensionEntry, 195> kExtensions{{
    // video
    {"mp4", kVideo}, {"mov", kVideo}, {"avi", kVideo}, {"mkv", kVideo}, {"m4v", kVideo}, {"webm", kVideo},
    {"wmv", kVideo}, {"flv", kVideo}, {"mpg", kVideo}, {"mpeg", kVideo}, {"m2ts", kVideo}, {"mts", kVideo},
    {"3gp", kVideo}, {"3g2", kVideo}, {"ogv", kVideo}, {"vob", kVideo},
    // photo
    {"jpg", kPhoto}, {"jpeg", kPhoto}, {"png", kPhoto}, {"heic", kPhoto}, {"heif", kPhoto}, {"gif", kPhoto},
    {"tif", kPhoto}, {"tiff", kPhoto}, {"bmp", kPhoto}, {"webp", kPhoto}, {"raw", kPhoto}, {"cr2", kPhoto},
    {"nef", kPhoto}, {"arw", kPhoto}, {"avif", kPhoto}, {"jxl", kPhoto}, {"svg", kPhoto}, {"icns", kPhoto},
    {"ico", kPhoto}, {"psd", kPhoto}, {"ai", kPhoto}, {"dng", kPhoto}, {"orf", kPhoto}, {"rw2", kPhoto}, {"raf",
    kPhoto}, {"tga", kPhoto},
    // audio
    {"mp3", kAudio}, {"flac", kAudio}, {"m4a", kAudio}, {"wav", kAudio}, {"aac", kAudio}, {"ogg", kAudio},
    {"aiff", kAudio}, {"opus", kAudio}, {"alac", kAudio}, {"caf", kAudio}, {"m4b", kAudio}, {"wma", kAudio},
    {"mid", kAudio}, {"midi", kAudio}, {"aif", kAudio}, {"amr", kAudio}, {"ac3", kAudio},
    // code
    {"swift", kCode}, {"py", kCode}, {"ts", kCode}, {"tsx", kCode}, {"js", kCode}, {"jsx", kCode}, {"c", kCode},
    {"h", kCode}, {"cpp", kCode}, {"cc", kCode}, {"hpp", kCode}, {"m", kCode}, {"mm", kCode}, {"go", kCode},
    {"rs", kCode}, {"rb", kCode}, {"java", kCode}, {"kt", kCode}, {"cs", kCode}, {"sh", kCode}, {"bash", kCode},
    {"zsh", kCode}, {"php", kCode}, {"lua", kCode}, {"sql", kCode}, {"zig", kCode}, {"nim", kCode}, {"dart",
    kCode}, {"scala", kCode}, {"groovy", kCode}, {"clj", kCode}, {"cljs", kCode}, {"hs", kCode}, {"ex", kCode},
    {"exs", kCode}, {"erl", kCode}, {"elm", kCode}, {"jl", kCode}, {"r", kCode}, {"pl", kCode}, {"pm", kCode},
    {"coffee", kCode}, {"fs", kCode}, {"fsx", kCode}, {"bat", kCode}, {"cmd", kCode}, {"ps1", kCode}, {"html",
    kCode}, {"htm", kCode}, {"css", kCode}, {"scss", kCode}, {"sass", kCode}, {"less", kCode}, {"vue", kCode},
    {"svelte", kCode}, {"mjs", kCode}, {"cjs", kCode}, {"hcl", kCode}, {"tf", kCode}, {"proto", kCode},
    {"graphql", kCode}, {"gql", kCode}, {"ipynb", kCode},
    // document
    {"pdf", kDocument}, {"doc", kDocument}, {"docx", kDocument}, {"md", kDocument}, {"txt", kDocument}, {"rtf",
    kDocument}, {"odt", kDocument}, {"pages", kDocument}, {"key", kDocument}, {"ppt", kDocument}, {"pptx",
    kDocument}, {"xls", kDocument}, {"xlsx", kDocument}, {"csv", kDocument}, {"tex", kDocument}, {"json",
    kDocument}, {"jsonc", kDocument}, {"xml", kDocument}, {"yaml", kDocument}, {"yml", kDocument}, {"toml",
    kDocument}, {"ini", kDocument}, {"cfg", kDocument}, {"conf", kDocument}, {"plist", kDocument}, {"env",
    kDocument}, {"srt", kDocument}, {"vtt", kDocument}, {"ass", kDocument}, {"ssa", kDocument}, {"log",
    kDocument}, {"sqlite", kDocument}, {"sqlite3", kDocument}, {"db", kDocument}, {"jsonl", kDocument}, {"epub",
    kDocument}, {"mobi", kDocument}, {"azw", kDocument}, {"azw3", kDocument}, {"numbers", kDocument}, {"odp",
    kDocument}, {"ods", kDocument},
    // archive
    {"zip", kArchive}, {"tar", kArchive}, {"gz", kArchive}, {"tgz", kArchive}, {"bz2", kArchive}, {"xz",
    kArchive}, {"7z", kArchive}, {"rar", kArchive}, {"dmg", kArchive}, {"iso", kArchive}, {"pkg", kArchive},
    {"zst", kArchive}, {"lz4", kArchive}, {"lzma", kArchive}, {"cpio", kArchive}, {"xar", kArchive}, {"tbz",
    kArchive}, {"tbz2", kArchive}, {"txz", kArchive}, {"deb", kArchive}, {"rpm", kArchive}, {"img", kArchive},
    {"qcow2", kArchive}, {"vdi", kArchive}, {"vhd", kArchive}, {"vhdx", kArchive},
    // app
    {"exe", kApp}, {"msi", kApp}, {"apk", kApp}, {"ipa", kApp}, {"appimage", kApp},}};

// No extension the rules know is longer.
constexpr std::size_t kLongestKnownExtension = 16;
static_assert(std::ranges::all_of(kExtensions, [](const auto& entry) {
  return entry.extension.size() <= kLongestKnownExtension;
}));

// The extension table, open-addressed and keyed by an extension's bytes packed into two words and
// its length: a look-up costs two multiplications and a comparison or two, where a map of strings
// hashes byte by byte and follows a chain.
class ExtensionTable {
 public:
  ExtensionTable() {
    for (const auto& entry : kExtensions) {
      const Key key = keyOf(entry.extension);
      std::size_t slot = slotOf(key);
      while (slots_[slot].used) {  // no extension is listed twice
        slot = (slot + 1) % kSlots;
      }
      slots_[slot] = {key, entry.category, true};
    }
  }

  FileKindCategory find(std::string_view extension) const {
    if (extension.size() > kLongestKnownExtension) {
      return FileKindCategory::other;
    }
    const Key key = keyOf(extension);
    for (std::size_t slot = slotOf(key); slots_[slot].used; slot = (slot + 1) % kSlots) {
      if (slots_[slot].key == key) {
        return slots_[slot].category;
      }
    }
    return FileKindCategory::other;
  }

 private:
  static constexpr std::size_t kSlotBits = 9;
  static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;  // well over twice the entries
  static_assert(kSlots >= 2 * kExtensions.size());

  struct Key {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::size_t size = 0;
    friend bool operator==(const Key&, const Key&) = default;
  };
  struct Slot {
    Key key;
    FileKindCategory category = FileKindCategory::other;
    bool used = false;
  };

  // `extension` holds at most kLongestKnownExtension bytes.
  static Key keyOf(std::string_view extension) {
    std::array<char, kLongestKnownExtension> bytes{};
    std::ranges::copy(extension, bytes.begin());
    Key key;
    std::memcpy(&key.low, bytes.data(), sizeof key.low);
    std::memcpy(&key.high, bytes.data() + sizeof key.low, sizeof key.high);
    key.size = extension.size();
    return key;
  }
  static std::size_t slotOf(const Key& key) {
    const std::uint64_t mixed =
        (key.low * 0x9E37'79B9'7F4A'7C15ULL) ^ (key.high * 0xC2B2'AE3D'27D4'EB4FULL) ^ key.size;
    return static_cast<std::size_t>(mixed >> (64 - kSlotBits));
  }

  std::array<Slot, kSlots> slots_{};
};

// The extension of a name that is already lower-cased.
std::string_view extensionOfLowercased(std::string_view lowercasedName) {
  const std::size_t dot = lowercasedName.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? std::string_view{} : lowercasedName.substr(dot + 1);
}

// The rules before the extension table up to the tool-storage one.
std::optional<FileKindCategory> specialCategoryBeforeToolStorage(std::string_view lowercasedName, NodeKind kind,
                                                                 std::string_view path) {
  if (kind == NodeKind::symlink) {
    return FileKindCategory::symlink;
  }
  if (lowercasedName.ends_with(".app")) {
    return FileKindCategory::app;
  }
  if (kind == NodeKind::directory) {
    return FileKindCategory::directory;
  }
  // A model file is an artifact wherever it lies (its folders only say which tool keeps it), so
  // its path, lower-cased and split, is read only for the names that need it.
  if ((kind == NodeKind::file && LocalModelArtifactClassifier::isModelFileName(lowercasedName)) ||
      LocalModelArtifactClassifier::classifyLowercased(lowercasedName, kind, path)) {
    return FileKindCategory::aiModel;
  }
  return std::nullopt;
}

FileKindCategory categoryOfExtension(std::string_view extension) {
  static const ExtensionTable table;
  return table.find(extension);
}

bool isASCIIText(std::string_view text) {
  return std::ranges::all_of(text, [](char byte) { return static_cast<unsigned char>(byte) < 0x80; });
}

bool startsWithIgnoringASCIICase(std::string_view text, std::string_view lowercasePrefix) {
  if (text.size() < lowercasePrefix.size()) {
    return false;
  }
  for (std::size_t index = 0; index < lowercasePrefix.size(); ++index) {
    const char byte = text[index];
    if ((byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte) != lowercasePrefix[index]) {
      return false;
    }
  }
  return true;
}

// Whether a file's lower-cased name may be one that a model store gives its blobs and weights
// ("model.bin", "sha256-…", 40 or 64 hex digits), judged from `name` as given and its last dot
// piece lower-cased. No character outside ASCII lower-cases to an ASCII letter or digit but U+0130
// and U+212A (to "i̇" and "k"), and only full-width ones to full-width hex digits (first byte 0xEF),
// each of the same length: so a name passed over here is none of them once lower-cased.
bool mayNameStoreFile(std::string_view name, std::string_view lowercasedLastPiece) {
  if (lowercasedLastPiece == "bin" || startsWithIgnoringASCIICase(name, "sha256")) {
    return true;
  }
  const auto first = static_cast<unsigned char>(name.front() | 0x20);  // ASCII letters lower-cased
  return name.size() >= 40 && ((first >= '0' && first <= '9') || (first >= 'a' && first <= 'f') || first == 0xEF);
}

// The rules read from the lower-cased piece after the name's last dot (`dot`: where that dot is,
// npos without one; the whole name then): a name ends in ".app" only when that piece is "app",
// and a model file's last dot piece is that one when the name does not end in a dot. Nothing when
// the path must be read: the name may be a store's file, or the path may name a tool's storage.
std::optional<FileKindCategory> categoryOfLastPiece(std::string_view lowercasedPiece, std::size_t dot, NodeKind kind,
                                                    bool mayBeStoreFile, bool pathMayNameToolStorage) {
  if (dot != std::string_view::npos && lowercasedPiece == "app") {
    return FileKindCategory::app;
  }
  if (kind == NodeKind::directory) {
    return FileKindCategory::directory;
  }
  if (kind == NodeKind::file && LocalModelArtifactClassifier::isModelFileName(lowercasedPiece)) {
    return FileKindCategory::aiModel;
  }
  if ((kind == NodeKind::file && mayBeStoreFile) || pathMayNameToolStorage) {
    return std::nullopt;
  }
  return categoryOfExtension(dot == std::string_view::npos || dot == 0 ? std::string_view{} : lowercasedPiece);
}

}  // namespace

std::optional<FileKindCategory> FileKindPalette::specialCategory(std::string_view /*name*/,
                                                                 std::string_view lowercasedName, NodeKind kind,
                                                                 std::string_view path) {
  if (const auto special = specialCategoryBeforeToolStorage(lowercasedName, kind, path)) {
    return special;
  }
  if (LocalModelArtifactClassifier::recognizedStorageKind(kind, path)) {
    return FileKindCategory::toolData;
  }
  return std::nullopt;
}

FileKindCategory FileKindPalette::category(std::string_view name, NodeKind kind, std::string_view path) {
  // Links and folders are what they are wherever they lie: only a file's path is searched for a
  // tool's storage.
  return category(name, kind, path,
                  kind == NodeKind::file && LocalModelArtifactClassifier::pathMentionsToolStorage(path));
}

// Most names are decided by the lower-cased piece after their last dot alone, which an ASCII piece
// gives without lower-casing the rest: every other character lower-cases on its own, none to a
// dot, and none to nothing.
std::optional<FileKindCategory> FileKindPalette::categoryWithoutPath(std::string_view name, NodeKind kind,
                                                                     bool pathMayNameToolStorage) {
  if (kind == NodeKind::symlink) {
    return FileKindCategory::symlink;
  }
  if (name.empty() || name.ends_with('.')) {
    return std::nullopt;
  }
  const std::size_t dot = name.rfind('.');
  const std::string_view piece = dot == std::string_view::npos ? name : name.substr(dot + 1);
  if (!isASCIIText(piece)) {
    const LowercasedText lower(name);
    const std::size_t loweredDot = lower.view().rfind('.');
    const std::string_view loweredPiece =
        loweredDot == std::string_view::npos ? lower.view() : lower.view().substr(loweredDot + 1);
    const bool mayBeStoreFile = LocalModelArtifactClassifier::namesStoreFile(lower.view());
    return categoryOfLastPiece(loweredPiece, loweredDot, kind, mayBeStoreFile, pathMayNameToolStorage);
  }
  if (piece.size() > kLongestKnownExtension) {
    // Too long for any rule's piece: only a store's name may still need the path.
    return categoryOfLastPiece({}, std::string_view::npos, kind, mayNameStoreFile(name, {}), pathMayNameToolStorage);
  }
  std::array<char, kLongestKnownExtension> buffer{};
  std::ranges::transform(piece, buffer.begin(), [](char byte) {
    return byte >= 'A' && byte <= 'Z' ? static_cast<char>(byte - 'A' + 'a') : byte;
  });
  const std::string_view loweredPiece(buffer.data(), piece.size());
  return categoryOfLastPiece(loweredPiece, dot, kind, mayNameStoreFile(name, loweredPiece), pathMayNameToolStorage);
}

FileKindCategory FileKindPalette::category(std::string_view name, NodeKind kind, std::string_view path,
                                           bool pathMayNameToolStorage) {
  if (const auto decided = categoryWithoutPath(name, kind, pathMayNameToolStorage)) {
    return *decided;
  }
  const LowercasedText lower(name);
  if (pathMayNameToolStorage) {
    if (const auto special = specialCategory(name, lower.view(), kind, path)) {
      return *special;
    }
  } else if (const auto special = specialCategoryBeforeToolStorage(lower.view(), kind, path)) {
    return *special;
  }
  return categoryOfExtension(extensionOfLowercased(lower.view()));
}

FileKindCategory FileKindPalette::categoryForBundlePath(std::string_view name, NodeKind kind, std::string_view path) {
  for (const std::string& component : LocalModelArtifactClassifier::lowercasedPathComponents(path)) {
    if (component.ends_with(".app")) {
      return FileKindCategory::app;
    }
  }
  return category(name, kind, path);
}

std::string FileKindPalette::fileExtension(std::string_view name) {
  return std::string(extensionOfLowercased(lowercased(name)));
}

std::span<const FileKindPalette::ExtensionEntry> FileKindPalette::extensionTable() { return kExtensions; }

}  // namespace quorrel
