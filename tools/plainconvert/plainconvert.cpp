/*
 * Writes a VM face file set as ASCII STL on standard output. For each direction in all_directions
 * order, it opens the file named from argv[1], the direction and 's'. Each whole record in that
 * file is decoded in the direction's plane and written as one facet.
 */
#include "tools/plainconvert/plainconvert.h"

#include <cstdio>
#include <string>

#include "base/diagnostics.h"
#include "base/file_handle.h"
#include "stl/ascii_stl.h"
#include "vm/face_files.h"
#include "vm/s_record.h"

namespace slicemesh {

int run_plainconvert(int argc, char** argv) {
    if (argc != 2) fatal_usage("usage : plainconvert VM");
    AsciiStlWriter stl(stdout);
    stl.begin();
    for (Direction d : all_directions) {
        std::string name = face_file_name(argv[1], d, 's');
        FileHandle file = open_input(name, "rb");
        if (!file) fatal(name + " : VM file not found.");
        // Streams one record at a time; a trailing partial record is ignored.
        unsigned char record[s_record_size];
        while (std::fread(record, 1, sizeof record, file.get()) == sizeof record)
            stl.facet(decode_plane_triangle(record, d));
    }
    stl.end();
    return 0;
}

}  // namespace slicemesh
