/*
 * Converts the renderers' trailing command-line words into a checked ViewArguments. The list
 * starts with either one size or three units, and the same eight words follow in both cases.
 */
#include "render/view_arguments.h"

#include <climits>
#include <cstdlib>

#include "base/diagnostics.h"

namespace slicemesh {

int int_argument(const char* text) {
    long long value = std::strtoll(text, nullptr, 10);
    // strtoll already stops at the long long limits, so "3000000000" becomes INT_MAX and then
    // fails any 0..255 check.
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

double real_argument(const char* text) { return std::strtod(text, nullptr); }

ViewArguments check_view_arguments(char* const* args, bool units) {
    ViewArguments a;
    if (units) {
        double* unit[3] = {&a.unit_x, &a.unit_y, &a.unit_z};
        for (int i = 0; i < 3; ++i) {
            *unit[i] = real_argument(args[i]);
            if (!(*unit[i] > 0)) fatal(kBadUnit);
        }
        // Moving args past the leading words puts gamma at args[0] in both forms, so the indices
        // below serve both.
        args += 3;
    } else {
        a.size = int_argument(args[0]);
        if (a.size < 1) fatal(kBadSize);
        args += 1;
    }
    a.gamma = real_argument(args[0]);
    if (!(a.gamma > 0)) fatal(kBadGamma);
    a.bias = real_argument(args[1]);
    if (!(a.bias >= 0 && a.bias <= 255)) fatal(kBadBias);
    int bg[3], fg[3];
    for (int i = 0; i < 3; ++i) {
        bg[i] = int_argument(args[2 + i]);
        if (bg[i] < 0 || bg[i] > 255) fatal(kBadBackground);
    }
    bool foreground_on = true;
    for (int i = 0; i < 3; ++i) {
        fg[i] = int_argument(args[5 + i]);
        if (fg[i] > 255) fatal(kBadForeground);
        // Every component is still checked against 255, so "-1 300 0" fails, while any single
        // negative component turns the whole foreground off.
        if (fg[i] < 0) foreground_on = false;
    }
    a.gif = args[8];
    auto byte = [](int v) { return static_cast<std::uint8_t>(v); };
    a.background = {byte(bg[0]), byte(bg[1]), byte(bg[2])};
    if (foreground_on) a.foreground = Rgb{byte(fg[0]), byte(fg[1]), byte(fg[2])};
    // With the foreground off, only the background decides: background 7 7 7 with foreground -1 0
    // 0 is grey.
    a.grey = bg[0] == bg[1] && bg[1] == bg[2] && (!foreground_on || (fg[0] == fg[1] && fg[1] == fg[2]));
    return a;
}

}  // namespace slicemesh
