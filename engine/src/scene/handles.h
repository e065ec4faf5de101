/* handles.h — the handles the engine gives out: a slot index, the kind of object and a
   generation packed into one pointer-sized value. A slot's generation moves on whenever its
   object goes, so a handle kept after a free or a clear is told apart from the one that now uses
   the slot, and the kind tells an entity handle from a texture or surface handle with the same
   slot, each in constant time. */
#ifndef ENGINE3D_HANDLES_H
#define ENGINE3D_HANDLES_H

#include <cstdint>
#include <vector>

namespace e3d {

// Where a handle value stands in its table.
enum class HandleStatus {
  Live,       // names an object that is still there
  Stale,      // was given out for an object that has since been freed or cleared
  OtherKind,  // a handle of another kind of object (a texture given as an entity...)
  Foreign     // never given out by this engine
};

// The kinds of object a handle can name; never 0, so a value of one kind is never taken for
// another.
enum class HandleKind : std::uintptr_t { Entity = 1, Texture = 2, Surface = 3 };
constexpr int kHandleKindBits = 2;
// Bits of a handle value that hold the slot index.
constexpr int kHandleIndexBits = sizeof(std::uintptr_t) >= 8 ? 32 : 20;

// The kind a handle value says it is, or 0 for a value no table made.
constexpr std::uintptr_t handle_kind_bits(std::uintptr_t value, int index_bits) {
  return (value >> index_bits) & ((std::uintptr_t{1} << kHandleKindBits) - 1);
}

// Maps handle values to the objects they name; the objects are owned elsewhere. A slot whose
// generation would wrap is retired rather than reused, so no two handles are ever equal.
template <typename T, HandleKind kKind>
class HandleTable {
 public:
  // Bits of the value that hold the slot index; then the kind; the rest hold the generation.
  static constexpr int kIndexBits = kHandleIndexBits;
  static constexpr int kGenerationShift = kIndexBits + kHandleKindBits;
  static constexpr std::uintptr_t kIndexMask = (std::uintptr_t{1} << kIndexBits) - 1;
  static constexpr std::uintptr_t kKindTag = static_cast<std::uintptr_t>(kKind) << kIndexBits;
  static constexpr std::uintptr_t kMaxGeneration =
      (~std::uintptr_t{0}) >> kGenerationShift;  // generations run 1..kMaxGeneration
  static constexpr std::size_t kMaxSlots = static_cast<std::size_t>(kIndexMask) + 1;

  // A new handle naming object, or 0 when every slot is taken.
  std::uintptr_t add(T* object) {
    std::size_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= kMaxSlots) return 0;
      index = slots_.size();
      slots_.push_back(Slot{});
    }
    slots_[index].object = object;
    ++live_;
    return (slots_[index].generation << kGenerationShift) | kKindTag |
           static_cast<std::uintptr_t>(index);
  }

  HandleStatus status(std::uintptr_t handle) const {
    const std::size_t index = handle & kIndexMask;
    const std::uintptr_t generation = handle >> kGenerationShift;
    const std::uintptr_t kind = handle_kind_bits(handle, kIndexBits);
    if (generation == 0 || kind == 0) return HandleStatus::Foreign;
    if (kind != static_cast<std::uintptr_t>(kKind)) return HandleStatus::OtherKind;
    if (index >= slots_.size() || generation > slots_[index].generation)
      return HandleStatus::Foreign;
    const Slot& slot = slots_[index];
    return generation == slot.generation && slot.object ? HandleStatus::Live : HandleStatus::Stale;
  }

  // The object a live handle names, else nullptr.
  T* find(std::uintptr_t handle) const {
    return status(handle) == HandleStatus::Live ? slots_[handle & kIndexMask].object : nullptr;
  }

  // Ends a live handle: it and every copy of it turn stale. Anything else is left alone.
  void remove(std::uintptr_t handle) {
    if (status(handle) != HandleStatus::Live) return;
    const std::size_t index = handle & kIndexMask;
    retire(slots_[index], index);
    --live_;
  }

  // Ends every handle at once.
  void clear() {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].object) retire(slots_[i], i);
    }
    live_ = 0;
  }

  std::size_t size() const { return live_; }

 private:
  struct Slot {
    T* object = nullptr;
    std::uintptr_t generation = 1;
  };

  void retire(Slot& slot, std::size_t index) {
    slot.object = nullptr;
    if (slot.generation == kMaxGeneration) return;  // spent: never handed out again
    ++slot.generation;
    free_.push_back(index);
  }

  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
  std::size_t live_ = 0;
};

}  // namespace e3d

#endif
