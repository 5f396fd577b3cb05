#pragma once
// The text store: the part of the data area that holds every text made while the program
// runs (typed answers, upper-case copies). Its capacity is what the data area leaves after the
// data and the stack; a text that does not fit raises error 14, "Out of string space".
//
// Text is the owner of one stored text: move-only, released when it is destroyed or replaced.
// A TempText is a Text returned by value, consumed (and so released) by the one operation
// that takes it. TextOperand lets an operation take either a borrowed text (a variable's or a
// constant's, never released) or a TempText (released by the operation).

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "errors/RunError.h"

namespace rootfind::lifetime {

class TextStore {
public:
    // Each text costs its bytes and a back reference; an empty text costs nothing.
    static constexpr std::size_t kOverheadPerText = 2;

    explicit TextStore(std::size_t capacity = 0) : capacity_(capacity) {}

    std::size_t capacity() const { return capacity_; }
    std::size_t used() const { return used_; }
    void setCapacity(std::size_t capacity) { capacity_ = capacity; }

    static constexpr std::size_t cost(std::size_t length) { return length == 0 ? 0 : length + kOverheadPerText; }
    // Raises error 14 when a text of this length does not fit, even with the store compacted.
    void charge(std::size_t length) {
        if (cost(length) > capacity_ - used_) raiseError(error::kOutOfStringSpace);
        used_ += cost(length);
    }
    void refund(std::size_t length) noexcept { used_ -= cost(length); }

private:
    std::size_t capacity_;
    std::size_t used_ = 0;
};

class Text {
public:
    Text() = default;  // the empty text
    Text(TextStore& store, std::string_view bytes) : bytes_(bytes) {
        if (!bytes.empty()) {
            store.charge(bytes.size());
            store_ = &store;
        }
    }
    Text(TextStore& store, std::span<const std::uint8_t> bytes)
        : Text(store, std::string_view{reinterpret_cast<const char*>(bytes.data()), bytes.size()}) {}
    Text(Text&& other) noexcept
        : store_(std::exchange(other.store_, nullptr)), bytes_(std::exchange(other.bytes_, {})) {}
    Text& operator=(Text&& other) noexcept {
        if (this != &other) {
            release();
            store_ = std::exchange(other.store_, nullptr);
            bytes_ = std::exchange(other.bytes_, {});
        }
        return *this;
    }
    Text(const Text&) = delete;
    Text& operator=(const Text&) = delete;
    ~Text() { release(); }

    std::string_view view() const { return bytes_; }
    std::span<const std::uint8_t> bytes() const {
        return {reinterpret_cast<const std::uint8_t*>(bytes_.data()), bytes_.size()};
    }
    std::size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    // The bytes of a text being made; only the operation that makes it writes them.
    char* data() { return bytes_.data(); }

    void release() noexcept {
        if (store_ != nullptr) store_->refund(bytes_.size());
        store_ = nullptr;
        bytes_.clear();
    }

private:
    TextStore* store_ = nullptr;
    std::string bytes_;
};

// An operand of a text operation: borrowed (a variable or a constant) or a TempText that the
// operation consumes.
class TextOperand {
public:
    TextOperand(const Text& text) : view_(text.view()) {}  // NOLINT: borrowed on purpose
    TextOperand(std::string_view constant) : view_(constant) {}  // NOLINT
    TextOperand(Text&& temporary) : owned_(std::move(temporary)), owns_(true) {}  // NOLINT
    TextOperand(TextOperand&& other) noexcept
        : owned_(std::move(other.owned_)), view_(other.view_), owns_(other.owns_) {}
    TextOperand(const TextOperand&) = delete;
    TextOperand& operator=(const TextOperand&) = delete;
    TextOperand& operator=(TextOperand&&) = delete;
    ~TextOperand() = default;

    std::string_view view() const { return owns_ ? owned_.view() : view_; }
    bool temporary() const { return owns_; }
    // Releases a TempText operand; a borrowed one is left alone.
    void release() noexcept { owned_.release(); }
    // Takes the TempText out, for an operation that hands it on instead of copying.
    Text take() { return std::move(owned_); }

private:
    Text owned_;
    std::string_view view_;
    bool owns_ = false;
};

}  // namespace rootfind::lifetime
