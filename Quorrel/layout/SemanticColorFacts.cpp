/*
 * Builds the facts for a bare name by asking FileKindPalette for its category, leaving the other
 * fields at their defaults.
 */
#include "Quorrel/layout/SemanticColorFacts.h"

#include "Quorrel/layout/FileKindPalette.h"

namespace quorrel {

SemanticColorFacts SemanticColorFacts::ofFileKind(std::string_view name, NodeKind kind) {
  SemanticColorFacts facts;
  facts.fileKindCategory = FileKindPalette::category(name, kind, name);
  return facts;
}

}  // namespace quorrel
