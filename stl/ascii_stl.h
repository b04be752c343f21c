#pragma once
// ASCII STL document: "solid", one seven-line facet per plane triangle, "endsolid".
// The document goes as far as the stream takes it; a stream that refused any of it (a
// full disk, a closed pipe) is reported at the end, so a truncated surface never passes
// for a complete one.

#include "base/out_buffer.h"
#include "stl/face_direction.h"

#include <string_view>

namespace slicemesh {

inline constexpr std::string_view ascii_stl_write_error = "STL data write error.";

// Room a facet may take when formatted.
inline constexpr std::size_t ascii_facet_room = 256;
// Formats the seven lines of one facet at `at` and returns their end.
char* format_ascii_facet(char* at, Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2);

class AsciiStlWriter {
public:
    explicit AsciiStlWriter(std::FILE* stream) : out_(stream) {}

    void begin() { out_.put("solid\n"); }
    // Corners (u0, v0), (u1, v1), (u2, v2) in plane p, printed in the order received.
    void facet(Direction d, int p, int u0, int v0, int u1, int v1, int u2, int v2) {
        out_.commit(format_ascii_facet(out_.reserve(ascii_facet_room), d, p, u0, v0, u1, v1, u2, v2));
    }
    // Facets formatted elsewhere, in order.
    void write_facets(const char* bytes, std::size_t count) { out_.write_through(bytes, count); }
    // Writes "endsolid"; ends with "STL data write error." when any write failed.
    void end();
    void facet(const PlaneTriangle& t) {
        facet(t.direction, t.plane, t.u[0], t.v[0], t.u[1], t.v[1], t.u[2], t.v[2]);
    }

private:
    OutBuffer out_;
};

}  // namespace slicemesh
