#pragma once
// Every rectangle corner of a shell, filed under the three lattice lines through it, so
// that each rectangle side can take as vertices all the corners that lie on it. With
// them no vertex of one facet lies inside an edge of another (no T-junctions).

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "mesh/face_rects.h"

namespace slicemesh {

class LinePoints {
public:
    explicit LinePoints(const std::vector<FaceRect>& rects);

    // Calls visit(t) for every corner strictly between from and to on the line along
    // axis whose other coordinates are those of point, in the order from -> to.
    template <typename Visit>
    void between(int axis, const std::array<int, 3>& point, int from, int to, Visit visit) const {
        const std::uint64_t line = line_key(axis, point);
        const auto [begin, end] = line_range(line);
        const bool up = from < to;
        const int lo = up ? from : to, hi = up ? to : from;
        auto first = std::upper_bound(entries_.begin() + begin, entries_.begin() + end, entry(line, lo));
        auto last = std::lower_bound(first, entries_.begin() + end, entry(line, hi));
        if (up) {
            for (auto it = first; it != last; ++it) visit(static_cast<int>(*it & coordinate_mask));
        } else {
            for (auto it = last; it != first;) visit(static_cast<int>(*--it & coordinate_mask));
        }
    }

private:
    static constexpr std::uint64_t coordinate_mask = (1u << 20) - 1;
    static std::uint64_t line_key(int axis, const std::array<int, 3>& p) {
        const auto u = static_cast<std::size_t>((axis + 1) % 3), v = static_cast<std::size_t>((axis + 2) % 3);
        return static_cast<std::uint64_t>(axis) << 40 | static_cast<std::uint64_t>(p[u]) << 20 |
               static_cast<std::uint64_t>(p[v]);
    }
    static std::uint64_t entry(std::uint64_t line, int t) { return line << 20 | static_cast<std::uint64_t>(t); }
    static std::size_t slot_of(std::uint64_t line, std::size_t size) {
        return static_cast<std::size_t>((line * 0x9E3779B97F4A7C15ull) >> 21) & (size - 1);
    }
    // The entries of a line: [begin, end), empty when the line has none.
    std::pair<std::ptrdiff_t, std::ptrdiff_t> line_range(std::uint64_t line) const;

    std::vector<std::uint64_t> entries_;  // sorted, unique: line key << 20 | coordinate along the line
    // Open addressing from a line key to the index of its first entry; the next line's
    // first entry ends it.
    struct LineSlot {
        std::uint64_t line;
        std::uint32_t begin, end;
    };
    std::vector<LineSlot> lines_;
};

}  // namespace slicemesh
