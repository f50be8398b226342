// Memory for the large working tables of one call (the point table, the hull
// builder's row tables), kept from one call to the next.
//
// Heaps hand large blocks back to the system when they are freed (glibc's
// above its mmap threshold, Windows' and Wine's above about half a megabyte),
// so a table of many rows is fresh memory on every call, and first touching
// a fresh page costs more than the work done on it where page faults are
// slow, as on virtual machines (bench/README.md). Callers mostly compute
// again over the same tables (a sheet recalculated), so the next call most
// often needs tables of the same sizes: a lease takes a kept block that is large enough,
// or new memory, and its end keeps the block for the next lease.
//
// At most `kept_block_count` blocks of at most `kept_bytes_limit` bytes each
// are kept (enough for the tables of a million points and more), so
// that a 32-bit process never holds more than 64 MB of them; a larger
// block, or one more, is freed at once. On Linux a block larger than that
// is placed on huge pages, which take one fault per 2 MB. Leases may be
// taken on any thread at any time, also while other leases are held.
#pragma once

#include <cstddef>

namespace quorvel {

inline constexpr size_t kept_block_count = 2;
inline constexpr size_t kept_bytes_limit = size_t{32} << 20;

class MemoryLease {
 public:
  MemoryLease() = default;
  // At least `bytes` bytes, uninitialised, aligned as malloc aligns.
  // Throws std::bad_alloc.
  explicit MemoryLease(size_t bytes);
  MemoryLease(MemoryLease&& other) noexcept;
  MemoryLease& operator=(MemoryLease&& other) noexcept;
  ~MemoryLease();

  void* data() const { return data_; }

 private:
  void end() noexcept;

  void* data_ = nullptr;
};

// Frees every kept block (a module about to be unloaded calls this).
void release_kept_memory() noexcept;

}  // namespace quorvel
