#pragma once
// The numeric arguments both renderers end their command line with: the frame size or
// three voxel units, gamma, bias, the background and foreground colours, and the GIF
// output name. They are checked one at a time in command-line order, each with its
// own message.

#include <optional>
#include <string_view>

#include "render/frame_colours.h"

namespace slicemesh {

inline constexpr const char* kBadUnit = "bad unit.";
inline constexpr const char* kBadSize = "bad size.";
inline constexpr const char* kBadGamma = "bad gamma.";
inline constexpr const char* kBadBias = "bad bias.";
inline constexpr const char* kBadBackground = "bad background.";
inline constexpr const char* kBadForeground = "bad foreground.";

struct ViewArguments {
    int size = 0;                                // frame side; 0 when the units are given
    double unit_x = 0, unit_y = 0, unit_z = 0;   // pixels per voxel; 0 when the size is given
    double gamma = 1;                            // > 0
    double bias = 0;                             // 0..255
    Rgb background{};
    std::optional<Rgb> foreground;               // none when any component was negative
    bool grey = true;                            // background and foreground are grey
    std::string_view gif;                        // output name; '-' first means standard output
};

// The standard text-to-integer conversion (white space skipped, an optional sign, digits
// up to the first other character, 0 without any). Values beyond an int saturate, so
// that every range check rejects them rather than a wrapped value passing.
int int_argument(const char* text);
// The standard text-to-real conversion.
double real_argument(const char* text);

// args[0] is the size, or unitX when units is set; the last nine arguments follow.
// A NaN fails its check like any other value outside the range.
ViewArguments check_view_arguments(char* const* args, bool units);

}  // namespace slicemesh
