#pragma once
// 3MF: a zip package holding one model with one object per label, each a closed shell
// with its label's colour (a base material) and name. Entries carry a fixed timestamp,
// so the same meshes give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/mesh_look.h"

namespace slicemesh {

class ThreeMfWriter {
public:
    // labels: the labels of the objects to come, in order.
    ThreeMfWriter(const std::vector<std::uint16_t>& labels, const MeshPlacement& place, const LabelLook& look);

    void add_object(std::uint16_t label, const Mesh& mesh);
    // Writes the package; ends the program with "path : output ... ." on failure.
    void finish(const std::string& path);

private:
    MeshPlacement place_;
    const LabelLook& look_;
    std::vector<std::uint16_t> labels_;
    std::string model_;  // the model document up to the objects added so far
    int objects_ = 0;
};

}  // namespace slicemesh
