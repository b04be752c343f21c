#pragma once
// Two sheets that meet along an edge, where solid voxels touch only along it, can still
// be one sheet at both of the edge's ends: four triangles then use one vertex pair.
// Each such edge is split at its middle with one middle vertex per sheet, so every
// edge of the mesh has exactly two triangles.

#include <vector>

#include "mesh/mesh.h"

namespace slicemesh {

// candidate[v] marks the vertices at points where some edge has four faces; only edges
// between two of them are looked at.
void split_doubled_edges(Mesh& mesh, std::vector<bool> candidate);

}  // namespace slicemesh
