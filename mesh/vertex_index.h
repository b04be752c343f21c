#pragma once
// Numbers the lattice points of a mesh in order of first use: an open-addressing hash
// table from a 64-bit point key to its first vertex index and a byte of the caller's
// (the point's block configuration), so the numbering is the same on every run.

#include <cstdint>
#include <vector>

namespace slicemesh {

class VertexIndex {
public:
    VertexIndex() : slots_(1u << 16, empty) {}

    struct Found {
        std::uint32_t index;  // the first vertex of the point
        std::uint8_t config;  // the byte stored with it
        bool added;
    };
    // The entry of key; a new key takes the next index and count vertices, with the
    // byte that make_config() gives.
    template <typename MakeConfig>
    Found find_or_add(std::uint64_t key, MakeConfig make_config, std::uint32_t (*count)(std::uint8_t)) {
        if (2 * (keys_ + 1) > slots_.size()) grow();
        std::size_t i = slot_of(key);
        while (slots_[i].key != empty.key) {
            if (slots_[i].key == key) return {slots_[i].index, slots_[i].config, false};
            i = (i + 1) & (slots_.size() - 1);
        }
        const std::uint8_t config = make_config();
        slots_[i] = {key, size_, config};
        const std::uint32_t index = size_;
        size_ += count(config);
        ++keys_;
        return {index, config, true};
    }

private:
    struct Slot {
        std::uint64_t key;
        std::uint32_t index;
        std::uint8_t config;
    };
    static constexpr Slot empty{~std::uint64_t{0}, 0, 0};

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
    std::uint32_t size_ = 0;   // vertices numbered
    std::size_t keys_ = 0;     // keys added
};

}  // namespace slicemesh
