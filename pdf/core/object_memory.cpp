#include "pdf/core/object_memory.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

#include <sys/mman.h>

namespace veltrane::pdf {

#if defined(__SANITIZE_ADDRESS__)

void* AllocateObjectMemory(std::size_t size) { return ::operator new(size); }
void FreeObjectMemory(void* memory) { ::operator delete(memory); }

#else

namespace {

// Every block starts with its size class; the value follows, 8-byte aligned.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kGranule = 16;
constexpr std::size_t kClasses = 24;  // blocks up to 384 bytes; larger values use the heap
constexpr std::uint64_t kHeapBlock = ~std::uint64_t{0};
constexpr std::size_t kChunk = 2 * 1024 * 1024;

// A chunk aligned to its size, so the system can back it with one large page: building a big
// document then takes a handful of page faults instead of thousands.
char* NewChunk() {
  void* raw = mmap(nullptr, 2 * kChunk, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return static_cast<char*>(::operator new(kChunk));
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (start + kChunk - 1) & ~(kChunk - 1);
  if (aligned > start) munmap(raw, aligned - start);
  if (aligned + kChunk < start + 2 * kChunk) munmap(reinterpret_cast<void*>(aligned + kChunk), start + 2 * kChunk - aligned - kChunk);
  madvise(reinterpret_cast<void*>(aligned), kChunk, MADV_HUGEPAGE);
  return reinterpret_cast<char*>(aligned);
}

struct FreeBlock {
  FreeBlock* next;
};

struct Arena {
  std::mutex mutex;
  std::array<FreeBlock*, kClasses> free{};
  char* cursor = nullptr;
  char* end = nullptr;
};

// Never destroyed: values of a document may still be freed while static objects go away.
Arena& TheArena() {
  static Arena* arena = new Arena;
  return *arena;
}

}  // namespace

void* AllocateObjectMemory(std::size_t size) {
  const std::size_t total = (size + kHeader + kGranule - 1) / kGranule * kGranule;
  const std::size_t sizeClass = total / kGranule - 1;
  char* block;
  if (sizeClass >= kClasses) {
    block = static_cast<char*>(::operator new(size + kHeader));
    *reinterpret_cast<std::uint64_t*>(block) = kHeapBlock;
    return block + kHeader;
  }
  Arena& arena = TheArena();
  {
    std::lock_guard lock(arena.mutex);
    if (FreeBlock* reused = arena.free[sizeClass]) {
      arena.free[sizeClass] = reused->next;
      block = reinterpret_cast<char*>(reused);
    } else {
      if (static_cast<std::size_t>(arena.end - arena.cursor) < total) {
        // The rest of the old chunk is left unused; chunks are kept for the program's lifetime.
        arena.cursor = NewChunk();
        arena.end = arena.cursor + kChunk;
      }
      block = arena.cursor;
      arena.cursor += total;
    }
  }
  *reinterpret_cast<std::uint64_t*>(block) = sizeClass;
  return block + kHeader;
}

void FreeObjectMemory(void* memory) {
  if (memory == nullptr) return;
  char* block = static_cast<char*>(memory) - kHeader;
  const std::uint64_t sizeClass = *reinterpret_cast<std::uint64_t*>(block);
  if (sizeClass == kHeapBlock) {
    ::operator delete(block);
    return;
  }
  Arena& arena = TheArena();
  std::lock_guard lock(arena.mutex);
  auto* freed = reinterpret_cast<FreeBlock*>(block);
  freed->next = arena.free[sizeClass];
  arena.free[sizeClass] = freed;
}

#endif

}  // namespace veltrane::pdf
