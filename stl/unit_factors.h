#pragma once
// The edge lengths of a voxel along x, y and z, by which the binary STL writers scale
// the integer corner coordinates.

#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/diagnostics.h"

namespace slicemesh {

struct UnitFactors {
    double x = 1.0;
    double y = 1.0;
    double z = 1.0;
};

// The three command-line texts starting at args[0], read with the standard text-to-double
// conversion: text that is not a number gives 0.0. Zero and negative units are valid; a
// unit that is not finite, or that would scale the largest corner coordinate (65535)
// beyond the float range, gives no real coordinates and ends with "bad unit.".
inline UnitFactors unit_factors_from(char* const* args) {
    auto unit = [](const char* text) {
        const double u = std::strtod(text, nullptr);
        if (!std::isfinite(u) || std::fabs(u) * 65535.0 > static_cast<double>(FLT_MAX)) fatal("bad unit.");
        return u;
    };
    const double x = unit(args[0]);
    const double y = unit(args[1]);
    return {x, y, unit(args[2])};
}

}  // namespace slicemesh
