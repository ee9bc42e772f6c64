// The memory of one compiled text's nodes. Internal to the expression compiler.
//
// A compile makes one node per operator, call and literal; taking each from the heap on its own
// made the compile of a long macro cost most of its time in the allocator. The arena places them
// side by side in blocks taken a few thousand nodes at a time and frees them all at once.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>

namespace xb::expr {

// Owns the objects made in it; they are destroyed (those whose destructor does something, newest
// first) and their memory freed when the arena is. Pointers between objects of one arena borrow;
// code that keeps an object beyond the compile keeps the arena with it, through a pointer from
// Share. Not for use from several threads.
class NodeArena : public std::enable_shared_from_this<NodeArena> {
 public:
  NodeArena() = default;
  ~NodeArena();
  NodeArena(const NodeArena&) = delete;
  NodeArena& operator=(const NodeArena&) = delete;

  // Constructs a T in the arena. A constructor that throws leaves nothing behind to destroy.
  template <class T, class... A>
  T* Make(A&&... args) {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    if constexpr (std::is_trivially_destructible_v<T>) {
      void* at = Allocate(sizeof(T), alignof(T));
      T* object = new (at) T(std::forward<A>(args)...);
      Remember(at, object);
      return object;
    } else {
      // The record that destroys the object goes just before it, in the same allocation, so that
      // Unmake can give both back.
      constexpr std::size_t offset = (sizeof(Cleanup) + alignof(T) - 1) / alignof(T) * alignof(T);
      void* at = Allocate(offset + sizeof(T), std::max(alignof(T), alignof(Cleanup)));
      T* object = new (static_cast<char*>(at) + offset) T(std::forward<A>(args)...);
      cleanups_ = new (at) Cleanup{cleanups_, object, [](void* p) { static_cast<T*>(p)->~T(); }};
      Remember(at, object);
      return object;
    }
  }

  // Destroys `object` and gives its memory back when it is the newest object of the arena (the
  // parser drops each literal it adds into the constant before it); otherwise does nothing, and
  // the object lives, unused, as long as the arena.
  void Unmake(const void* object);

  // A copy of `text` that lives as long as the arena.
  std::string_view Copy(std::string_view text);

  // A pointer to `object` that keeps the whole arena alive.
  // REQUIRES: `object` was made in this arena, and the arena is held by a std::shared_ptr.
  template <class T>
  std::shared_ptr<T> Share(T* object) {
    return std::shared_ptr<T>(shared_from_this(), object);
  }

 private:
  struct Cleanup {
    Cleanup* next;  // the record of the object made before
    void* object;
    void (*destroy)(void*);
  };
  struct Block;
  static constexpr std::size_t kFirstBlockSize = 1024;      // a usual key or filter fits
  static constexpr std::size_t kLargestBlockSize = 64 << 10;  // below the size malloc maps

  void* Allocate(std::size_t size, std::size_t align) {
    const std::size_t pad = (0 - reinterpret_cast<std::uintptr_t>(next_)) & (align - 1);
    if (size + pad > static_cast<std::size_t>(end_ - next_)) return AllocateInNewBlock(size);
    char* at = next_ + pad;
    next_ = at + size;
    return at;
  }
  void* AllocateInNewBlock(std::size_t size);
  void Remember(void* at, const void* object) {
    newest_start_ = static_cast<char*>(at);
    newest_ = object;
  }

  Block* blocks_ = nullptr;  // the newest first
  char* next_ = nullptr;     // the free part of the newest block
  char* end_ = nullptr;
  std::size_t next_block_size_ = kFirstBlockSize;
  Cleanup* cleanups_ = nullptr;  // the newest first
  const void* newest_ = nullptr;
  char* newest_start_ = nullptr;  // where the newest object's allocation begins
};

}  // namespace xb::expr
