#pragma once
// Printer: the print items of a statement and the formatted print that may run through them.
// Plain items go to the Console behind the line-fit rule; inside a formatted print they fill the
// template's fields instead.

#include <cstdint>
#include <string_view>

#include "arith/Extended.h"
#include "arith/Unit.h"
#include "output/PrintEnd.h"
#include "output/Template.h"
#include "screen/Console.h"

namespace rootfind::output {

// One item as the template takes it.
struct PrintItem {
    enum class Kind : std::uint8_t { Number, Text };
    Kind kind = Kind::Number;
    arith::Single number{};
    std::string_view text{};
};

class Printer {
public:
    // Items of this length or more always start a new line (unless nothing stands on this one).
    static constexpr std::size_t kLongItem = 256;

    Printer(screen::Console& console, arith::Unit& unit);

    // The text, on a new line first when it does not fit on the rest of this one. Inside a
    // formatted print it fills the next field (RunError 13 for a numeric field).
    void printText(std::string_view text, PrintEnd end);
    // The number's print text and one blank, placed like a text. Inside a formatted print it
    // fills the next field with no blank after it (RunError 13 for a text field).
    void printNumber(arith::Single value, PrintEnd end);
    // Starts a formatted print; writes nothing. The statement's NewLine item finishes it. An
    // empty template raises RunError 5 at the first item; a template is at most 65535 bytes
    // (RunError 5 for a longer one).
    void printFormatted(std::string_view templateText);

    // Ends the line first when an item of length bytes does not fit in what is left of it, unless
    // nothing stands on the line yet (then it wraps as the Console wraps).
    void makeRoom(std::size_t length);
    // Writes the item's field and the template's literal text after it, starting a new pass
    // over the template when no field is pending. Errors: those of advanceTemplate, RunError 5 for
    // an empty template, RunError 13 for an item of the other kind than its field.
    void templateItem(const PrintItem& item);

    const TemplateState& templateState() const { return state_; }

private:
    void formattedItem(const PrintItem& item);
    void finishItem(PrintEnd end);

    screen::Console& console_;
    arith::Unit& unit_;
    TemplateState state_;
};

}  // namespace rootfind::output
