/*
 * Pins the label, value and hint strings that TreemapAccessibilityText::of builds from a filled
 * Inputs object, first with no selected tile, then with a file and a marked folder. The second
 * test reuses its Inputs, so the folder check inherits the parent path and colour mode set for the
 * file. Whole strings are compared, so a change of wording, order or punctuation fails here.
 */
#include "Quorrel/viewer/visualizations/TreemapAccessibilityText.h"

#include <gtest/gtest.h>

#include "Quorrel/layout/SemanticColorPolicy.h"
#include "tests/Quorrel/viewer/visualizations/TreemapTestTiles.h"

namespace quorrel {
namespace {

TEST(TreemapAccessibilityText, WithoutASelectedTileItNamesTheColourMeaning) {
  TreemapAccessibilityText::Inputs inputs;
  inputs.parentPath = "/home/me";
  inputs.mode = SemanticColorMode::topFolder;
  const auto text = TreemapAccessibilityText::of(inputs);
  EXPECT_EQ(text.label, "Treemap visualization for /home/me");
  EXPECT_EQ(text.value, "No visible tile selected. Color meaning: Top Folder.");
  EXPECT_EQ(text.hint,
            "Use an arrow key to select a visible tile. Return opens it, and Space previews it. The file table "
            "provides an equivalent list.");
}

TEST(TreemapAccessibilityText, ASelectedFileAndAnAIModelTileAreSpokenInFull) {
  auto file = treemapTestLeaf("/home/me/clip.mp4", {0, 0, 10, 10}, NodeKind::file, 2'500'000);
  TreemapAccessibilityText::Inputs inputs;
  inputs.parentPath = "/home/me";
  // Inputs points at the tile, so the local leaf has to stay alive until of has run.
  inputs.selectedTile = &file;
  inputs.mode = SemanticColorMode::fileKind;
  const auto text = TreemapAccessibilityText::of(inputs);
  // Sizes are spoken in decimal units: 2,500,000 reads as 2.5 MB, and 1000 further down as 1 KB.
  EXPECT_EQ(text.value, "clip.mp4, Path /home/me/clip.mp4, File, Allocated 2.5 MB, File Kind: Video");
  EXPECT_EQ(text.hint, "Use arrow keys to move between visible tiles. Return opens clip.mp4, and Space previews it.");

  auto model = treemapTestLeaf("/home/me/models", {0, 0, 10, 10}, NodeKind::directory, 1000);
  model.aiModelMark = TreemapLayoutSnapshot::AIModelTileMark{{LocalModelArtifactProvider::ollama}, true};
  inputs.selectedTile = &model;
  // The colour label comes from the policy, asked with the same facts and mode, so this fixes the
  // text around it and not the label itself.
  EXPECT_EQ(TreemapAccessibilityText::of(inputs).value,
            "models, Path /home/me/models, Directory, Allocated 1 KB, File Kind: " +
                SemanticColorPolicy::descriptor(model.semanticColorFacts(SemanticColorMode::fileKind),
                                                SemanticColorMode::fileKind, ColorTheme::casino, {}, std::nullopt)
                    .label +
                ", Recognized Ollama model-only aggregate, shown with diagonal stripes");
}

}  // namespace
}  // namespace quorrel
