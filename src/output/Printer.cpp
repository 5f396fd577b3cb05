#include "output/Printer.h"

#include <algorithm>
#include <array>

#include "errors/RunError.h"
#include "output/NumberText.h"

namespace rootfind::output {

Printer::Printer(screen::Console& console, arith::Unit& unit) : console_(console), unit_(unit) {}

void Printer::printText(std::string_view text, PrintEnd end) {
    if (state_.active) {
        formattedItem({PrintItem::Kind::Text, {}, text});
    } else {
        makeRoom(text.size());
        console_.putText(text);
    }
    finishItem(end);
}

void Printer::printNumber(arith::Single value, PrintEnd end) {
    if (state_.active) {
        formattedItem({PrintItem::Kind::Number, value, {}});
    } else {
        // " 2 ": the sign place in front and the blank behind are both part of the item.
        std::array<char, std::tuple_size_v<NumberTextBuffer> + 1> item;
        const std::string_view text = numberToText(unit_, value);
        char* last = std::copy(text.begin(), text.end(), item.data());
        *last++ = ' ';
        const std::string_view withBlank{item.data(), static_cast<std::size_t>(last - item.data())};
        makeRoom(withBlank.size());
        console_.putText(withBlank);
    }
    finishItem(end);
}

void Printer::printFormatted(std::string_view templateText) {
    if (templateText.size() > 0xFFFF) raiseError(error::kIllegalFunctionCall);
    state_.templateText.assign(templateText);
    state_.remaining = 0;
    state_.pending.reset();
    state_.fieldInUse = 0;
    state_.active = true;
}

void Printer::makeRoom(std::size_t length) {
    // The counted column of redirected output may run past the line width: signed arithmetic.
    const auto before = static_cast<long>(console_.outputColumn());
    const long room = long{console_.geometry().screenColumns} - before;
    const bool fits = length < kLongItem && static_cast<long>(length) <= room;
    if (!fits && before > 0) console_.endLine();
}

void Printer::templateItem(const PrintItem& item) {
    if (!state_.pending) {
        state_.fieldInUse = 0;
        if (state_.templateText.empty()) raiseError(error::kIllegalFunctionCall);
        state_.remaining = static_cast<std::uint16_t>(state_.templateText.size());
        advanceTemplate(state_, console_);
        // A pass without a field has raised its error in the scan.
        if (!state_.pending) raiseError(error::kIllegalFunctionCall);
    }
    const FieldSpec field = *state_.pending;
    state_.fieldInUse = static_cast<std::uint8_t>(field.flags | field::kFound);

    const bool numberItem = item.kind == PrintItem::Kind::Number;
    if (numberItem != (field.kind == FieldKind::Numeric)) raiseError(error::kTypeMismatch);
    if (numberItem) {
        console_.putText(formatField(unit_, item.number, field).view());
    } else {
        const TextFieldParts parts = layoutTextField(item.text, field);
        console_.putText(parts.text);
        for (std::size_t i = 0; i < parts.padding; ++i) console_.putChar(' ');
    }

    advanceTemplate(state_, console_);
}

void Printer::formattedItem(const PrintItem& item) {
    // An error ends the statement, and the formatted print with it: later output (the error
    // report among it) must not run through the template.
    try {
        templateItem(item);
    } catch (...) {
        state_.active = false;
        state_.pending.reset();
        throw;
    }
}

void Printer::finishItem(PrintEnd end) {
    if (end != PrintEnd::NewLine) return;
    console_.endLine();
    state_.active = false;
    state_.pending.reset();
}

}  // namespace rootfind::output
