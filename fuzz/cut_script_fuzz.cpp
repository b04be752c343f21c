// The cut view's script from the fuzz input, read as standard input would be: every
// piece is checked against sscanf's own verdict, and when the script asks for few enough
// frames the whole program renders it (a small two-stack volume into a small frame whose
// side, build and second stack come from the option byte), so odd split rows and angles
// meet the sweeps, placement and clipping.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/diagnostics.h"
#include "fuzz/fuzz_file.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/memory_stream.h"
#include "render/cut_line.h"
#include "render/view_script.h"
#include "tests/support/tiff_builder.h"
#include "tools/twinview/twinview.h"

namespace {

using namespace slicemesh;

constexpr long long kMaxFrames = 48;

// Frames a piece asks for, checked against sscanf's own verdict.
long long piece_frames(const char* piece) {
    int s = 0, ds = 0, n = 0;
    double a, b, c, d;
    const int fields = std::sscanf(piece, "%d %lf %lf %d %lf %lf %d", &s, &a, &b, &ds, &c, &d, &n);
    const int expected = fields == 3 ? 1 : fields == 7 && n >= 1 ? n : 0;
    const CutLine line = parse_cut_line(piece);
    if (line.count != expected) fuzz::broken("frame count differs from sscanf's fields");
    if (line.count > 0 && line.s0 != s) fuzz::broken("split row differs from sscanf's");
    // The last frame's split row, whatever the count, without overflow (UBSan watches).
    if (line.count > 0) static_cast<void>(cut_split_row(line, line.count - 1));
    return line.count;
}

// A 5 x 6 x 3 stack of a few labels, its name list, and two colour files.
struct Scene {
    std::string directory, names, first_colours, second_colours;

    Scene() {
        const test::TempDir& dir = fuzz::fuzz_dir();
        // Fixed names: GCC 12 misjudges a name built by concatenation under -Wrestrict.
        const char* const files[3] = {"s0.tif", "s1.tif", "s2.tif"};
        for (int z = 0; z < 3; ++z) {
            std::string pixels;
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < 5; ++x) pixels.push_back(static_cast<char>((x * 3 + y * 5 + z * 7) % 4));
            const std::string file = test::TiffBuilder::image(5, 6, 8, {pixels}).build();
            dir.write(files[z], file);
        }
        directory = dir.path().string();
        names = "-s0.tif s1.tif s2.tif";
        first_colours = dir.write("one.txt", "1 200 40 40\n2 40 200 40\n");
        second_colours = dir.write("two.txt", "0 90 90 90\n3 40 40 200\n");
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput<1> in(data, size);
    if (fuzz::frames_asked(in.data, in.size, piece_frames) > kMaxFrames) return 0;
    static const Scene scene;
    const std::string script = fuzz::write_input("script.txt", in.data, in.size);
    if (std::freopen(script.c_str(), "r", stdin) == nullptr) fuzz::broken("script not open");
    const bool flat = in.options[0] & 1;
    const bool second_missing = in.options[0] & 128;
    std::string frame_size = std::to_string(1 + (in.options[0] >> 1) % 64);
    std::vector<std::string> args = {"twinview", scene.directory, scene.names, scene.first_colours,
                                     second_missing ? "-" : scene.directory, scene.names, scene.second_colours,
                                     frame_size, "1.5", "30", "0", "0", "0", "255", "255", "255", "/dev/null"};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        if (flat)
            run_twinview<TwinShading::flat>(static_cast<int>(args.size()), argv.data());
        else
            run_twinview<TwinShading::depth_gradient>(static_cast<int>(args.size()), argv.data());
    } catch (const FatalError&) {
    }
    return 0;
}
