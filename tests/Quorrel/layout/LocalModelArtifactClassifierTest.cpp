/*
 * Checks how files are recognised as local AI model artifacts and how folders are recognised as
 * tool storage or packages. A file can be classified from its whole path, or from its name plus a
 * provider hint and parent folder name gathered on the way down a tree. The tests cover both
 * routes and compare the hints they find. Further tests cover storage kinds, the quick word search
 * over paths, and package suffixes.
 */
#include "Quorrel/layout/LocalModelArtifactClassifier.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace quorrel {
namespace {

using Provider = LocalModelArtifactProvider;

const std::optional<LocalModelArtifact> kNoArtifact;
constexpr LocalModelArtifact kGenericMedium{Provider::generic, LocalModelArtifactConfidence::medium};

constexpr LocalModelArtifact high(Provider provider) { return {provider, LocalModelArtifactConfidence::high}; }

// Repeats the sixteen digits until count is reached, so lengths just off a valid hash, such as 63
// or 41, are easy to make.
std::string hexDigits(std::size_t count) {
  std::string digits;
  for (std::size_t index = 0; index < count; ++index) {
    digits += "0123456789abcdef"[index % 16];
  }
  return digits;
}

// The last component of a path.
std::string nameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

struct ClassifyCase {
  std::string path;
  NodeKind kind;
  std::optional<LocalModelArtifact> expected;
};

TEST(LocalModelArtifactClassifier, ClassifiesItemsByNameAndPath) {
  // Content-addressed name: a sha256 prefix joined by "-" or ":" and exactly 64 hexadecimal
  // digits.
  const std::string blob = "sha256-" + hexDigits(64);
  // Only the file rows yield an artifact; the folder and the symlink called model.gguf yield none.
  // A .gguf file counts anywhere, with medium confidence on its own and high confidence once the
  // path points to a provider. A .bin file needs such a pointer, and an Ollama folder does not
  // serve as one for it.
  const std::vector<ClassifyCase> cases{
      {"/Users/a/model.gguf", NodeKind::directory, kNoArtifact},
      {"/Users/a/model.gguf", NodeKind::symlink, kNoArtifact},
      {"/Users/a/Downloads/Llama-3-8B.Q4_K_M.GGUF", NodeKind::file, kGenericMedium},
      {"/Users/a/.lmstudio/models/x/Llama-3-8B.Q4_K_M.GGUF", NodeKind::file, high(Provider::lmStudio)},
      {"/Volumes/Disk/models--org--name/snapshots/abc/Llama-3-8B.Q4_K_M.GGUF", NodeKind::file,
       high(Provider::huggingFace)},
      {"/srv/.mtplx/Llama-3-8B.Q4_K_M.GGUF", NodeKind::file, high(Provider::mtplx)},
      {"/srv/.ollama/models--a/w.safetensors", NodeKind::file, high(Provider::ollama)},  // the first hint wins
      {"/data/gguf", NodeKind::file, kGenericMedium},
      {"/data/weights.gguf.", NodeKind::file, kGenericMedium},
      {"/Users/a/.ollama/models/blobs/" + blob, NodeKind::file, high(Provider::ollama)},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partial", NodeKind::file, high(Provider::ollama)},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partial-3", NodeKind::file, high(Provider::ollama)},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partial-\u0663", NodeKind::file, high(Provider::ollama)},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partial-", NodeKind::file, kNoArtifact},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partial-x", NodeKind::file, kNoArtifact},
      {"/Users/a/.ollama/models/blobs/" + blob + "-partialy", NodeKind::file, kNoArtifact},
      {"/Users/a/.ollama/models/blobs/sha256-" + hexDigits(63), NodeKind::file, kNoArtifact},
      {"/tmp/Blobs/sha256:" + hexDigits(64), NodeKind::file, high(Provider::ollama)},
      {"/tmp/blobs/SHA256-" + hexDigits(64), NodeKind::file, high(Provider::ollama)},
      {"/c/hub/models--org--name/blobs/" + hexDigits(40), NodeKind::file, high(Provider::huggingFace)},
      {"/c/hub/models--org--name/blobs/" + hexDigits(64) + ".incomplete", NodeKind::file, high(Provider::huggingFace)},
      // Full-width digits count as hexadecimal digits, one character each.
      {"/c/hub/models--org--name/blobs/" + hexDigits(39) + "\uFF10", NodeKind::file, high(Provider::huggingFace)},
      {"/c/hub/other/blobs/" + hexDigits(40), NodeKind::file, kNoArtifact},
      {"/c/hub/models--org--name/blobs/" + hexDigits(41), NodeKind::file, kNoArtifact},
      {"/c/models--org--x/snapshots/1/pytorch_model-00001-of-00002.bin", NodeKind::file, high(Provider::huggingFace)},
      {"/Users/a/.lmstudio/models/m/model.bin", NodeKind::file, high(Provider::lmStudio)},
      {"/Users/a/.ollama/pytorch_model-00001-of-00002.bin", NodeKind::file, kNoArtifact},
      {"/Users/a/Downloads/model.bin", NodeKind::file, kNoArtifact},
      {"/Users/a/notes.txt", NodeKind::file, kNoArtifact},
      {"", NodeKind::file, kNoArtifact},
      {"/odd/\xFF\xFE.gguf", NodeKind::file, kGenericMedium},
  };
  // For sha256 blobs, "-partial" may end the name or be followed by a dash and digits, including
  // non-ASCII ones such as U+0663, but an empty or lettered tail fails. Bare hashes of 40 or 64
  // digits count in a blobs folder below models--org--name and not below other; 41 digits fail.
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(LocalModelArtifactClassifier::classify(nameOf(c.path), c.kind, c.path), c.expected);
  }
}

// Inputs for the route without a path: the hint and parent stand for what a caller has learned
// from the enclosing folders, and nullopt means nothing is known.
struct HintCase {
  std::string name;
  std::optional<Provider> hint;
  std::optional<std::string> parent;
  std::optional<LocalModelArtifact> expected;
};

TEST(LocalModelArtifactClassifier, ClassifiesWithTheFoldersHintAndName) {
  const std::string blob = "sha256:" + hexDigits(64);
  // weights.safetensors becomes an artifact only when a hint is given. A sha256 blob needs no hint
  // but does need a parent named blobs in whatever case; "blob" or no parent gives nothing. A bare
  // 40-digit name needs the Hugging Face hint as well as the blobs parent.
  const std::vector<HintCase> cases{
      {"weights.safetensors", std::nullopt, "x", kNoArtifact},
      {"weights.safetensors", Provider::mtplx, "x", high(Provider::mtplx)},
      {"pytorch_model.bin", Provider::lmStudio, std::nullopt, high(Provider::lmStudio)},
      {"pytorch_model.bin", Provider::ollama, std::nullopt, kNoArtifact},
      {blob, std::nullopt, "Blobs", high(Provider::ollama)},
      {blob, std::nullopt, std::nullopt, kNoArtifact},
      {blob, std::nullopt, "blob", kNoArtifact},
      {hexDigits(40), Provider::huggingFace, "blobs", high(Provider::huggingFace)},
      {hexDigits(40), Provider::ollama, "blobs", kNoArtifact},
  };
  for (const HintCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The view borrows the text held by the case, which outlives the call.
    const std::optional<std::string_view> parent = c.parent ? std::optional<std::string_view>(*c.parent) : std::nullopt;
    EXPECT_EQ(LocalModelArtifactClassifier::classifyWithHint(c.name, NodeKind::file, c.hint, parent), c.expected);
  }
  // A folder is refused even when extension, hint and parent would all fit.
  EXPECT_EQ(LocalModelArtifactClassifier::classifyWithHint("a.gguf", NodeKind::directory, Provider::ollama, "blobs"),
            kNoArtifact);
}

TEST(LocalModelArtifactClassifier, SplitsPathsAndFindsHints) {
  // Doubled and trailing slashes leave no empty components behind, which keeps neighbouring folder
  // names adjacent for rules that look at pairs.
  EXPECT_EQ(LocalModelArtifactClassifier::lowercasedPathComponents("//Users/Ann//.ollama/models/blobs/SHA256-12/"),
            (std::vector<std::string>{"users", "ann", ".ollama", "models", "blobs", "sha256-12"}));
  EXPECT_EQ(LocalModelArtifactClassifier::lowercasedPathComponents("/\u00C9T\u00C9"), (std::vector<std::string>{"\u00E9t\u00E9"}));
  const auto hint = [](std::string_view path) {
    return LocalModelArtifactClassifier::providerHint(LocalModelArtifactClassifier::lowercasedPathComponents(path));
  };
  // models directly followed by blobs points to Ollama even without a .ollama folder. The reverse
  // order, tested below, does not.
  EXPECT_EQ(hint("/x/models/blobs"), Provider::ollama);
  EXPECT_EQ(hint("/x/.LMStudio/y"), Provider::lmStudio);
  // Position in the path does not decide here: .mtplx wins although models--a comes first.
  EXPECT_EQ(hint("/x/models--a/.mtplx"), Provider::mtplx);
  EXPECT_EQ(hint("/x/blobs/models"), std::nullopt);
  EXPECT_EQ(hint(""), std::nullopt);
}

// Going down one folder at a time finds the store the whole path shows, and the first one met
// stays: the treemap hands the hint from each folder to its children.
TEST(LocalModelArtifactClassifier, FindsTheSameHintFolderByFolder) {
  // Imitates a walk down a tree, handing each folder the hint found so far and the name of its
  // direct parent.
  const auto walked = [](std::string_view path) {
    std::optional<Provider> hint;
    std::string parent;
    for (const std::string& folder : LocalModelArtifactClassifier::lowercasedPathComponents(path)) {
      hint = LocalModelArtifactClassifier::providerHintEntering(hint, parent, folder, NodeKind::directory);
      // Updated after the call, so the next folder sees this one as its parent. The models and
      // blobs pair can only be spotted that way.
      parent = folder;
    }
    return hint;
  };
  for (const std::string_view path : {"/h/.ollama/models", "/x/Models/Blobs", "/h/hub/MODELS--org--name/blobs",
                                      "/h/.LMStudio/models", "/h/.mtplx/x", "/x/blobs/models", "/h/src/models"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(walked(path),
              LocalModelArtifactClassifier::providerHint(LocalModelArtifactClassifier::lowercasedPathComponents(path)));
  }
  // Here the two routes differ. The walk keeps the first hint it meets, models--a, while the
  // whole-path search above gives mtplx for the same path.
  EXPECT_EQ(walked("/x/models--a/.mtplx"), Provider::huggingFace);
  // A file named .ollama opens no store, so it leaves the hint empty.
  EXPECT_EQ(LocalModelArtifactClassifier::providerHintEntering(std::nullopt, "h", ".ollama", NodeKind::file),
            std::nullopt);
  EXPECT_TRUE(LocalModelArtifactClassifier::isBlobsFolderName("BLOBS"));
  EXPECT_FALSE(LocalModelArtifactClassifier::isBlobsFolderName("blob"));
}

TEST(LocalModelArtifactClassifier, RecognisesToolStorage) {
  using Kind = RecognizedStorageKind;
  // Most kinds need a combination of folders, not a single word. Xcode/DerivedData counts but
  // Xcode/UserData does not, and containers/storage counts below podman or .local/share but not
  // directly below /var/lib. Steam needs steamapps or userdata beside it. Docker must be a whole
  // component, so docker-notes.txt is no match, and .ollama wins over a docker folder inside it.
  const std::vector<std::pair<std::string, std::optional<Kind>>> cases{
      {"/Users/a/Library/Developer/Xcode/DerivedData/App-abc", Kind::xcode},
      {"/Users/a/Library/Developer/Xcode/Archives/2024", Kind::xcode},
      {"/Users/a/Library/Developer/CoreSimulator/Devices", Kind::xcode},
      {"/Users/a/Library/Developer/Xcode/UserData", std::nullopt},
      {"/Users/a/.local/share/containers/storage/overlay", Kind::containers},
      {"/var/lib/podman/containers/storage", Kind::containers},
      {"/var/lib/containers/storage", std::nullopt},
      {"/Users/a/Library/Containers/com.docker.docker/Data", Kind::docker},
      {"/Users/a/.docker/desktop/vm", Kind::docker},
      {"/x/Docker/raw", Kind::docker},
      {"/Users/a/.ollama/docker", Kind::ollamaStore},
      {"/Users/a/.lmstudio/models", Kind::lmStudioStore},
      {"/Users/a/Library/Application Support/Steam/steamapps/common", Kind::steam},
      {"/Users/a/Library/Application Support/Steam/userdata/1", Kind::steam},
      {"/Games/steamapps/steam", Kind::steam},
      {"/Users/a/Documents/docker-notes.txt", std::nullopt},
      {"/Users/a/Documents/notes.txt", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, expected] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(LocalModelArtifactClassifier::recognizedStorageKind(NodeKind::directory, path), expected);
  }
  // Files inside a store are recognised like folders, but symlinks are not.
  EXPECT_EQ(LocalModelArtifactClassifier::recognizedStorageKind(NodeKind::file, "/u/.ollama/x"), Kind::ollamaStore);
  EXPECT_EQ(LocalModelArtifactClassifier::recognizedStorageKind(NodeKind::symlink, "/u/.ollama/x"), std::nullopt);
  // This test is looser than recognition: the word itself is enough, in whatever case and without
  // the folders that usually surround it. A space inside the word breaks the match.
  EXPECT_TRUE(LocalModelArtifactClassifier::pathMentionsToolStorage("/A/CoreSimulator"));
  EXPECT_FALSE(LocalModelArtifactClassifier::pathMentionsToolStorage("/A/Core Simulator"));
  EXPECT_NE(LocalModelArtifactClassifier::explanation(Kind::steam).find("Steam library"), std::string_view::npos);
}

// Long texts are searched in blocks: a word or a NUL must be found wherever it falls, across a
// block's end too, and a near miss nowhere.
TEST(LocalModelArtifactClassifier, FindsToolStorageWordsAndNULsAtEveryOffset) {
  // The NUL is built by length because the literal "\0" would convert to an empty string.
  const std::vector<std::string> words{".ollama", ".LMStudio", "Docker", "containers", "CORESIMULATOR",
                                       "xcode",   "Steam",     std::string(1, '\0')};
  const std::vector<std::string> nearMisses{".olla", "dock", "co-resimulator", "xcod", "stea", "Do", ".o"};
  // Offsets 0 to 39 shift the word one byte at a time, so with blocks of 16 or 32 bytes some of
  // them split it across a block's end.
  for (std::size_t offset = 0; offset < 40; ++offset) {
    const std::string padding = std::string(offset, 'a');
    for (const std::string& word : words) {
      SCOPED_TRACE(::testing::Message() << offset << " " << word);
      // The piece test answers "maybe" for a NUL as well as for a word, even in the middle of a
      // longer name.
      EXPECT_TRUE(LocalModelArtifactClassifier::pieceMayNameToolStorage(padding + word + "b.dat"));
      // The path test reports just the words, so the same NUL that makes the piece test say yes
      // must give false here.
      EXPECT_EQ(LocalModelArtifactClassifier::pathMentionsToolStorage(padding + word), word.front() != '\0');
    }
    for (const std::string& miss : nearMisses) {
      SCOPED_TRACE(::testing::Message() << offset << " " << miss);
      // Padding on both sides makes the search run on past the near miss, so a false match at a
      // later block would show up too.
      EXPECT_FALSE(LocalModelArtifactClassifier::pieceMayNameToolStorage(padding + miss + "/b.dat" + padding));
    }
  }
}

TEST(LocalModelArtifactClassifier, FindsPackageBoundariesBySuffix) {
  using Kind = PackageBoundaryKind;
  // The whole extension has to match: Setup.mpkg is no installer package although it ends in
  // "pkg", and a bare "app" has no extension at all. Both .appex and .plugin map to plugin.
  const std::vector<std::pair<std::string, std::optional<Kind>>> cases{
      {"Safari.APP", Kind::application},   {"Core.framework", Kind::framework}, {"Res.bundle", Kind::bundle},
      {"Widget.appex", Kind::plugin},      {"Audio.plugin", Kind::plugin},      {"Setup.pkg", Kind::installerPackage},
      {"Setup.mpkg", std::nullopt},        {"app", std::nullopt},
  };
  for (const auto& [name, expected] : cases) {
    EXPECT_EQ(LocalModelArtifactClassifier::packageBoundaryKind(name, NodeKind::directory), expected) << name;
  }
  // A regular file with the suffix is still a boundary; a symlink is not.
  EXPECT_EQ(LocalModelArtifactClassifier::packageBoundaryKind("X.app", NodeKind::file), Kind::application);
  EXPECT_EQ(LocalModelArtifactClassifier::packageBoundaryKind("X.app", NodeKind::symlink), std::nullopt);
}

}  // namespace
}  // namespace quorrel
