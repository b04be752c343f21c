#pragma once
// Grey mode: a picture is grey only while every shown label that occurs is grey, so one
// frame plane and the grey ramp can hold it.

#include <array>
#include <cstddef>

#include "slicein/colour_table.h"

namespace slicemesh {

inline bool grey_colour(const ColourTable& c, std::size_t v) {
    return c.red[v] == c.green[v] && c.green[v] == c.blue[v];
}

// Clears grey_mode when a label that is shown and present is not grey.
inline void scan_grey_labels(const std::array<bool, 256>& present, const ColourTable& colours, bool& grey_mode) {
    for (std::size_t v = 0; v < 256; ++v)
        if (present[v] && colours.shown[v] && !grey_colour(colours, v)) grey_mode = false;
}

}  // namespace slicemesh
