/*
 * Opens the renderer's output: names starting with '-' keep standard output, others a binary file.
 */
#include "render/gif_file.h"

#include <string>

#include "base/diagnostics.h"

namespace slicemesh {

GifFile::GifFile(std::string_view name) {
    if (name.starts_with("-")) return;
    owned_.reset(std::fopen(std::string(name).c_str(), "wb"));
    if (!owned_) fatal(kGifFileNotOpen);
}

}  // namespace slicemesh
