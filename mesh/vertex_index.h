#pragma once
// Numbers the vertices of a mesh in order of first use: an open-addressing hash table
// from a 64-bit vertex key to its index, so the numbering is the same on every run.

#include <cstdint>
#include <vector>

namespace slicemesh {

class VertexIndex {
public:
    VertexIndex() : slots_(1u << 16, empty) {}

    // The index of key, and whether it is new.
    std::pair<std::uint32_t, bool> find_or_add(std::uint64_t key) {
        if (2 * (size_ + 1) > slots_.size()) grow();
        std::size_t i = slot_of(key);
        while (slots_[i].key != empty.key) {
            if (slots_[i].key == key) return {slots_[i].index, false};
            i = (i + 1) & (slots_.size() - 1);
        }
        slots_[i] = {key, size_};
        return {size_++, true};
    }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t index;
    };
    static constexpr Slot empty{~std::uint64_t{0}, 0};

    std::size_t slot_of(std::uint64_t key) const {
        return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 20) & (slots_.size() - 1);
    }
    void grow() {
        std::vector<Slot> old(slots_.size() * 2, empty);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.key == empty.key) continue;
            std::size_t i = slot_of(s.key);
            while (slots_[i].key != empty.key) i = (i + 1) & (slots_.size() - 1);
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;  // size a power of two, at most half full
    std::uint32_t size_ = 0;   // keys added
};

}  // namespace slicemesh
