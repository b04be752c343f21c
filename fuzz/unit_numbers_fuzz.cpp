// The unit factors of tintfacets and tintconvert from the fuzz input: three texts
// separated by NUL bytes. An accepted unit gives a finite float coordinate for every
// corner up to 65535, and equals the standard conversion of its text; a refused one is
// "bad unit." and truly gives none.

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/diagnostics.h"
#include "fuzz/fuzz_input.h"
#include "stl/unit_factors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace slicemesh;
    std::string texts[3];
    std::size_t k = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            if (++k == 3) break;
        } else {
            texts[k] += static_cast<char>(data[i]);
        }
    }
    char* args[3] = {texts[0].data(), texts[1].data(), texts[2].data()};
    auto real = [](double u) {
        return std::isfinite(u) && std::isfinite(static_cast<float>(std::fabs(u) * 65535.0)) &&
               std::fabs(u) * 65535.0 <= static_cast<double>(FLT_MAX);
    };
    bool all_real = true;
    double expected[3];
    for (int i = 0; i < 3; ++i) {
        expected[i] = std::strtod(args[i], nullptr);
        all_real = all_real && real(expected[i]);
    }
    try {
        const UnitFactors u = unit_factors_from(args);
        if (!all_real) fuzz::broken("accepted a unit without real coordinates");
        if (u.x != expected[0] || u.y != expected[1] || u.z != expected[2]) fuzz::broken("unit differs from strtod");
    } catch (const FatalError& e) {
        if (e.text() != "bad unit.\n") fuzz::broken("unexpected message");
        if (all_real) fuzz::broken("refused units that give real coordinates");
    }
    return 0;
}
