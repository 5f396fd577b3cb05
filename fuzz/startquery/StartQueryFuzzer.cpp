// The start answer parser on arbitrary bytes, with a well-formed answer put in at any point.
//
// For any bytes: the same answers and the same typed bytes whether they come at once, a byte at
// a time or in reads of any length; what is typed is the input with bytes taken out (in order),
// all of it where there is no ESC; a cursor report is a row and a column, both from 1.
// With an answer put in between two parts X and Y of the input: nothing of X waits once the
// answer has come (X gives at once what it gives when the wait ends after it), the answer is
// taken, and Y then gives what it gives after that answer on a parser that has seen nothing
// else (but X's cursor report, which keeps later ones from being taken).
//
// Input: the answer's kind and numbers, where to cut, how to cut the reads, then the bytes.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <string_view>

#include "platform/terminal/StartQuery.h"

using rootfind::platform::terminal::StartAnswerParser;
using rootfind::platform::terminal::StartAnswers;

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

bool sameAnswers(const StartAnswers& a, const StartAnswers& b) {
    return a.cursorRow == b.cursorRow && a.cursorColumn == b.cursorColumn && a.kittyFlags == b.kittyFlags &&
           a.synchronizedOutput == b.synchronizedOutput && a.complete == b.complete;
}

struct Parsed {
    std::string typed;        // after finish
    std::string typedAtOnce;  // before finish: what was given without waiting
    StartAnswers answers;
};

// Fed in reads of 1 to maxRead bytes (0: all at once) chosen by seed.
Parsed parse(std::string_view input, std::size_t maxRead, std::uint32_t seed) {
    StartAnswerParser parser;
    Parsed p;
    std::minstd_rand random(seed + 1);
    for (std::size_t pos = 0; pos < input.size();) {
        const std::size_t n = maxRead == 0 ? input.size() : 1 + random() % maxRead;
        const std::string_view read = input.substr(pos, n);
        parser.feed(bytesOf(read), p.typed);
        pos += read.size();
    }
    p.typedAtOnce = p.typed;
    parser.finish(p.typed);
    p.answers = parser.answers();
    if (p.answers.complete) require(p.typedAtOnce == p.typed);  // nothing held after the attributes
    return p;
}

bool isSubsequence(std::string_view part, std::string_view whole) {
    std::size_t i = 0;
    for (const char c : whole) {
        if (i < part.size() && part[i] == c) ++i;
    }
    return i == part.size();
}

enum class Kind : std::uint8_t { CursorReport, KittyFlags, Synchronized, Attributes };

std::string answerOf(Kind kind, unsigned a, unsigned b) {
    switch (kind) {
        case Kind::CursorReport: return "\x1b[" + std::to_string(a + 1) + ";" + std::to_string(b + 1) + "R";
        case Kind::KittyFlags: return "\x1b[?" + std::to_string(a) + "u";
        case Kind::Synchronized: return "\x1b[?2026;" + std::to_string(a % 5) + "$y";
        case Kind::Attributes: return "\x1b[?" + std::to_string(62 + a % 4) + ";" + std::to_string(b) + "c";
    }
    return "";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    const auto kind = static_cast<Kind>(provider.ConsumeIntegralInRange<unsigned>(0, 3));
    const unsigned a = provider.ConsumeIntegral<std::uint16_t>();
    const unsigned b = provider.ConsumeIntegral<std::uint16_t>();
    const auto cutAt = provider.ConsumeIntegral<std::uint16_t>();
    const auto maxRead = provider.ConsumeIntegralInRange<std::size_t>(1, 16);
    const auto seed = provider.ConsumeIntegral<std::uint32_t>();
    const std::string input = provider.ConsumeRemainingBytesAsString();

    // However the reads are cut, the same.
    const Parsed whole = parse(input, 0, 0);
    for (const Parsed& other : {parse(input, 1, 0), parse(input, maxRead, seed)}) {
        require(other.typed == whole.typed);
        require(other.typedAtOnce == whole.typedAtOnce);
        require(sameAnswers(other.answers, whole.answers));
    }
    require(isSubsequence(whole.typed, input));
    if (input.find('\x1b') == std::string::npos) require(whole.typed == input);
    require(whole.answers.cursorRow.has_value() == whole.answers.cursorColumn.has_value());
    if (whole.answers.cursorRow) require(*whole.answers.cursorRow >= 1 && *whole.answers.cursorColumn >= 1);

    // An answer between X and Y.
    const std::size_t cut = cutAt % (input.size() + 1);
    const std::string_view x = std::string_view(input).substr(0, cut);
    const std::string_view y = std::string_view(input).substr(cut);
    const std::string answer = answerOf(kind, a, b);
    const Parsed before = parse(x, 0, 0);
    if (before.answers.complete) return 0;  // everything after the attributes is typed
    if (kind == Kind::CursorReport && before.answers.cursorRow) return 0;  // taken once only

    StartAnswerParser parser;
    std::string typed;
    parser.feed(bytesOf(x), typed);
    parser.feed(bytesOf(answer), typed);
    require(typed == before.typed);  // X's bytes given at once, the answer taken
    const StartAnswers& got = parser.answers();
    if (kind == Kind::CursorReport) require(got.cursorRow == a + 1 && got.cursorColumn == b + 1);
    if (kind == Kind::KittyFlags) require(got.kittyFlags == a);
    if (kind == Kind::Synchronized) require(got.synchronizedOutput == a % 5);
    require(got.complete == (kind == Kind::Attributes));
    parser.feed(bytesOf(y), typed);
    parser.finish(typed);

    // Y after the answer, on a parser that has seen only X's cursor report and the answer.
    std::string primed;
    if (before.answers.cursorRow) {
        primed = answerOf(Kind::CursorReport, *before.answers.cursorRow - 1, *before.answers.cursorColumn - 1);
    }
    const Parsed after = parse(primed + answer + std::string(y), maxRead, seed);
    require(typed == before.typed + after.typed);
    const StartAnswers& all = parser.answers();
    require(all.cursorRow == after.answers.cursorRow && all.cursorColumn == after.answers.cursorColumn);
    require(all.kittyFlags == (after.answers.kittyFlags ? after.answers.kittyFlags : before.answers.kittyFlags));
    require(all.synchronizedOutput == (after.answers.synchronizedOutput ? after.answers.synchronizedOutput
                                                                        : before.answers.synchronizedOutput));
    require(all.complete == after.answers.complete);
    return 0;
}
