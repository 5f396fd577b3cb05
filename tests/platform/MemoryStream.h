#pragma once
// A standard handle in memory for the tests of the shared hosts: the input it gives, what is
// written to it, and what was asked of it, in order.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ByteStream.h"

namespace rootfind::platform {

// A handle in memory that records what happens to it, in order.
struct Journal {
    std::string input;
    std::size_t position = 0;
    std::string written;
    std::vector<std::string> events;
    bool failWrites = false;
    bool failReads = false;
    std::function<void()> duringWrite;  // called inside the next write, before it takes the bytes
};

class MemoryStream : public ByteStream {
public:
    explicit MemoryStream(Journal& journal) : j_(journal) {}
    Read read(std::span<std::uint8_t> buffer) override {
        j_.events.push_back("read");
        if (j_.failReads) return Read{0, true};
        const std::size_t n = std::min(buffer.size(), j_.input.size() - j_.position);
        std::copy_n(j_.input.begin() + static_cast<std::ptrdiff_t>(j_.position), n, buffer.begin());
        j_.position += n;
        return Read{n, false};
    }
    bool write(std::span<const std::uint8_t> bytes) override {
        j_.events.push_back("write " + std::to_string(bytes.size()));
        if (auto during = std::exchange(j_.duringWrite, nullptr)) during();
        if (j_.failWrites) return false;
        j_.written.append(bytes.begin(), bytes.end());
        return true;
    }
    void drain() override { j_.events.push_back("drain"); }
    void giveBack(std::size_t count) override {
        j_.events.push_back("give back " + std::to_string(count));
        j_.position -= count;
    }

private:
    Journal& j_;
};

}  // namespace rootfind::platform
