/*
 * Pins down how an item's name, kind and path lead to a colour category, and how categories are
 * stored and shown. Table-driven tests run the full lookup, the lookup that uses the name alone,
 * and the variant that treats everything inside an application as that application. The remaining
 * tests guard what these lookups rest on: extension parsing, the extension table with its
 * checksum, the hash used for that checksum, and the JSON decoding.
 */
#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/LocalModelArtifactClassifier.h"
#include "Quorrel/layout/StableStringHash.h"

namespace quorrel {
namespace {

struct CategoryCase {
  std::string name;
  NodeKind kind;
  std::string path;  // empty: the name stands for the path
  FileKindCategory expected;
};

TEST(FileKindPaletteCategories, DecidesTheCategoryOfAnItem) {
  using C = FileKindCategory;
  // Kind is weighed before extension: clip.mp4 as a symlink is a symlink and photos.jpg as a
  // folder is a directory, though a folder ending in .app is an application. A leading or trailing
  // dot yields no extension, so .zshrc and "notes." fall to other. Tool storage in the path
  // overrides an ordinary extension, as with movie.mp4 below steamapps/steam. Invalid UTF-8 before
  // the dot does not spoil the extension.
  const std::vector<CategoryCase> cases{
      {"clip.mp4", NodeKind::symlink, "", C::symlink},
      {"Tools.APP", NodeKind::directory, "", C::app},
      {"photos.jpg", NodeKind::directory, "", C::directory},
      {"IMG_0001.JPG", NodeKind::file, "", C::photo},
      {"Backup.TAR.GZ", NodeKind::file, "", C::archive},
      {"report.final", NodeKind::file, "", C::other},
      {".zshrc", NodeKind::file, "", C::other},
      {"Makefile", NodeKind::file, "", C::other},
      {"notes.", NodeKind::file, "", C::other},
      {"", NodeKind::file, "", C::other},
      {"logo.ai", NodeKind::file, "", C::photo},
      {"slides.key", NodeKind::file, "", C::document},
      {"budget.numbers", NodeKind::file, "", C::document},
      {"disk.img", NodeKind::file, "", C::archive},
      {"Tool.AppImage", NodeKind::file, "", C::app},
      {"main.cpp", NodeKind::file, "", C::code},
      {"song.flac", NodeKind::file, "", C::audio},
      {"film.mkv", NodeKind::file, "", C::video},
      {"llama.gguf", NodeKind::file, "/m/llama.gguf", C::aiModel},
      {"readme.md", NodeKind::file, "/Users/a/.ollama/readme.md", C::toolData},
      {"movie.mp4", NodeKind::file, "/g/steamapps/steam/movie.mp4", C::toolData},
      {"\xFF\xFE.pdf", NodeKind::file, "", C::document},
      {"\xC3\x89T\xC3\x89.PDF", NodeKind::file, "", C::document},
      {"BAC\u212AUP.ZIP", NodeKind::file, "", C::archive},
  };
  for (const CategoryCase& c : cases) {
    SCOPED_TRACE(c.name + " " + std::string(rawValue(c.kind)));
    EXPECT_EQ(FileKindPalette::category(c.name, c.kind, c.path.empty() ? c.name : c.path), c.expected);
  }
}

// Names decided from the lower-cased piece after their last dot, without the path or the rest of
// the name, and those that need either: each gets the category its whole path gives.
TEST(FileKindPaletteCategories, DecidesMostNamesWithoutThePath) {
  using C = FileKindCategory;
  const std::string hex40 = "0123456789ABCDEF0123456789ABCDEF01234567";
  std::string fullWidthHex40;
  // Makes 40 characters out of 120 bytes, so a length check that counted bytes would not take this
  // for a 40-digit hexadecimal name.
  for (int index = 0; index < 40; ++index) {
    fullWidthHex40 += "\xEF\xBC\xA1";  // FULLWIDTH LATIN CAPITAL LETTER A
  }
  struct Case {
    std::string name;
    NodeKind kind;
    std::string folder;
    C expected;
    // False when the name alone cannot settle the category and the lookup without a path has to
    // decline.
    bool decidedByName;
  };
  // Model.BIN shows why some names need the path: it is other in /d but an AI model below
  // models--a/snapshots. Hash-like names are left undecided even with a known extension, as hex40
  // + ".txt" shows, and so is "weights.gguf.", where nothing follows the last dot. In .ollama,
  // readme.md waits for the path while llama.gguf is settled at once.
  const std::vector<Case> cases{
      {"CLIP.MP4", NodeKind::file, "/d", C::video, true},
      {"na\u00EFve-caf\u00E9.Mp4", NodeKind::file, "/d", C::video, true},
      {"\u30C7\u30FC\u30BF.JSON", NodeKind::file, "/d", C::document, true},
      {"slides.\u212AEY", NodeKind::file, "/d", C::document, true},  // KELVIN SIGN lower-cases to "k"
      {"ST\u0130CKER.ZIP", NodeKind::file, "/d", C::archive, true},
      {"Tools.APP", NodeKind::directory, "/d", C::app, true},
      {"Tools.\u212Aapp", NodeKind::directory, "/d", C::directory, true},
      {"\u30C7\u30FC\u30BF-1", NodeKind::directory, "/d", C::directory, true},
      {"weights.GGUF", NodeKind::file, "/d", C::aiModel, true},
      {"GGUF", NodeKind::file, "/d", C::aiModel, true},
      {"weights.gguf.", NodeKind::file, "/d", C::aiModel, false},
      {"notes.abcdefghijklmnopq", NodeKind::file, "/d", C::other, true},
      {"Model.BIN", NodeKind::file, "/d", C::other, false},
      {"Model.BIN", NodeKind::file, "/hub/models--a/snapshots/1", C::aiModel, false},
      {"SHA256-" + std::string(64, 'A'), NodeKind::file, "/m/blobs", C::aiModel, false},
      {hex40, NodeKind::file, "/h/models--a/blobs", C::aiModel, false},
      {fullWidthHex40, NodeKind::file, "/h/models--a/blobs", C::aiModel, false},
      {hex40 + ".txt", NodeKind::file, "/d", C::document, false},
      {"readme.md", NodeKind::file, "/Users/a/.ollama", C::toolData, false},
      {"readme.md", NodeKind::directory, "/Users/a/.ollama", C::directory, true},
      {"llama.gguf", NodeKind::file, "/Users/a/.ollama", C::aiModel, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name + " " + std::string(rawValue(c.kind)) + " in " + c.folder);
    const std::string path = c.folder + "/" + c.name;
    EXPECT_EQ(FileKindPalette::category(c.name, c.kind, path), c.expected);
    // The name cannot reveal the folder it lies in, so this one fact about the path is worked out
    // beforehand and passed in.
    const bool mayNameToolStorage = LocalModelArtifactClassifier::pathMentionsToolStorage(path);
    // An undecided name must give nullopt, not a guess such as other, so that a caller can tell
    // when the full lookup is needed.
    EXPECT_EQ(FileKindPalette::categoryWithoutPath(c.name, c.kind, mayNameToolStorage),
              c.decidedByName ? std::optional(c.expected) : std::nullopt);
  }
}

TEST(FileKindPaletteCategories, CountsEverythingInsideAnApplicationAsTheApplication) {
  const std::string path = "/Applications/Editor.app/Contents/Resources/icon.icns";
  EXPECT_EQ(FileKindPalette::category("icon.icns", NodeKind::file, path), FileKindCategory::photo);
  // A parent folder ending in .app is enough: the icon that was a photo one line above now counts
  // as part of the application.
  EXPECT_EQ(FileKindPalette::categoryForBundlePath("icon.icns", NodeKind::file, path), FileKindCategory::app);
  // Here the .app name outweighs the symlink kind, which the plain lookup would put first.
  EXPECT_EQ(FileKindPalette::categoryForBundlePath("x.app", NodeKind::symlink, "/a/x.app"), FileKindCategory::app);
  // A folder called apps is no application, since its name does not end in .app.
  EXPECT_EQ(FileKindPalette::categoryForBundlePath("a.mp3", NodeKind::file, "/apps/a.mp3"), FileKindCategory::audio);
}

TEST(FileKindPaletteCategories, TakesTheExtensionAfterTheLastDot) {
  EXPECT_EQ(FileKindPalette::fileExtension("Backup.TAR.GZ"), "gz");
  EXPECT_EQ(FileKindPalette::fileExtension(".zshrc"), "");
  EXPECT_EQ(FileKindPalette::fileExtension("notes."), "");
  EXPECT_EQ(FileKindPalette::fileExtension(""), "");
  // Lower-casing goes beyond ASCII: the two bytes of a capital E with acute become those of the
  // small letter.
  EXPECT_EQ(FileKindPalette::fileExtension("a.\xC3\x89"), "\xC3\xA9");
}

// The table as transcribed: 195 extensions, none in two categories, with the checksum of the
// table's text ("extension:category" lines) in its order.
TEST(FileKindPaletteCategories, ExtensionTableIsTranscribedWhole) {
  const auto table = FileKindPalette::extensionTable();
  EXPECT_EQ(table.size(), 195u);
  std::set<std::string_view> seen;
  std::string text;
  for (const auto& entry : table) {
    // insert reports false for an extension already in the set, which names the duplicate in the
    // failure message.
    EXPECT_TRUE(seen.insert(entry.extension).second) << entry.extension << " is in two categories";
    text += std::string(entry.extension) + ":" + std::string(rawValue(entry.category)) + "\n";
    // The path is just "x", so no path rule can hide what the table entry itself gives.
    EXPECT_EQ(FileKindPalette::category(std::string("x.") + std::string(entry.extension), NodeKind::file, "x"),
              entry.category);
  }
  // Order and spelling both feed the hash, so moving, renaming or recategorising one entry changes
  // it even if the count stays 195. A deliberate table change has to update this value too.
  EXPECT_EQ(stableStringHash(text), 0x75f001f600faa752ULL);
}

TEST(FileKindPaletteCategories, StableStringHashIsFNV1a) {
  // With no input, FNV-1a returns its 64-bit offset basis unchanged.
  EXPECT_EQ(stableStringHash(""), 14695981039346656037ULL);
  EXPECT_EQ(stableStringHash("a"), 0xaf63dc4c8601ec8cULL);
  EXPECT_EQ(stableStringHash("foobar"), 0x85944171f73967e8ULL);
  // Bytes above 0x7F must enter the hash as unsigned values; sign-extending them would alter the
  // upper bits and give another result.
  EXPECT_EQ(stableStringHash("\xC3\xA9"), 0x0ac21707b7181e01ULL);
}

TEST(FileKindPaletteCategories, CodesCategoriesAsTheirExactRawValue) {
  EXPECT_EQ(decodeFileKindCategory(nlohmann::json("aiModel")), FileKindCategory::aiModel);
  // Decoding is case-sensitive, so a capitalised word is rejected and not mapped to the nearest
  // category.
  const auto wrongCase = decodeFileKindCategory(nlohmann::json("Video"));
  ASSERT_FALSE(wrongCase.has_value());
  EXPECT_EQ(wrongCase.error().ruleMessage, "Unknown file-kind category.");
  // A number fails as a wrong type, apart from the rule error that an unknown string gets.
  EXPECT_EQ(decodeFileKindCategory(nlohmann::json(3)).error().code, JsonDecodeErrorCode::wrongType);
  EXPECT_EQ(displayName(FileKindCategory::aiModel), "AI Model");
  EXPECT_EQ(displayName(FileKindCategory::app), "Application");
}

}  // namespace
}  // namespace quorrel
