#pragma once

namespace slicemesh {

// Renders the stack argv[1], argv[2] with the colour table argv[3] into a multi-image GIF
// as the view script on standard input directs; with an even argument count argv[4]
// names a VM file set written on the way.
int run_meshview(int argc, char** argv);

}  // namespace slicemesh
