/*
 * Writes a binary little-endian PLY. An ASCII header gives the counts, followed by one float
 * triple per vertex in physical units. Each triangle then gets one 16-byte record carrying its
 * label's colour.
 */
#include <cstring>

#include "mesh/mesh_file_out.h"
#include "mesh/mesh_files.h"

namespace slicemesh {

void write_mesh_ply(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path) {
    MeshFileOut file(path);
    OutBuffer& out = file.out();
    out.put("ply\nformat binary_little_endian 1.0\ncomment labelmesh: closed, outward, one colour per label\n");
    out.put("element vertex ");
    out.put_int(static_cast<std::int64_t>(mesh.vertices.size()));
    out.put("\nproperty float x\nproperty float y\nproperty float z\nelement face ");
    out.put_int(static_cast<std::int64_t>(mesh.triangles.size()));
    out.put("\nproperty list uchar int vertex_indices\nproperty uchar red\nproperty uchar green\nproperty uchar blue\n"
            "end_header\n");
    for (const MeshVertex& v : mesh.vertices) {
        float xyz[3];
        for (int a = 0; a < 3; ++a) xyz[a] = static_cast<float>(place.at(a, v.point[static_cast<std::size_t>(a)]));
        out.write(xyz, sizeof xyz);  // little-endian hosts only
    }
    for (const MeshTriangle& t : mesh.triangles) {
        // 16 bytes: a count byte of 3, three 32-bit indices at offsets 1, 5 and 9, then red, green
        // and blue at 13 to 15. This matches the header's list uchar int and its three uchar
        // properties.
        unsigned char record[16];
        record[0] = 3;
        for (int k = 0; k < 3; ++k) {
            const auto index = static_cast<std::int32_t>(t.v[static_cast<std::size_t>(k)]);
            std::memcpy(record + 1 + 4 * k, &index, 4);
        }
        const Rgb c = look.colour(t.label);
        record[13] = c.r;
        record[14] = c.g;
        record[15] = c.b;
        out.write(record, sizeof record);
    }
    file.finish();
}

}  // namespace slicemesh
