// Colour table text, read as from standard input.

#include <cstdint>
#include <cstdio>

#include "slicein/colour_table.h"
#include "base/diagnostics.h"

// The input is copied into an unnamed temporary file and rewound, so the reader gets it as a
// stream from its first byte under the path "-".
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* in = std::tmpfile();
    if (in == nullptr) return 0;
    std::fwrite(data, 1, size, in);
    std::rewind(in);
    // A FatalError is an expected outcome for bad text; any other exception escapes to the fuzzer.
    try {
        slicemesh::read_colour_table("-", in);
    } catch (const slicemesh::FatalError&) {
    }
    std::fclose(in);
    return 0;
}
