// The script's frames on worker threads: the images reach the stream in script order,
// frames that are skipped leave nothing, and a frame that fails ends the run after every
// frame before it, whatever the number of workers. Run under ThreadSanitizer with
// --gtest_filter='*Threads*'.
#include "render/frame_tasks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "tests/render/gif_decode.h"
#include "tests/support/fatal_text.h"

namespace slicemesh {
namespace {

using test::decode_gif;
using test::fatal_text;

// "count shade": count frames, frame k filled with grey shade + k; a shade of 0 fails
// ("bad line."), and frames of an odd shade with an odd k are skipped.
struct TestLine {
    int count = 0;
    int shade = 0;
};
TestLine parse_test_line(const char* piece) {
    TestLine line;
    if (std::sscanf(piece, "%d %d", &line.count, &line.shade) != 2) line = {};
    return line;
}

struct Outcome {
    std::string error;
    std::string bytes;
};

// With fail_elsewhere, frame 5 of a line of shade 6 fails for want of memory the first
// time another thread than the caller draws it, and the flag is cleared.
Outcome render(const std::string& script_text, int workers_wanted, bool grey, std::atomic<bool>* fail_elsewhere = nullptr) {
    const std::thread::id caller = std::this_thread::get_id();
    std::FILE* script = std::tmpfile();
    std::fputs(script_text.c_str(), script);
    std::rewind(script);
    std::FILE* out = std::tmpfile();
    Outcome run;
    run.error = fatal_text([&] {
        bool later = false;
        Workers<FrameWorker> workers = make_workers<FrameWorker>(workers_wanted, [&] {
            auto w = std::make_unique<FrameWorker>(12, grey, Point3{4, 4, 4}, Rgb{0, 0, 0}, std::nullopt, later);
            later = true;
            return w;
        });
        EXPECT_EQ(workers.size(), static_cast<std::size_t>(workers_wanted));
        GifWriter gif(out);
        gif_begin_frames(gif, workers.front()->frame);
        ViewScriptReader reader(script);
        render_script_frames<TestLine>(reader, gif, workers, parse_test_line,
                                       [&](FrameWorker& w, const TestLine& line, int k) -> FrameWorker* {
                                           if (line.shade == 0) fatal("bad line.");
                                           if (fail_elsewhere && line.shade == 6 && k == 5 &&
                                               std::this_thread::get_id() != caller && fail_elsewhere->exchange(false))
                                               throw std::bad_alloc();
                                           if (line.shade % 2 == 1 && k % 2 == 1) return nullptr;
                                           const auto v = static_cast<std::uint8_t>(line.shade + k);
                                           // Colour mode gets a colour of its own per frame.
                                           w.frame.fill(v, grey ? v : static_cast<std::uint8_t>(255 - v), v);
                                           return &w;
                                       });
        gif.gif_end();
    });
    std::fflush(out);
    std::rewind(out);
    for (int c; (c = std::fgetc(out)) != EOF;) run.bytes += static_cast<char>(c);
    std::fclose(out);
    std::fclose(script);
    return run;
}

TEST(FrameTasksThreads, ImagesReachTheStreamInScriptOrderWhateverTheWorkers) {
    // Lines of many frames (more than are in flight), single frames, skipped frames, lines
    // without frames, and more lines than one batch.
    std::string script = "40 2\n1 100\n\nx\n9 51\n0 7\n150 3\n";
    std::vector<int> expected;  // the shade of every image
    for (int k = 0; k < 40; ++k) expected.push_back(2 + k);
    expected.push_back(100);
    for (int k = 0; k < 9; k += 2) expected.push_back(51 + k);
    for (int k = 0; k < 150; k += 2) expected.push_back(3 + k);
    for (int line = 0; line < 300; ++line) {
        script += "1 " + std::to_string(2 * (line % 50) + 4) + "\n";
        expected.push_back(2 * (line % 50) + 4);
    }
    for (bool grey : {true, false}) {
        SCOPED_TRACE(grey ? "grey" : "colour");
        const Outcome one = render(script, 1, grey);
        ASSERT_EQ(one.error, "<no error>");
        const test::DecodedGif d = decode_gif(one.bytes);
        ASSERT_TRUE(d.ok) << d.error;
        ASSERT_EQ(d.images.size(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const test::DecodedImage& image = d.images[i];
            const Rgb pixel = (image.local_table ? *image.local_table : *d.global_table)[image.pixels[0]];
            ASSERT_EQ(pixel.red, expected[i]) << "image " << i;
        }
        for (int n : {2, 3, 8}) {
            SCOPED_TRACE(n);
            const Outcome many = render(script, n, grey);
            EXPECT_EQ(many.error, "<no error>");
            EXPECT_TRUE(many.bytes == one.bytes);
        }
    }
}

TEST(FrameTasksThreads, AFailingFrameEndsTheRunAfterEveryFrameBeforeIt) {
    // The failing line comes after lines of many frames and within a batch of lines.
    std::string script = "40 2\n3 100\n";
    for (int line = 0; line < 20; ++line) script += "1 " + std::to_string(2 * line + 4) + "\n";
    script += "5 0\n30 9\n";
    const Outcome one = render(script, 1, false);
    ASSERT_EQ(one.error, "bad line.\n");
    // Everything before the failure, and no trailer.
    std::string whole = script.substr(0, script.find("5 0\n"));
    const Outcome good = render(whole, 1, false);
    ASSERT_EQ(good.error, "<no error>");
    EXPECT_TRUE(one.bytes == good.bytes.substr(0, good.bytes.size() - 1));
    for (int n : {2, 3, 8}) {
        SCOPED_TRACE(n);
        const Outcome many = render(script, n, false);
        EXPECT_EQ(many.error, one.error);
        EXPECT_TRUE(many.bytes == one.bytes);
    }
}

// A frame that runs out of memory on another thread is drawn again on the calling thread
// with the other workers stopped: the stream is the one-thread stream.
TEST(FrameTasksThreads, AFrameThatFailsBesideOthersIsDrawnAgainAlone) {
    const std::string script = "40 6\n60 8\n";
    const Outcome one = render(script, 1, false);
    ASSERT_EQ(one.error, "<no error>");
    int failed = 0;
    for (int n : {2, 3, 8, 8, 8}) {
        SCOPED_TRACE(n);
        std::atomic<bool> fail{true};
        const Outcome many = render(script, n, false, &fail);
        EXPECT_EQ(many.error, "<no error>");
        EXPECT_TRUE(many.bytes == one.bytes);
        failed += fail ? 0 : 1;
    }
    EXPECT_GT(failed, 0) << "no frame failed on another thread";
}

}  // namespace
}  // namespace slicemesh
