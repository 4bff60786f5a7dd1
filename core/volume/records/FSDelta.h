#pragma once

#include <cstdint>
#include <string>

namespace quorrel {

// One live change of one path, as the file-system event source reports it and the volume applies it.
struct FSDelta {
  enum class Kind { added, modified, removed, renamed };

  std::string path;  // absolute, in the namespace of the selected scan root
  Kind kind = Kind::modified;
  std::uint32_t flagsRaw = 0;  // the event flag word of the (last) event for this path, unchanged

  friend bool operator==(const FSDelta&, const FSDelta&) = default;
};

}  // namespace quorrel
