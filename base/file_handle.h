#pragma once
// The one owner of C streams: a handle that closes its file when it goes away.

#include <cstdio>
#include <memory>

namespace slicemesh {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace slicemesh
