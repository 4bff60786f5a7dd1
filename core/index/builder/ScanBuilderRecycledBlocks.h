#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <new>

namespace quorrel {

// Blocks of `kBytes` that the scan builder's shells and children maps give up and take again at
// the pace of a scan's folders: a sealed folder frees its shell and maps, and the next folder makes
// the same again. Each thread keeps the last few it freed, so that a new folder takes memory the
// last one gave up, still in cache, without a trip through the general allocator; the rest go back
// to it. Under AddressSanitizer nothing is kept, so that a use after free stays detectable.
template <std::size_t kBytes>
class ScanBuilderRecycledBlocks {
 public:
  static void* take() {
    if (kept.count != 0) {
      return kept.blocks[--kept.count];
    }
    return ::operator new(kBytes);
  }

  static void give(void* block) noexcept {
    if (kKept == 0 || kept.retired || kept.count == kKept) {
      ::operator delete(block, kBytes);
      return;
    }
    static_cast<void>(&retirer);  // registers the retirer on the thread's first use
    kept.blocks[kept.count++] = block;
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr std::uint32_t kKept = 0;
#else
  static constexpr std::uint32_t kKept = 64;
#endif

  // Trivially destructible, so that it can still be consulted while the thread's other objects are
  // destroyed; the retirer frees what it keeps at thread exit.
  struct Kept {
    std::array<void*, kKept> blocks{};
    std::uint32_t count = 0;
    bool retired = false;
  };
  struct Retirer {
    ~Retirer() {
      while (kept.count != 0) {
        ::operator delete(kept.blocks[--kept.count], kBytes);
      }
      kept.retired = true;
    }
  };

  static inline thread_local constinit Kept kept{};
  static inline thread_local Retirer retirer;
};

}  // namespace quorrel
