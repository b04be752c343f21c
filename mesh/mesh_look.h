#pragma once
// How a mesh is placed and dressed in a file: the physical voxel size and origin, and
// each label's colour and name.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "slicein/colour_table.h"

namespace slicemesh {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
};

struct MeshPlacement {
    std::array<double, 3> spacing{1, 1, 1};  // physical size of a voxel along x, y, z
    std::array<double, 3> origin{0, 0, 0};   // physical position of lattice point (0, 0, 0)

    // A position given in half voxels.
    double at(int axis, std::int32_t half) const {
        const auto a = static_cast<std::size_t>(axis);
        return origin[a] + spacing[a] * (half * 0.5);
    }
};

class LabelLook {
public:
    // Without a table every label takes its colour from the palette.
    explicit LabelLook(std::optional<ColourTable> table = std::nullopt, std::map<int, std::string> names = {})
        : table_(std::move(table)), names_(std::move(names)) {}

    bool has_table() const { return table_.has_value(); }
    Rgb colour(std::uint16_t label) const;
    // The name given for a label, or "label N".
    std::string name(std::uint16_t label) const;
    bool has_name(std::uint16_t label) const { return names_.count(label) != 0; }

private:
    std::optional<ColourTable> table_;
    std::map<int, std::string> names_;
};

// The fixed palette: hue = frac(label x 0.618033988749895) (the golden ratio spreads
// neighbouring labels far apart), saturation 0.65, value 0.95, rounded to bytes.
Rgb palette_colour(std::uint16_t label);

}  // namespace slicemesh
