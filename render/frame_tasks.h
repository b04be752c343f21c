#pragma once
// The frames of a view script rendered on worker threads: each worker draws a frame into
// a frame buffer of its own and encodes it into an image of its own (every GIF image
// starts its own LZW stream, and a colour image has its own table), and the calling
// thread writes the images to the stream in script order. The stream is byte for byte
// the one a single thread writes, failures included. With one worker everything runs on
// the calling thread and each image goes straight into the stream.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <new>
#include <optional>
#include <thread>
#include <vector>

#include "base/ordered_tasks.h"
#include "render/frame_buffer.h"
#include "render/frame_colours.h"
#include "render/frame_gif.h"
#include "render/frame_steps.h"
#include "render/gif_image.h"
#include "render/gif_image_bytes.h"
#include "render/gif_writer.h"
#include "render/view_script.h"

namespace slicemesh {

// What one worker draws and encodes with.
struct FrameWorker {
    // A frame of side x side pixels (fails with "frame memory allocation error.") and
    // steps over the box. A later worker (one more thread) takes its view's room now and
    // throws std::bad_alloc when it cannot have it, so that a worker that is made never
    // fails for memory a single thread would not need.
    FrameWorker(int side, bool grey, const Point3& box, Rgb background, std::optional<Rgb> foreground, bool later)
        : frame(side, grey), steps(frame, box, background, foreground) {
        if (later && !steps.reserve_view()) throw std::bad_alloc();
    }
    FrameWorker(const FrameWorker&) = delete;
    FrameWorker& operator=(const FrameWorker&) = delete;

    FrameBuffer frame;
    FrameSteps steps;        // draws into frame
    GifImageEncoder images;  // encodes frame
};

// One frame's image as a worker encoded it.
struct EncodedFrame {
    std::optional<GifImageBytes> image;  // none for a skipped frame or one written already
    std::exception_ptr error;            // what ended the frame after the bytes of image
};

// Frames in flight per worker: enough to keep every thread busy while the stream takes
// the images in order; each waiting image holds its encoded bytes.
inline constexpr long long kFramesInFlightPerWorker = 2;
// Several threads take frames from several lines at once, up to these bounds.
inline constexpr long long kBatchFramesPerWorker = 16;
inline constexpr std::size_t kBatchLines = 256;

// Reads the script piece by piece and writes the frames its lines give to gif.
//   Line parse_line(const char* piece);   // Line has int count, 0 for a line without frames
//   FrameWorker* draw_frame(Worker&, const Line&, int k);
// draw_frame draws frame k of the line with the worker and returns the FrameWorker
// holding it, or null for a frame that is skipped. With one worker, lines are read one
// at a time as their frames are written; with more, a batch of lines is read ahead.
template <typename Line, typename Worker, typename ParseLine, typename DrawFrame>
void render_script_frames(ViewScriptReader& script, GifWriter& gif, Workers<Worker>& workers, ParseLine parse_line,
                          DrawFrame draw_frame) {
    const bool direct = workers.size() == 1;
    const long long n = static_cast<long long>(workers.size());
    const long long batch_frames = direct ? 1 : kBatchFramesPerWorker * n;
    std::vector<Line> lines;
    std::vector<long long> first;  // first[j]: index in the batch of line j's frame 0

    const std::thread::id caller = std::this_thread::get_id();
    auto make = [&](Worker& worker, long long i) {
        const std::size_t j = static_cast<std::size_t>(std::upper_bound(first.begin(), first.end(), i) - first.begin()) - 1;
        const int k = static_cast<int>(i - first[j]);
        EncodedFrame encoded;
        if (direct) {
            if (FrameWorker* drawn = draw_frame(worker, lines[j], k)) gif_image_frame(gif, drawn->frame);
            return encoded;
        }
        try {
            if (FrameWorker* drawn = draw_frame(worker, lines[j], k)) {
                encoded.image.emplace();
                encode_frame_image(drawn->images, *encoded.image, drawn->frame);
            }
        } catch (...) {
            // A frame that fails on another thread (its image memory, say) runs again on
            // the calling thread with the other workers stopped; there the failure is final.
            if (std::this_thread::get_id() != caller) throw;
            encoded.error = std::current_exception();
        }
        return encoded;
    };
    auto use = [&](long long, EncodedFrame&& encoded) {
        if (!encoded.error) {
            if (encoded.image) gif.gif_image_bytes(*encoded.image);
            return;
        }
        // The bytes the failed encoding had written reach the stream, as they would
        // have from the stream's own encoder.
        if (encoded.image) gif.gif_partial_image_bytes(*encoded.image);
        std::rethrow_exception(encoded.error);
    };

    for (bool more = true; more;) {
        lines.clear();
        first.clear();
        long long total = 0;
        while (total < batch_frames && lines.size() < kBatchLines) {
            const char* piece = script.next_piece();
            if (piece == nullptr) {
                more = false;
                break;
            }
            const Line line = parse_line(piece);
            if (line.count < 1) continue;
            first.push_back(total);
            lines.push_back(line);
            total += line.count;
        }
        run_in_order(workers, total, kFramesInFlightPerWorker * n, make, use);
    }
}

}  // namespace slicemesh
