/*
 * Hands meshview's run function and arguments to run_main.
 */
#include "base/diagnostics.h"
#include "tools/meshview/meshview.h"

int main(int argc, char** argv) {
    return slicemesh::run_main(slicemesh::run_meshview, argc, argv);
}
