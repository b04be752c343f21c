#pragma once
// Bytes a worker makes in memory, to be written out later in their turn. It offers the
// same reserve/commit formatting as OutBuffer, so the hot writers serve both.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace slicemesh {

class ByteChunk {
public:
    // expected: the room to take at once (a guess from the last chunk saves regrowing).
    explicit ByteChunk(std::size_t expected = 0) { grow(expected); }

    // Room for count bytes at the end; write there, then commit the end of what was written.
    char* reserve(std::size_t count) {
        if (capacity_ - used_ < count) grow(std::max(2 * capacity_, used_ + count));
        return bytes_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - bytes_.get()); }
    void write(const void* bytes, std::size_t count) {
        char* at = reserve(count);
        std::memcpy(at, bytes, count);
        commit(at + count);
    }

    const char* data() const { return bytes_.get(); }
    std::size_t size() const { return used_; }
    // Empty again, keeping its memory.
    void clear() { used_ = 0; }

private:
    // Not zero-filled: only what was committed is ever read.
    void grow(std::size_t capacity) {
        if (capacity <= capacity_) return;
        std::unique_ptr<char[]> more(new char[capacity]);
        if (used_ != 0) std::memcpy(more.get(), bytes_.get(), used_);
        bytes_ = std::move(more);
        capacity_ = capacity;
    }

    std::unique_ptr<char[]> bytes_;  // bytes_[0, used_) are made
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// Chunks handed back once written, for the workers' next ones: their memory stays with
// the run instead of going back to the system and being faulted in again.
class ChunkPool {
public:
    ByteChunk take(std::size_t expected) {
        {
            std::lock_guard lock(mutex_);
            if (!spare_.empty()) {
                ByteChunk chunk = std::move(spare_.back());
                spare_.pop_back();
                chunk.clear();
                return chunk;
            }
        }
        return ByteChunk(expected);
    }
    void give(ByteChunk&& chunk) {
        std::lock_guard lock(mutex_);
        spare_.push_back(std::move(chunk));
    }

private:
    std::mutex mutex_;
    std::vector<ByteChunk> spare_;
};

}  // namespace slicemesh
