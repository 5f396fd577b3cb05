/*
 * Runs an input statement by prompting, reading a line and checking all of it before any variable
 * changes. checkLine walks the line with one shared position, and checkItem turns the text there
 * into a value and moves the position on. A rejected line sends inputBegin round its loop again,
 * while an accepted one leaves its values in pending_. The assign calls then take those values in
 * item order, so they must follow inputBegin and match the item list in order and kind.
 */
#include "input/InputStatement.h"

#include <bit>
#include <utility>

#include "input/NumberScan.h"
#include "input/TextScan.h"
#include "lifetime/Messages.h"

namespace rootfind::input {

namespace {

// The value of an Integer or Long item: a plain integer that fits is taken as it is; any other
// value is rounded to the nearest integer, halves to even, and must fit the kind.
std::int32_t integerItem(arith::Unit& unit, const NumberValue& number, bool sixteenBits) {
    if (number.plainInteger && (sixteenBits ? number.fitsInt16 : number.fitsInt32)) return number.integer;
    if (number.tooLarge) raiseError(error::kOverflow);
    // Rounding comes before the range test, so for a 16-bit item 32767.4 becomes 32767 and is
    // accepted, while 32767.5 becomes 32768 and overflows.
    const arith::Extended rounded = unit.roundToInteger(unit.loadDouble(number.doubleBits));
    const auto value = std::bit_cast<double>(unit.storeDouble(rounded));
    const double low = sixteenBits ? -32768.0 : -2147483648.0;
    const double high = sixteenBits ? 32767.0 : 2147483647.0;
    // Written as a negated range test so that a NaN, which fails both comparisons, also raises the
    // overflow.
    if (!(value >= low && value <= high)) raiseError(error::kOverflow);
    return static_cast<std::int32_t>(value);
}

PendingValue checkItem(arith::Unit& unit, lifetime::TextStore& texts, std::span<const std::uint8_t> line,
                       std::size_t& position, ItemType type) {
    if (type == ItemType::Text) {
        const TextScan scan = scanText(line, position);
        position = scan.end;
        return lifetime::Text(texts, line.subspan(scan.first, scan.length));
    }
    const NumberScan scan = scanNumber(line, position);
    position = scan.end;
    const NumberValue number = convertNumber(scan.number);
    checkSuffix(number);
    switch (type) {
        case ItemType::Integer:
            // The cast picks the 16-bit alternative of PendingValue, the one assignInteger asks
            // for; integerItem has already kept the value in range.
            return static_cast<std::int16_t>(integerItem(unit, number, true));
        case ItemType::Long:
            return integerItem(unit, number, false);
        case ItemType::Double:
            if (number.tooLarge) raiseError(error::kOverflow);
            return number.doubleBits;
        case ItemType::Single:
        case ItemType::Text:
            break;
    }
    // Single items arrive here, as would a type byte outside the enumeration; Text has returned
    // above.
    return toSingle(unit, number);
}

}  // namespace

LineCheck checkLine(arith::Unit& unit, lifetime::TextStore& texts, std::span<const std::uint8_t> line, ItemList items,
                    PendingValues& values) {
    values.clear();
    const std::size_t count = items.itemCount();
    std::size_t position = 0;
    try {
        for (std::size_t item = 0; item < count; ++item) {
            values.add(checkItem(unit, texts, line, position, items.itemType(item)));
            while (position < line.size() && isItemBlank(line[position])) ++position;
            // After the last item only the end of the line; before it, a comma.
            const bool last = item + 1 == count;
            // With two items, "5,7" passes, "5" fails for want of a comma, and "5,7,8" fails
            // because text is left after the last item. The length is compared first, so the line
            // is not read past its end.
            if (last ? position != line.size() : (position == line.size() || line[position] != ',')) {
                values.clear();
                return {};
            }
            ++position;
        }
    } catch (const RunError& raised) {
        // Values of earlier items may already be stored when a later one raises, so they are
        // dropped here.
        values.clear();
        return {false, raised.code};
    }
    return {true, std::nullopt};
}

// Moves the value out but leaves its emptied slot until clear; at() throws std::out_of_range when
// no value is left.
PendingValue PendingValues::take() { return std::move(values_.at(next_++)); }

void InputStatement::inputBegin(std::string_view prompt, ItemList items) {
    screen::Console& console = rt_.console;
    for (;;) {
        console.putText(prompt);
        if (!items.noQuestionMark()) console.putText("? ");
        const LineBuffer line = reader_.readLine();
        if (!items.keepLine()) endInputLine();

        const LineCheck checked = checkLine(rt_.unit, rt_.texts, line.text(), items, pending_);
        if (checked.accepted) return;
        // A wrong item count or stray text carries no code, so only the redo message follows.
        if (checked.error) {
            console.endLine();
            console.putText(lifetime::messageText(*checked.error));
        }
        redoFromStart();
    }
}

// With standard output redirected and the keys from the keyboard, the typed line is on the
// screen as well as in the output, so both get the line end.
void InputStatement::endInputLine() {
    rt_.console.endLine();
    if (rt_.pc.redirected(platform::Handle::StandardOutput) && !rt_.pc.redirected(platform::Handle::StandardInput)) {
        rt_.console.putScreenChar(0x0D);
    }
}

void InputStatement::redoFromStart() {
    pending_.clear();
    screen::Console& console = rt_.console;
    console.endLine();
    console.putText(lifetime::messageText(lifetime::message::kRedoFromStart));
    console.endLine();
}

// std::get throws std::bad_variant_access if the pending value is of another kind, and take has by
// then already moved on.
void InputStatement::assignSingle(arith::Single& target) { target = std::get<arith::Single>(pending_.take()); }

void InputStatement::assignText(lifetime::Text& target) { target = std::get<lifetime::Text>(pending_.take()); }

void InputStatement::assignInteger(std::int16_t& target) { target = std::get<std::int16_t>(pending_.take()); }

void InputStatement::assignLong(std::int32_t& target) { target = std::get<std::int32_t>(pending_.take()); }

void InputStatement::assignDouble(std::uint64_t& target) { target = std::get<std::uint64_t>(pending_.take()); }

}  // namespace rootfind::input
