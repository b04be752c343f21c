/*
 * Turns labels into colours and names for the writers. A given colour table covers labels 0 to
 * 255, and the golden-ratio palette covers every other label, or all labels when there is no
 * table. Names fall back to "label N".
 */
#include "mesh/mesh_look.h"

#include <cmath>

namespace slicemesh {

Rgb palette_colour(std::uint16_t label) {
    const double hue = std::fmod(label * 0.618033988749895, 1.0) * 6.0;
    const double s = 0.65, v = 0.95;
    // hue lies in [0, 6): its integer part picks one of six HSV sectors and f is the position
    // within that sector. Label 0 gives hue 0, sector 0, colour (242, 85, 85).
    const int sector = static_cast<int>(hue) % 6;
    const double f = hue - std::floor(hue);
    const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
    double r = v, g = t, b = p;
    switch (sector) {
        case 1: r = q, g = v, b = p; break;
        case 2: r = p, g = v, b = t; break;
        case 3: r = p, g = q, b = v; break;
        case 4: r = t, g = p, b = v; break;
        case 5: r = v, g = p, b = q; break;
        default: break;
    }
    const auto byte = [](double x) { return static_cast<std::uint8_t>(std::lround(x * 255)); };
    return {byte(r), byte(g), byte(b)};
}

Rgb LabelLook::colour(std::uint16_t label) const {
    if (table_ && label < 256) return {table_->red[label], table_->green[label], table_->blue[label]};
    return palette_colour(label);
}

std::string LabelLook::name(std::uint16_t label) const {
    auto it = names_.find(label);
    return it != names_.end() ? it->second : "label " + std::to_string(label);
}

}  // namespace slicemesh
