#pragma once
// The input statement: prompt, read one line, check it against the item list and hand the
// values to the variables only when the whole line is acceptable. A bad line is answered with
// "Redo from start" (after the error's message text when an item cannot be represented) and
// the prompt again, as often as it takes.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "arith/Extended.h"
#include "input/ItemList.h"
#include "input/LineReader.h"
#include "lifetime/RunTime.h"
#include "lifetime/TextStore.h"

namespace rootfind::input {

// The checked values of one accepted line, one per item in item order: a Single, a text,
// or the value of the kinds the solver does not use (16-bit, 32-bit, double bits).
using PendingValue = std::variant<arith::Single, lifetime::Text, std::int16_t, std::int32_t, std::uint64_t>;

class PendingValues {
public:
    void add(PendingValue value) { values_.push_back(std::move(value)); }
    // The next value in item order; the caller asks for the kind its item has.
    PendingValue take();
    std::size_t left() const { return values_.size() - next_; }
    // Releases every text still held.
    void clear() {
        values_.clear();
        next_ = 0;
    }

private:
    std::vector<PendingValue> values_;
    std::size_t next_ = 0;
};

// The check of one typed line against the item list. Accepted: the values are in `values`,
// one per item. Rejected: `values` is empty (every text made for the line released), with the
// error code when an item raised an error while it was scanned or converted (the trap: such
// an error does not end the run, the statement asks again).
struct LineCheck {
    bool accepted = false;
    std::optional<std::uint16_t> error;
};
LineCheck checkLine(arith::Unit& unit, lifetime::TextStore& texts, std::span<const std::uint8_t> line, ItemList items,
                    PendingValues& values);

class InputStatement {
public:
    explicit InputStatement(lifetime::RunTime& rt) : rt_(rt), reader_(rt) {}

    // Returns only with an accepted line, its values pending. Errors outside the check
    // (Break, the end of redirected input, device errors) are not retried.
    void inputBegin(std::string_view prompt, ItemList items);
    // The next pending value, in item order; the solver makes one matching call per item.
    void assignSingle(arith::Single& target);
    void assignText(lifetime::Text& target);  // the variable's previous text is released
    void assignInteger(std::int16_t& target);
    void assignLong(std::int32_t& target);
    void assignDouble(std::uint64_t& target);
    void inputEnd() { pending_.clear(); }

private:
    void endInputLine();
    void redoFromStart();

    lifetime::RunTime& rt_;
    LineReader reader_;
    PendingValues pending_;
};

}  // namespace rootfind::input
