/*
 * Reads an 8-bit slice stack and its colour table, extracts its trigons, writing a VM file set
 * when one is named, and renders them into a GIF as the script on standard input directs.
 */
#include "tools/meshview/meshview.h"

#include <cstdio>
#include <optional>
#include <string_view>

#include "base/diagnostics.h"
#include "render/trigon_renderer.h"
#include "render/view_arguments.h"
#include "slicein/colour_table.h"
#include "slicein/slice_list.h"
#include "surface/extract_trigons.h"

namespace slicemesh {

int run_meshview(int argc, char** argv) {
    const int count = argc - 1;
    if (count < 13 || count > 16)
        fatal_usage("usage : meshview directory nameFile colorFile {VM}\n"
              "                 size|(unitX unitY unitZ) gamma bias bgR bgG bgB fgR fgG fgB GIF");
    // The stack and its colours come before any number is checked.
    const SliceList list = read_slice_list(argv[1], argv[2], SampleForm::bits8);
    const ColourTable colours = read_colour_table(argv[3]);
    // An even count (14 or 16) puts a VM name at argv[4] and moves the view arguments one place
    // on; 15 or 16 arguments give three unit values instead of one size.
    const bool with_vm = count % 2 == 0;
    const bool units = count >= 15;
    const ViewArguments args = check_view_arguments(argv + (with_vm ? 5 : 4), units);
    // A local copy of grey is passed first to extract_trigons and then to render_trigons.
    bool grey = args.grey;
    std::optional<std::string_view> vm;
    if (with_vm) vm = argv[4];
    TrigonLists lists;
    extract_trigons(list, colours, vm, lists, grey);
    render_trigons({list.width, list.height, list.count}, args, grey, lists, stdin);
    return 0;
}

}  // namespace slicemesh
