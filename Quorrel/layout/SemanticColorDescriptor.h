#pragma once

#include <string>

namespace quorrel {

// One colour in OKLCh plus opacity. A ramp hue may lie above 360 until a theme transform wraps it.
struct SemanticColorSwatch {
  double lightness = 0;
  double chroma = 0;
  double hueDegrees = 0;
  double opacity = 1;

  friend bool operator==(const SemanticColorSwatch&, const SemanticColorSwatch&) = default;
};

// The colour decision for one bucket of a semantic colour mode. `bucketID` is a mode prefix, a
// point and the bucket's name ("age.today", "folder.slot.7"); every mode's unknown bucket ends in
// ".unknown". Legends key, sort and identify descriptors by it.
struct SemanticColorDescriptor {
  std::string bucketID;
  SemanticColorSwatch swatch;
  std::string label;
  std::string symbolName;
  bool isNeutral = false;  // a bucket that carries no signal
  bool isUnknown = false;  // the fact the mode needs was missing; never in an accumulated legend

  friend bool operator==(const SemanticColorDescriptor&, const SemanticColorDescriptor&) = default;
};

}  // namespace quorrel
