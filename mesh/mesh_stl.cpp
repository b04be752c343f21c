/*
 * Writes binary STL. Vertex positions are computed once and, where several sheets share a point,
 * nudged toward their own sheet's solid voxel. Each facet is then written as a 50-byte record
 * whose normal is recomputed from its written corners. The report counts vertices whose nudge was
 * lost to float rounding.
 */
#include <array>
#include <cmath>
#include <cstring>

#include "base/byte_words.h"
#include "mesh/mesh_file_out.h"
#include "mesh/mesh_files.h"

namespace slicemesh {

namespace {

void put_float(unsigned char*& at, float v) {
    std::memcpy(at, &v, 4);  // the suite builds on little-endian hosts only
    at += 4;
}

// The unit normal of the facet as written, so that it agrees with the vertex order even
// where a vertex has moved off its plane (in the plane it is the exact axis vector).
std::array<float, 3> facet_normal(const std::array<float, 3>& a, const std::array<float, 3>& b,
                                  const std::array<float, 3>& c) {
    const double u[3] = {double{b[0]} - a[0], double{b[1]} - a[1], double{b[2]} - a[2]};
    const double w[3] = {double{c[0]} - a[0], double{c[1]} - a[1], double{c[2]} - a[2]};
    const double n[3] = {u[1] * w[2] - u[2] * w[1], u[2] * w[0] - u[0] * w[2], u[0] * w[1] - u[1] * w[0]};
    const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    return {static_cast<float>(n[0] / length), static_cast<float>(n[1] / length), static_cast<float>(n[2] / length)};
}

// Keeps the top 5 bits of each channel (red in bits 10-14, green in 5-9, blue in 0-4) and sets bit
// 15, so (255, 128, 0) gives 0xFE00.
std::uint16_t colour_word(Rgb c) {
    return static_cast<std::uint16_t>(0x8000 | (c.r & 0xF8) << 7 | (c.g & 0xF8) << 2 | (c.b & 0xF8) >> 3);
}

}  // namespace

StlReport write_mesh_stl(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path) {
    StlReport report;
    // Positions once per vertex, moved apart where sheets share a point.
    std::vector<std::array<float, 3>> at(mesh.vertices.size());
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        const MeshVertex& v = mesh.vertices[i];
        bool collapsed = false;
        for (int a = 0; a < 3; ++a) {
            const auto ua = static_cast<std::size_t>(a);
            const double exact = place.at(a, v.point[ua]);
            // The nudge is sheet_gap of a voxel along each leaning axis: with spacing 0.5 and lean
            // 1 the vertex moves 0.0005.
            const double moved = exact + v.lean[ua] * sheet_gap * place.spacing[ua];
            at[i][ua] = static_cast<float>(moved);
            // Counted when float rounding erases the nudge: near 100000 the float step is about
            // 0.0078, so a 0.001 move rounds back onto the exact point.
            if (v.lean[ua] != 0 && static_cast<float>(moved) == static_cast<float>(exact)) collapsed = true;
        }
        report.collapsed += collapsed;
    }

    MeshFileOut file(path);
    char header[80];
    std::memset(header, ' ', sizeof header);
    const char title[] = "binary STL by labelmesh: closed, outward";
    // The title is copied without its terminating null, and the rest of the 80 bytes stays spaces.
    std::memcpy(header, title, sizeof title - 1);
    file.out().write(header, sizeof header);
    unsigned char count[4];
    const auto n = static_cast<std::uint32_t>(mesh.triangles.size());
    // The triangle count as a little-endian 32-bit word.
    for (int k = 0; k < 4; ++k) count[k] = static_cast<unsigned char>(n >> (8 * k));
    file.out().write(count, 4);
    for (const MeshTriangle& t : mesh.triangles) {
        unsigned char record[50];
        unsigned char* p = record;
        for (float c : facet_normal(at[t.v[0]], at[t.v[1]], at[t.v[2]])) put_float(p, c);
        for (std::uint32_t v : t.v)
            for (float c : at[v]) put_float(p, c);
        // Without a colour table the attribute word is 0; its two bytes are stored low byte first.
        const std::uint16_t word = look.has_table() ? colour_word(look.colour(t.label)) : 0;
        p[0] = static_cast<unsigned char>(word & 0xFF);
        p[1] = static_cast<unsigned char>(word >> 8);
        file.out().write(record, sizeof record);
    }
    file.finish();
    return report;
}

}  // namespace slicemesh
