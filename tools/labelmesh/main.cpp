/*
 * Hands labelmesh's run function and arguments to run_main.
 */
#include "base/diagnostics.h"
#include "tools/labelmesh/labelmesh.h"

int main(int argc, char** argv) {
    return slicemesh::run_main(slicemesh::run_labelmesh, argc, argv);
}
