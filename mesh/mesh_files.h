#pragma once
// The file formats of a mesh: binary STL (positions only, with a colour word per facet
// where a colour table is given), binary little-endian PLY with face colours, OBJ with an
// MTL file (one material per label), and 3MF (one object per label, in mesh_3mf.h).

#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_look.h"

namespace slicemesh {

inline constexpr const char* output_not_open_message = "output file not open";
inline constexpr const char* output_write_message = "output write error";

// Where several sheets share a position, STL vertices move by this much of a voxel
// toward their own solid voxel, so that every edge keeps exactly two facets after equal
// points are merged.
inline constexpr double sheet_gap = 1e-3;

struct StlReport {
    long collapsed = 0;  // moved vertices that float32 rounding put back on their point
};

StlReport write_mesh_stl(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path);
void write_mesh_ply(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path);
// Writes path and, beside it, the material file (path with its extension replaced by .mtl).
void write_mesh_obj(const Mesh& mesh, const MeshPlacement& place, const LabelLook& look, const std::string& path);

// The material file's name for an OBJ path.
std::string obj_material_path(const std::string& path);

}  // namespace slicemesh
