#include "geometry/kept_memory.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <new>
#include <utility>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace quorvel {
namespace {

// A block starts with its capacity; the lease's memory follows, as aligned
// as the block itself.
struct Block {
  size_t capacity;
};
constexpr size_t header_bytes = 16;
static_assert(sizeof(Block) <= header_bytes && header_bytes % alignof(std::max_align_t) == 0);

Block* block_of(void* data) { return reinterpret_cast<Block*>(static_cast<char*>(data) - header_bytes); }
void* data_of(Block* block) { return reinterpret_cast<char*>(block) + header_bytes; }

// The kept blocks, an empty slot null. Held for a few instructions at a
// time, so a spin lock serves; memory is freed outside it.
class Shelf {
 public:
  // The smallest kept block of at least `bytes`, taken off the shelf.
  Block* take(size_t bytes) noexcept {
    const Guard guard(lock_);
    Block** best = nullptr;
    for (Block*& slot : slots_)
      if (slot && slot->capacity >= bytes && (!best || slot->capacity < (*best)->capacity)) best = &slot;
    return best ? std::exchange(*best, nullptr) : nullptr;
  }

  // Keeps `block` in an empty slot or in place of a smaller one; returns the
  // block that is not kept, or null.
  Block* keep(Block* block) noexcept {
    if (block->capacity > kept_bytes_limit) return block;
    const Guard guard(lock_);
    Block** smallest = nullptr;
    for (Block*& slot : slots_) {
      if (!slot) return std::exchange(slot, block);
      if (!smallest || slot->capacity < (*smallest)->capacity) smallest = &slot;
    }
    return (*smallest)->capacity < block->capacity ? std::exchange(*smallest, block) : block;
  }

  std::array<Block*, kept_block_count> take_all() noexcept {
    const Guard guard(lock_);
    return std::exchange(slots_, {});
  }

 private:
  struct Guard {
    explicit Guard(std::atomic_flag& flag) : flag(flag) {
      while (flag.test_and_set(std::memory_order_acquire)) {
      }
    }
    ~Guard() { flag.clear(std::memory_order_release); }
    std::atomic_flag& flag;
  };

  std::atomic_flag lock_ = ATOMIC_FLAG_INIT;
  std::array<Block*, kept_block_count> slots_{};
};

Shelf shelf;

constexpr size_t huge_page_bytes = size_t{2} << 20;

// A new block of `bytes`: from the heap, or on Linux for a block too large
// to keep, on huge pages (std::free gives either back).
Block* new_block(size_t bytes) {
  if (bytes > SIZE_MAX - header_bytes - huge_page_bytes) throw std::bad_alloc();
  void* memory = nullptr;
#if defined(__linux__)
  if (bytes > kept_bytes_limit) {
    const size_t rounded = (header_bytes + bytes + huge_page_bytes - 1) / huge_page_bytes * huge_page_bytes;
    memory = std::aligned_alloc(huge_page_bytes, rounded);
    if (memory) madvise(memory, rounded, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
  } else {
    memory = std::malloc(header_bytes + bytes);
  }
#else
  memory = std::malloc(header_bytes + bytes);
#endif
  if (!memory) throw std::bad_alloc();
  Block* block = static_cast<Block*>(memory);
  block->capacity = bytes;
  return block;
}

}  // namespace

MemoryLease::MemoryLease(size_t bytes) {
  if (bytes == 0) return;
  Block* block = shelf.take(bytes);
  if (!block) block = new_block(bytes);
  data_ = data_of(block);
}

MemoryLease::MemoryLease(MemoryLease&& other) noexcept : data_(std::exchange(other.data_, nullptr)) {}

MemoryLease& MemoryLease::operator=(MemoryLease&& other) noexcept {
  if (this != &other) {
    end();
    data_ = std::exchange(other.data_, nullptr);
  }
  return *this;
}

MemoryLease::~MemoryLease() { end(); }

void MemoryLease::end() noexcept {
  if (!data_) return;
  std::free(shelf.keep(block_of(std::exchange(data_, nullptr))));
}

void release_kept_memory() noexcept {
  for (Block* block : shelf.take_all()) std::free(block);
}

}  // namespace quorvel
