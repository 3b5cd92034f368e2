// The heap, which only the start-up run uses: it builds its texts (the
// banner, the switches' messages) as strings. The pop-up allocates nothing,
// so the heap is given up with the start-up, and the link refuses any use of
// it from what stays resident. First fit over one arena.
#include <cstddef>
#include <cstdint>

#include "host/dos/dos_calls.h"

namespace {

// The free word comes last: operator delete (runtime.cpp) finds it right
// before the block.
struct Block {
  std::uint16_t size;  // bytes after this header
  std::uint16_t free;
};
unsigned char* arena = nullptr;
std::size_t arena_bytes = 0;

Block* block_at(std::size_t offset) { return reinterpret_cast<Block*>(arena + offset); }

void* allocate(std::size_t bytes) {
  bytes = (bytes + 3) & ~std::size_t{3};
  for (std::size_t at = 0; at + sizeof(Block) <= arena_bytes; at += sizeof(Block) + block_at(at)->size) {
    Block* b = block_at(at);
    if (b->free) {
      // join the free blocks that follow
      std::size_t next = at + sizeof(Block) + b->size;
      while (next < arena_bytes && block_at(next)->free) {
        b->size = static_cast<std::uint16_t>(b->size + sizeof(Block) + block_at(next)->size);
        next = at + sizeof(Block) + b->size;
      }
    }
    if (!b->free || b->size < bytes) continue;
    if (b->size >= bytes + sizeof(Block) + 4) {
      *block_at(at + sizeof(Block) + bytes) = {
          static_cast<std::uint16_t>(b->size - bytes - sizeof(Block)), 1};
      b->size = static_cast<std::uint16_t>(bytes);
    }
    b->free = 0;
    return b + 1;
  }
  velmo::dos_fatal("out of memory");
}

}  // namespace

namespace velmo {

void use_heap(unsigned char* memory, std::size_t bytes) {
  arena = memory;
  arena_bytes = bytes & ~std::size_t{3};
  *block_at(0) = {static_cast<std::uint16_t>(arena_bytes - sizeof(Block)), 1};
}

}  // namespace velmo

void* operator new(std::size_t bytes) { return allocate(bytes); }
void* operator new[](std::size_t bytes) { return allocate(bytes); }

