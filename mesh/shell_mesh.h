#pragma once
// The closed, outward, 2-manifold mesh of one shell: the merged face rectangles, each
// side carrying every corner of another rectangle that lies on it, triangulated without
// slivers of zero area; vertices split per sheet where solid voxels touch only along an
// edge or at a corner.

#include <cstdint>
#include <functional>
#include <vector>

#include "mesh/label_volume.h"
#include "mesh/mesh.h"

namespace slicemesh {

// Told now and then how far a long build has come: a stage name, work done, work in all.
using MeshProgress = std::function<void(const char* stage, long done, long total)>;

// solid has 65536 entries; box holds every solid voxel.
Mesh build_shell_mesh(const LabelVolume& volume, const std::vector<std::uint8_t>& solid, const VoxelBox& box,
                      const MeshProgress& progress = {});

}  // namespace slicemesh
