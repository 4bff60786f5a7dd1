/*
 * Builds the label, value and hint a screen reader speaks for the sunburst from one Inputs value,
 * keeping no state. of() writes the label first and then takes one of two paths: a general value
 * and hint when no item is selected, or the item's full description from sunburstItemValue(). The
 * word for the node kind comes from TreemapAccessibilityText, so both charts say it alike.
 */
#include "Quorrel/viewer/visualizations/SunburstAccessibilityText.h"

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/viewer/visualizations/TreemapAccessibilityText.h"
#include "platform/format/ByteCountFormatter.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

std::string sunburstItemValue(const SunburstAccessibilityText::Inputs& in, const SunburstAccessibilityText::Item& item) {
  // Worked out once and used for both the spoken file kind and the filter comparison below, so the
  // two cannot disagree.
  const FileKindCategory category = FileKindPalette::categoryForBundlePath(item.name, item.kind, item.path);
  std::string value = displayedName(item.name) + ", Path " + displayedName(item.path) + ", " + TreemapAccessibilityText::kindWord(item.kind) +
                      ", Allocated " + formatFileByteCount(item.size) + ", File kind: " +
                      std::string(displayName(category));
  // In file kind mode this part would only repeat the file kind said above. The null check guards
  // the read of the render's facts.
  if (in.mode != SemanticColorMode::fileKind && in.selectedInfo != nullptr) {
    const auto descriptor = SemanticColorPolicy::descriptor(in.selectedInfo->semanticColorFacts(in.mode, item.path),
                                                            in.mode, in.theme, in.referenceDate, in.horizonDate);
    value += ", " + std::string(displayName(in.mode)) + ": " + descriptor.label;
  }
  if (const auto highlighted = in.highlightedCategory) {
    value += (*highlighted == category ? ", Matches the " : ", Does not match the ") +
             std::string(displayName(*highlighted)) + " filter";
  }
  return value;
}

}  // namespace

SunburstAccessibilityText SunburstAccessibilityText::of(const Inputs& inputs) {
  SunburstAccessibilityText text;
  text.label = "Sunburst visualization for " + displayedName(inputs.parentPath);
  if (const auto category = inputs.highlightedCategory) {
    text.label += ", highlighting " + std::string(displayName(*category)) + " files";
  }
  text.label += ", colored by " + std::string(displayName(inputs.mode));
  // This return must stay ahead of the code below, which dereferences inputs.selected unchecked.
  if (!inputs.selected) {
    text.value = "No visible slice selected. Colors encode " + std::string(displayName(inputs.mode)) + ".";
    text.hint = "Use an arrow key to select a visible slice. Return opens it, and Space previews it.";
    return text;
  }
  text.value = sunburstItemValue(inputs, *inputs.selected);
  text.hint = "Use Left and Right for siblings, Up for the parent, and Down for a child. Return opens " +
              displayedName(inputs.selected->name) + ", and Space previews it.";
  return text;
}

}  // namespace quorrel
