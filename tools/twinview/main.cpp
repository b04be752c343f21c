/*
 * Runs the depth-gradient build of run_twinview through run_main.
 */
#include "base/diagnostics.h"
#include "tools/twinview/twinview.h"

int main(int argc, char** argv) {
    return slicemesh::run_main(slicemesh::run_twinview<slicemesh::TwinShading::depth_gradient>, argc, argv);
}
