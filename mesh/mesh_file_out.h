#pragma once
// A buffered output file that ends the program with "path : output ... ." when it cannot
// be opened or written.

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>

#include "base/diagnostics.h"
#include "base/file_handle.h"
#include "base/out_buffer.h"
#include "mesh/mesh_files.h"

namespace slicemesh {

class MeshFileOut {
public:
    explicit MeshFileOut(const std::string& path) : path_(path), file_(std::fopen(path.c_str(), "wb")) {
        if (!file_) fatal_named(path, output_not_open_message);
        out_ = std::make_unique<OutBuffer>(file_.get());
    }
    OutBuffer& out() { return *out_; }
    // Shortest text that reads back as the same double.
    void number(double v) {
        char text[32];
        auto end = std::to_chars(text, text + sizeof text, v).ptr;
        out_->write(text, static_cast<std::size_t>(end - text));
    }
    void finish() {
        const bool written = out_->flush();
        out_.reset();
        const bool closed = std::fclose(file_.release()) == 0;
        if (!written || !closed) fatal_named(path_, output_write_message);
    }

private:
    std::string path_;
    FileHandle file_;
    std::unique_ptr<OutBuffer> out_;  // after file_: it flushes into the file before the file closes
};

}  // namespace slicemesh
