/*
 * Reads a single-channel, strip-organised TIFF into 8- or 16-bit samples. read_header checks the
 * size and bits per sample. read_slice validates the other tags, loads both strip tables and picks
 * one of three codecs for read_strips. read_strips decodes row by row, in chunks, appending into a
 * SampleStore whose memory grows only as strips deliver data. The public entry points build a
 * SliceFile from a path, from a path with kept buffers, or from bytes in memory, and a full read
 * turns bad_alloc into no_cell_memory.
 */
#include "slicein/tiff_slice.h"

#include <algorithm>
#include <array>
#include <new>
#include <stdexcept>

#include "slicein/sample_unpack.h"
#include "slicein/slice_file.h"
#include "slicein/slice_messages.h"
#include "slicein/strip_lzw.h"
#include "slicein/strip_none.h"
#include "slicein/strip_packbits.h"
#include "slicein/tiff_ifd.h"

namespace slicemesh {

namespace {

constexpr int compression_none = 1;
constexpr int compression_lzw = 5;
constexpr int compression_packbits = 32773;

// The 8-bit form accepts 1 to 8 bits per sample; the 16-bit form accepts 1 to 16.
int max_bits(SampleForm form) { return form == SampleForm::bits16 ? 16 : 8; }

struct SliceHeader {
    int width = 0;
    int height = 0;
    int bits = 0;
};

// Steps shared by the probe and the full read: magic number, size, bits per sample.
SliceHeader read_header(Ifd& ifd, SliceFile& file, SampleForm form) {
    SliceHeader h;
    std::uint32_t width = ifd.single_value(tiff_tag::image_width, true, 0);
    // 0 is also the fallback for an absent or mistyped tag, so an absent size and a zero size fail
    // alike.
    if (width == 0) file.fail(slice_message::missing_size);
    std::uint32_t height = ifd.single_value(tiff_tag::image_length, true, 0);
    if (height == 0) file.fail(slice_message::missing_size);
    // A set top bit would not fit in int; below it, width times height always fits in 64 bits.
    if ((width | height) & 0x80000000u) file.fail(slice_message::too_large_size);
    // Only a single SHORT is read; an absent tag, a LONG or a count other than 1 gives 1.
    std::uint32_t bits = ifd.single_value(tiff_tag::bits_per_sample, false, 1);
    if (bits < 1 || bits > static_cast<std::uint32_t>(max_bits(form))) file.fail(slice_message::bad_bits);
    h.width = static_cast<int>(width);
    h.height = static_cast<int>(height);
    h.bits = static_cast<int>(bits);
    return h;
}

// The decoded samples grow as strips deliver them, so a header that declares a huge image
// costs memory only for the data the file really holds.
template <typename Sample>
class SampleStore {
public:
    SampleStore(std::vector<Sample>& samples, std::uint64_t total, std::uint64_t first_size, const SliceFile& file)
        : samples_(samples), total_(total), first_size_(std::min(total, first_size)), file_(file) {}

    // Appends count decoded samples. Appending rather than resizing spares the
    // zero-filling of memory that is written right after.
    void append(const Sample* samples, std::size_t count) {
        // When capacity is short, reserve_more grows it before the insert, so the insert itself
        // never reallocates.
        if (count > samples_.capacity() - samples_.size()) reserve_more(count);
        samples_.insert(samples_.end(), samples, samples + count);
    }
    Sample* at(std::size_t index) { return samples_.data() + index; }

private:
    void reserve_more(std::size_t count) {
        // The new capacity is the largest of the size needed, twice the current capacity and
        // first_size_, clamped to total_. For example, with first_size_ 1848576 and total_
        // 16000000, reserves go 1848576, 3697152 and so on up to 16000000.
        std::uint64_t size =
            std::max<std::uint64_t>({samples_.size() + count, 2 * std::uint64_t{samples_.capacity()}, first_size_});
        try {
            // reserve throws length_error beyond max_size and bad_alloc when memory runs out; both
            // become no_cell_memory.
            samples_.reserve(static_cast<std::size_t>(std::min(size, total_)));
        } catch (const std::bad_alloc&) {
            file_.fail(slice_message::no_cell_memory);
        } catch (const std::length_error&) {
            file_.fail(slice_message::no_cell_memory);
        }
    }

    std::vector<Sample>& samples_;  // the samples decoded so far, never more than total_
    std::uint64_t total_;       // width x height
    std::uint64_t first_size_;  // the first allocation, at most total_
    const SliceFile& file_;
};

struct StripLayout {
    int bits = 0;
    bool big_endian = false;
    int fill_order = 1;
    bool differencing = false;
    std::uint64_t rows_per_strip = 0;
    StripTable offsets;
    StripTable byte_counts;
};

// Chunks of this many samples keep every chunk but a row's last on a byte boundary.
constexpr std::size_t chunk_samples = 16384;

template <typename Sample, typename Codec>
void read_strips(SliceFile& file, const StripLayout& layout, SliceImage<Sample>& image, SampleStore<Sample>& store) {
    Codec codec(file.path());
    std::array<Sample, chunk_samples> unpacked;
    const std::size_t width = static_cast<std::size_t>(image.width);
    const std::uint64_t height = static_cast<std::uint64_t>(image.height);
    const std::uint64_t rps = layout.rows_per_strip;
    for (std::uint64_t r = 0; r < height; ++r) {
        // A new strip starts every rps rows. With height 10 and rps 4, strips 0, 1 and 2 start at
        // rows 0, 4 and 8.
        if (r % rps == 0) {
            std::uint64_t strip = r / rps;
            codec.start(StoredBytes::in_file(file, layout.offsets[strip], layout.byte_counts[strip], layout.fill_order));
        }
        for (std::size_t done = 0; done < width;) {
            std::size_t n = std::min(chunk_samples, width - done);
            // Rounds up to whole bytes. A full chunk is 2048 * bits bytes exactly, so only a row's
            // last chunk can end mid-byte, and each row starts on a byte. For example, width 5 at
            // 3 bits takes 15 bits, that is 2 bytes.
            const std::uint8_t* bytes = codec.take((n * static_cast<std::size_t>(layout.bits) + 7) / 8);
            // Eight-bit samples read in the 8-bit form are the stored bytes themselves, so they
            // skip unpacking.
            if constexpr (sizeof(Sample) == 1) {
                if (layout.bits == 8) {
                    store.append(bytes, n);
                    done += n;
                    continue;
                }
            }
            unpack_samples(bytes, unpacked.data(), n, layout.bits, layout.big_endian);
            store.append(unpacked.data(), n);
            done += n;
        }
        // finish runs after a strip's last row, which is either a multiple of rps or the image's
        // last row in a short final strip.
        if (r + 1 == height || (r + 1) % rps == 0) codec.finish();
        // Differencing is undone only once the whole row is in the store, since it runs across the
        // row from its first sample.
        if (layout.differencing) undo_differencing(store.at(static_cast<std::size_t>(r) * width), width, layout.bits);
    }
}

template <typename Sample>
SliceImage<Sample> read_slice(SliceFile& file, std::vector<Sample>&& spare) {
    constexpr SampleForm form = sizeof(Sample) == 1 ? SampleForm::bits8 : SampleForm::bits16;
    Ifd ifd(file);
    SliceHeader header = read_header(ifd, file, form);

    StripLayout layout;
    layout.bits = header.bits;
    layout.big_endian = ifd.order().big_endian;
    std::uint32_t compression = ifd.single_value(tiff_tag::compression, false, 1);
    if (compression != compression_none && compression != compression_lzw && compression != compression_packbits)
        file.fail(slice_message::bad_compression);
    // The fallback 65535 is not among the accepted values, so a missing tag fails.
    std::uint32_t photometric = ifd.single_value(tiff_tag::photometric, false, 65535);
    if (photometric != 0 && photometric != 1 && photometric != 3 && photometric != 4)
        file.fail(slice_message::bad_photometric);
    std::uint32_t fill_order = ifd.single_value(tiff_tag::fill_order, false, 1);
    if (fill_order != 1 && fill_order != 2) file.fail(slice_message::bad_fill_order);
    layout.fill_order = static_cast<int>(fill_order);
    if (ifd.single_value(tiff_tag::samples_per_pixel, false, 1) != 1) file.fail(slice_message::bad_samples_per_pixel);
    // Without the tag the whole image is one strip; any value at or above the height also gives
    // one strip.
    layout.rows_per_strip = ifd.single_value(tiff_tag::rows_per_strip, true, static_cast<std::uint32_t>(header.height));
    if (layout.rows_per_strip == 0) file.fail(slice_message::bad_rows_per_strip);
    if (ifd.single_value(tiff_tag::planar_configuration, false, 1) != 1) file.fail(slice_message::bad_planar);
    std::uint32_t predictor = ifd.single_value(tiff_tag::predictor, false, 1);
    if (predictor != 1 && predictor != 2) file.fail(slice_message::bad_predictor);
    // A one-column image has nothing to difference, so the predictor is ignored.
    layout.differencing = predictor == 2 && header.width > 1;

    std::uint64_t height = static_cast<std::uint64_t>(header.height);
    // Rounds up: height 10 with 4 rows per strip gives 3 strips.
    std::uint64_t strips = (height + layout.rows_per_strip - 1) / layout.rows_per_strip;
    layout.offsets = ifd.strip_table(tiff_tag::strip_offsets, strips, "offset");
    layout.byte_counts = ifd.strip_table(tiff_tag::strip_byte_counts, strips, "bytes count");

    SliceImage<Sample> image;
    // The spare vector lends its capacity; clear drops old samples but keeps that capacity, so
    // appends may need no reserve at all.
    image.samples = std::move(spare);
    image.samples.clear();
    image.width = header.width;
    image.height = header.height;
    // The first allocation is what a file of this size plausibly holds (8 samples per
    // stored byte covers most compressed slices); data beyond that grows it.
    std::uint64_t total = static_cast<std::uint64_t>(header.width) * height;
    // A 100000-byte file gives a first allocation of 800000 + 1048576 = 1848576 samples, unless
    // width times height is smaller.
    SampleStore<Sample> store(image.samples, total, 8 * file.size() + (std::uint64_t{1} << 20), file);
    switch (compression) {
        case compression_lzw:
            read_strips<Sample, LzwStrip>(file, layout, image, store);
            break;
        case compression_packbits:
            read_strips<Sample, PackBitsStrip>(file, layout, image, store);
            break;
        // Compression was already checked, so only uncompressed data reaches this case.
        default:
            read_strips<Sample, NoneStrip>(file, layout, image, store);
            break;
    }
    return image;
}

// Reads only the header tags, not the strip tables or any strip data.
SliceSize probe(SliceFile& file, SampleForm form) {
    Ifd ifd(file);
    SliceHeader header = read_header(ifd, file, form);
    return SliceSize{header.width, header.height};
}

// Memory that runs out anywhere in a full read (codec buffers included) is the slice's.
template <typename Sample>
SliceImage<Sample> read_slice_or_fail(SliceFile& file, std::vector<Sample>&& spare = {}) {
    // SampleStore reports its own failures; this also covers bad_alloc from codec buffers and
    // other allocations during the read.
    try {
        return read_slice<Sample>(file, std::move(spare));
    } catch (const std::bad_alloc&) {
        file.fail(slice_message::no_cell_memory);
    }
}

}  // namespace

SliceSize probe_tiff_slice(const std::string& path, SampleForm form) {
    SliceFile file(path);
    return probe(file, form);
}

template <typename Sample>
SliceImage<Sample> read_tiff_slice(const std::string& path) {
    SliceFile file(path);
    return read_slice_or_fail<Sample>(file);
}
// The template is defined in this file, so both sample types are instantiated here for other files
// to link.
template SliceImage<std::uint8_t> read_tiff_slice<std::uint8_t>(const std::string& path);
template SliceImage<std::uint16_t> read_tiff_slice<std::uint16_t>(const std::string& path);

template <typename Sample>
SliceImage<Sample> read_tiff_slice(const std::string& path, SliceBuffers<Sample>& buffers) {
    // The window and the spare samples in buffers are reused for this read instead of fresh
    // memory.
    SliceFile file(path, buffers.window);
    return read_slice_or_fail<Sample>(file, std::move(buffers.samples));
}
template SliceImage<std::uint8_t> read_tiff_slice<std::uint8_t>(const std::string&, SliceBuffers<std::uint8_t>&);
template SliceImage<std::uint16_t> read_tiff_slice<std::uint16_t>(const std::string&, SliceBuffers<std::uint16_t>&);

SliceImage8 read_tiff_slice8(const std::string& path) { return read_tiff_slice<std::uint8_t>(path); }
SliceImage16 read_tiff_slice16(const std::string& path) { return read_tiff_slice<std::uint16_t>(path); }

SliceSize probe_tiff_bytes(std::span<const std::uint8_t> bytes, const std::string& path, SampleForm form) {
    SliceFile file(path, bytes);
    return probe(file, form);
}

template <typename Sample>
SliceImage<Sample> read_tiff_bytes(std::span<const std::uint8_t> bytes, const std::string& path) {
    SliceFile file(path, bytes);
    return read_slice_or_fail<Sample>(file);
}
template SliceImage<std::uint8_t> read_tiff_bytes<std::uint8_t>(std::span<const std::uint8_t>, const std::string&);
template SliceImage<std::uint16_t> read_tiff_bytes<std::uint16_t>(std::span<const std::uint8_t>, const std::string&);

}  // namespace slicemesh
