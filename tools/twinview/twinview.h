#pragma once

#include "surface/twin_faces.h"

namespace slicemesh {

// Renders two stacks cut against each other at a split row into a GIF stream, frame by
// frame as the view script on standard input directs. The two builds differ only in
// Shading: twinview shades from the depth gradient, twinview-flat one factor per axis.
template <TwinShading Shading>
int run_twinview(int argc, char** argv);

}  // namespace slicemesh
