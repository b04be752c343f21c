/*
 * Writes an OBJ mesh and its MTL material file. Triangles are stably sorted by label, and the
 * distinct labels become materials named label_N with a diffuse colour. The OBJ lists every vertex
 * in mesh order, then the faces grouped under one usemtl per label.
 */
#include <algorithm>
#include <filesystem>
#include <numeric>

#include "mesh/mesh_file_out.h"
#include "mesh/mesh_files.h"

namespace slicemesh {

std::string obj_material_path(const std::string& path) {
    return std::filesystem::path(path).replace_extension(".mtl").string();
}

void write_mesh_obj(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path) {
    // Faces grouped by label, each group in mesh order, one material per group.
    std::vector<std::uint32_t> order(mesh.triangles.size());
    std::iota(order.begin(), order.end(), 0u);
    // stable_sort keeps mesh order within a label. Because equal labels end up next to each other,
    // the loop below collects each label once, in rising order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return mesh.triangles[a].label < mesh.triangles[b].label; });
    std::vector<std::uint16_t> labels;
    for (std::uint32_t t : order)
        if (labels.empty() || labels.back() != mesh.triangles[t].label) labels.push_back(mesh.triangles[t].label);

    const std::string materials = obj_material_path(path);
    {
        // The material file is written and closed in its own scope before the OBJ is opened; a
        // failure in either file ends the program.
        MeshFileOut mtl(materials);
        for (std::uint16_t label : labels) {
            const Rgb c = look.colour(label);
            mtl.out().put("newmtl label_");
            mtl.out().put_int(label);
            mtl.out().put("\nKd ");
            // Kd takes components from 0 to 1: a byte of 128 becomes 128 / 255, written in its
            // shortest round-trip form.
            mtl.number(c.r / 255.0);
            mtl.out().put_char(' ');
            mtl.number(c.g / 255.0);
            mtl.out().put_char(' ');
            mtl.number(c.b / 255.0);
            mtl.out().put("\n");
        }
        mtl.finish();
    }

    MeshFileOut file(path);
    OutBuffer& out = file.out();
    out.put("# labelmesh: closed, outward, one material per label\nmtllib ");
    // Only the file name goes into mtllib, since the material file sits beside the OBJ.
    out.put(std::filesystem::path(materials).filename().string());
    out.put("\n");
    for (const MeshVertex& v : mesh.vertices) {
        out.put("v");
        for (int a = 0; a < 3; ++a) {
            out.put_char(' ');
            file.number(place.at(a, v.point[static_cast<std::size_t>(a)]));
        }
        out.put_char('\n');
    }
    // -1 matches no label, so the first face always opens a group.
    int current = -1;
    for (std::uint32_t t : order) {
        const MeshTriangle& tri = mesh.triangles[t];
        if (tri.label != current) {
            current = tri.label;
            out.put("usemtl label_");
            out.put_int(current);
            out.put_char('\n');
        }
        out.put("f");
        for (std::uint32_t v : tri.v) {
            out.put_char(' ');
            // OBJ indices count from 1, and widening first keeps the largest uint32 index from
            // wrapping to 0.
            out.put_int(static_cast<std::int64_t>(v) + 1);
        }
        out.put_char('\n');
    }
    file.finish();
}

}  // namespace slicemesh
