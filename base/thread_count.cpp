#include "base/thread_count.h"

#include <cstdlib>
#include <thread>

namespace slicemesh {

int parse_thread_count(const char* text) {
    // More threads than this only costs memory for work buffers on any machine we know.
    constexpr int most = 1024;
    if (text == nullptr || *text == '\0') return 0;
    int n = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        n = n * 10 + (*p - '0');
        if (n > most) n = most + 1;  // saturate: "99999999999" must not wrap
    }
    return n > most ? most : n;
}

int thread_count() {
    if (int n = parse_thread_count(std::getenv("SLICEMESH_THREADS")); n > 0) return n;
    const unsigned hardware = std::thread::hardware_concurrency();
    return hardware == 0 ? 1 : static_cast<int>(hardware);
}

int threads_within(int threads, double bytes_each) {
    constexpr double budget = 1024.0 * 1024.0 * 1024.0;
    if (bytes_each * threads <= budget) return threads;
    return bytes_each >= budget ? 1 : static_cast<int>(budget / bytes_each);
}

}  // namespace slicemesh
