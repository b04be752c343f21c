/*
 * Writes one GIF image into a byte sink: the 0x2C descriptor with little-endian position and size,
 * a packed flags byte, an optional 256-entry local colour table, then the pixels through the LZW
 * encoder. The indexed path passes each pixel value straight to LZW as a colour index. The RGB
 * path builds a palette from the three planes, writes it padded to 256 entries and maps each pixel
 * to its palette index. Both paths bracket the pixels with lzw_begin and lzw_end, so each image is
 * a self-contained LZW stream.
 */
#include "render/gif_image.h"

namespace slicemesh {

namespace {

bool all_given(const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
    return red != nullptr && green != nullptr && blue != nullptr;
}

// Each field is written as two bytes, low byte first, so a value above 65535 fails on its high
// byte.
void put_image_descriptor(GifByteSink& out, int left, int top, int width, int height) {
    out.put_byte(0x2C);
    out.put_field(left);
    out.put_field(top);
    out.put_field(width);
    out.put_field(height);
}

}  // namespace

// Reads entries 0..255 of each array, so every array given must hold 256 bytes.
void put_colour_table(GifByteSink& out, const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue) {
    for (int i = 0; i < 256; ++i) {
        out.put_byte(red[i]);
        out.put_byte(green[i]);
        out.put_byte(blue[i]);
    }
}

void GifImageEncoder::gif_image_indexed(GifByteSink& out, int left, int top, int width, int height,
                                        const std::uint8_t* red, const std::uint8_t* green, const std::uint8_t* blue,
                                        const std::uint8_t* const* rows) {
    put_image_descriptor(out, left, top, width, height);
    // 0x87: local table of 256 entries, not interlaced; 0x07: no table.
    bool table = all_given(red, green, blue);
    out.put_byte(table ? 0x87 : 0x07);
    if (table) put_colour_table(out, red, green, blue);
    lzw_.lzw_begin(out);
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* row = rows[i];
        for (int j = 0; j < width; ++j) lzw_.lzw_put_pixel(row[j]);
    }
    lzw_.lzw_end();
}

void GifImageEncoder::gif_image_rgb(GifByteSink& out, int left, int top, int width, int height,
                                    const std::uint8_t* const* red_rows, const std::uint8_t* const* green_rows,
                                    const std::uint8_t* const* blue_rows) {
    put_image_descriptor(out, left, top, width, height);
    // Always declares a 256-entry local table, so the loop below pads unused entries with black.
    out.put_byte(0x87);
    // The palette must be built before any pixel is mapped, because the table is written ahead of
    // the LZW data.
    colours_.frame_palette_build(width, height, red_rows, green_rows, blue_rows);
    std::size_t written = 0;
    for (const Rgb& c : colours_.entries()) {
        out.put_byte(c.red);
        out.put_byte(c.green);
        out.put_byte(c.blue);
        ++written;
    }
    for (; written < 256; ++written) {
        out.put_byte(0);
        out.put_byte(0);
        out.put_byte(0);
    }
    lzw_.lzw_begin(out);
    for (int i = 0; i < height; ++i) {
        const std::uint8_t* r = red_rows[i];
        const std::uint8_t* g = green_rows[i];
        const std::uint8_t* b = blue_rows[i];
        for (int j = 0; j < width; ++j) lzw_.lzw_put_pixel(colours_.frame_palette_index(r[j], g[j], b[j]));
    }
    lzw_.lzw_end();
    // Freed only after lzw_end, because every pixel is looked up in the palette while it is
    // encoded.
    colours_.frame_palette_free();
}

}  // namespace slicemesh
