// The trigon renderer's view script from the fuzz input, read as standard input would
// be: every piece is checked against sscanf's own verdict, and when the script asks for
// few enough frames it is rendered in full (a one-voxel cube into a small frame, whose
// side and mode come from the option byte), so odd angles meet placement and clipping.

#include <cstdio>
#include <cstring>

#include "base/diagnostics.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/memory_stream.h"
#include "render/trigon_renderer.h"
#include "render/view_line.h"
#include "render/view_script.h"

namespace {

using namespace slicemesh;

constexpr long long kMaxFrames = 48;

// Frames a piece asks for, checked against sscanf's own verdict.
long long piece_frames(const char* piece) {
    double a, b, c, d;
    int n = 0;
    const int fields = std::sscanf(piece, "%lf %lf %lf %lf %d", &a, &b, &c, &d, &n);
    const int expected = fields == 2 ? 1 : fields == 5 && n >= 1 ? n : 0;
    const ViewLine line = parse_view_line(piece);
    if (line.count != expected) fuzz::broken("frame count differs from sscanf's fields");
    return line.count;
}

std::array<TrigonList, 6> unit_cube() {
    std::array<TrigonList, 6> lists;
    for (int i = 0; i < 6; ++i) {
        const int plane = i % 2, key = 40 * i | (255 - 40 * i) << 8 | 128 << 16;
        lists[static_cast<std::size_t>(i)].records = {make_trigon(0, 0, 1, 0, 1, 1, plane, key),
                                                      make_trigon(0, 0, 1, 1, 0, 1, plane, key)};
        lists[static_cast<std::size_t>(i)].count = 2;
    }
    return lists;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput<1> in(data, size);
    if (fuzz::frames_asked(in.data, in.size, piece_frames) > kMaxFrames) return 0;
    static const std::array<TrigonList, 6> lists = unit_cube();
    ViewArguments args;
    args.size = 1 + in.options[0] % 64;
    args.gamma = 1.5;
    args.bias = 30;
    args.background = {0, 0, 0};
    args.foreground = Rgb{255, 255, 255};
    const bool grey = (in.options[0] & 64) != 0;
    args.gif = "/dev/null";
    try {
        fuzz::MemoryStream script(in.data, in.size);
        render_trigons({1, 1, 1}, args, grey, lists, script.f);
    } catch (const FatalError&) {
    }
    return 0;
}
