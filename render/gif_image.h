#pragma once
// The images of a GIF stream, each written whole into a byte sink: the image descriptor,
// the local colour table if any, and the LZW data. Each image starts its own LZW stream
// and a colour image gets its own table, so images can be encoded apart, one encoder per
// thread, and joined in order.
//
// Tables are three 256-byte arrays red, green and blue (entry i = red[i], green[i],
// blue[i]); passing null for any of them means no table. Rows are tables of row
// pointers, each row `width` bytes.

#include <cstdint>

#include "render/frame_colours.h"
#include "render/gif_byte_sink.h"
#include "render/gif_lzw.h"

namespace slicemesh {

// Writes a colour table of 256 entries.
void put_colour_table(GifByteSink& out, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue);

class GifImageEncoder {
public:
    void gif_image_indexed(GifByteSink& out, int left, int top, int width, int height, const std::uint8_t* red,
                           const std::uint8_t* green, const std::uint8_t* blue, const std::uint8_t* const* rows);
    void gif_image_rgb(GifByteSink& out, int left, int top, int width, int height,
                       const std::uint8_t* const* red_rows, const std::uint8_t* const* green_rows,
                       const std::uint8_t* const* blue_rows);

private:
    GifLzwEncoder lzw_;
    FrameColours colours_;  // the table of the colour image being written; storage kept between images
};

}  // namespace slicemesh
