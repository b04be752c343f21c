#pragma once

namespace slicemesh {

// labelmesh [options] DIRECTORY NAMEFILE -o OUTPUT: closed, outward meshes of a labelled
// slice stack, one shell per label or their union, as STL, PLY, OBJ or 3MF.
int run_labelmesh(int argc, char** argv);

}  // namespace slicemesh
