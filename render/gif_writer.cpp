#include "render/gif_writer.h"

namespace slicemesh {

void GifWriter::gif_begin(int width, int height, const std::uint8_t* red, const std::uint8_t* green,
                          const std::uint8_t* blue) {
    out_.put_bytes("GIF87a", 6);
    out_.put_field(width);
    out_.put_field(height);
    // 0xF7: global table, 8 bits per primary, 256 entries; 0x77: the same without the table.
    bool table = red != nullptr && green != nullptr && blue != nullptr;
    out_.put_byte(table ? 0xF7 : 0x77);
    out_.put_byte(0);  // background colour index
    out_.put_byte(0);  // pixel aspect ratio
    if (table) put_colour_table(out_, red, green, blue);
    out_.hand_over();  // an unwritable stream fails before the first frame is rendered
}

}  // namespace slicemesh
