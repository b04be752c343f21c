#pragma once
// A multi-image GIF87a stream: the screen descriptor with an optional global colour
// table, then one image per frame, from a plane of colour indices or from three colour
// planes that get their own local table, or encoded elsewhere (gif_image.h). No
// extension blocks are written.
//
// Tables are three 256-byte arrays red, green and blue (entry i = red[i], green[i],
// blue[i]); passing null for any of them means no table. Rows are tables of row
// pointers, each row `width` bytes.

#include <cstdint>
#include <cstdio>

#include "render/gif_image.h"
#include "render/gif_image_bytes.h"
#include "render/gif_output.h"

namespace slicemesh {

class GifWriter {
public:
    // The stream stays the caller's: it is neither closed nor rewound.
    explicit GifWriter(std::FILE* stream) : out_(stream) {}

    void gif_begin(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                   const std::uint8_t* blue);
    void gif_image_indexed(int left, int top, int width, int height, const std::uint8_t* red,
                           const std::uint8_t* green, const std::uint8_t* blue,
                           const std::uint8_t* const* rows) {
        images_.gif_image_indexed(out_, left, top, width, height, red, green, blue, rows);
        out_.hand_over();
    }
    void gif_image_rgb(int left, int top, int width, int height, const std::uint8_t* const* red_rows,
                       const std::uint8_t* const* green_rows, const std::uint8_t* const* blue_rows) {
        images_.gif_image_rgb(out_, left, top, width, height, red_rows, green_rows, blue_rows);
        out_.hand_over();
    }
    // An image encoded elsewhere, written as if it had been encoded here.
    void gif_image_bytes(const GifImageBytes& image) {
        out_.put_image_bytes(image);
        out_.hand_over();
    }
    // The bytes of an image whose encoding failed part-way, left as a failed encoding here
    // leaves them: in the buffer, not yet handed over.
    void gif_partial_image_bytes(const GifImageBytes& image) { out_.put_image_bytes(image); }
    // The trailer ';' that closes the stream. Its own write is not checked; the images
    // before it are.
    void gif_end() { out_.put_unchecked_last(';'); }

private:
    GifOutput out_;
    GifImageEncoder images_;  // for the images encoded here
};

}  // namespace slicemesh
