#pragma once
// The questions asked of the terminal when the run starts, and their answers picked out of
// whatever the terminal sends meanwhile (keys typed early are kept, in order, as keys).
//
// The device-attributes question comes last: every terminal answers it, and answers in order,
// so its answer says that no other answer is still on its way. A terminal that does not know
// a question simply does not answer it, at no cost in waiting.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace rootfind::platform::terminal {

// Cursor position; kitty keyboard flags; synchronized output (mode 2026); device attributes.
inline constexpr std::string_view kStartQuestions = "\x1b[6n\x1b[?u\x1b[?2026$p\x1b[c";
// The Linux console ends a sequence at an intermediate byte and would show the rest: only the
// cursor position and the device attributes are asked there.
inline constexpr std::string_view kPlainStartQuestions = "\x1b[6n\x1b[c";

struct StartAnswers {
    std::optional<unsigned> cursorRow;     // 1-based
    std::optional<unsigned> cursorColumn;  // 1-based
    std::optional<unsigned> kittyFlags;
    std::optional<unsigned> synchronizedOutput;  // 1 set, 2 reset (supported); 0, 4 not
    bool complete = false;                       // the device attributes came
};

class StartAnswerParser {
public:
    // Records the answers in bytes; appends everything else to typed.
    void feed(std::span<const std::uint8_t> bytes, std::string& typed);
    // No more answers will be awaited: what is held is typed.
    void finish(std::string& typed);
    const StartAnswers& answers() const { return answers_; }

private:
    bool take(std::string_view sequence);

    std::string held_;
    StartAnswers answers_;
};

}  // namespace rootfind::platform::terminal
