// The standard handles of a terminal that cannot address the cursor: the program's copy of a
// line the terminal already shows is not written again, and nothing else is held back.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "MemoryStream.h"
#include "platform/LineModeStreams.h"

namespace rootfind::platform {
namespace {

// One step of a program at the host: a line read (up to a line end as the line reader takes
// it, or the end of the input), or bytes written.
struct Step {
    bool read;
    std::string bytes;  // to write
    bool oneByte = false;  // the read takes one byte only (line entry's Break ends the run there)
};
Step readLine() { return {true, {}}; }
Step readByte() { return {true, {}, true}; }
Step write(std::string bytes) { return {false, std::move(bytes)}; }

// What reaches standard output when a program takes these steps over this input.
std::string outputOf(const std::string& input, const std::vector<Step>& steps, bool typedLinesShown) {
    Journal in;
    Journal out;
    in.input = input;
    {
        LineModeStreams streams(std::make_unique<MemoryStream>(in), std::make_unique<MemoryStream>(out), typedLinesShown);
        bool afterCr = false;
        for (const Step& step : steps) {
            if (!step.read) {
                (void)streams.write(
                    {reinterpret_cast<const std::uint8_t*>(step.bytes.data()), step.bytes.size()});
                continue;
            }
            for (;;) {
                const ReadResult r = streams.read();
                if (r.status != ReadResult::Status::Byte || step.oneByte) break;
                const bool lineEnd = r.byte == '\r' || (r.byte == '\n' && !afterCr);
                afterCr = r.byte == '\r';
                if (lineEnd) break;
            }
        }
        streams.finish();
    }
    return out.written;
}

TEST(LineModeStreams, TheProgramsCopyOfAShownLineIsDroppedAndNothingElse) {
    struct Case {
        const char* what;
        std::string input;
        std::vector<Step> steps;
        std::string output;
    };
    const Case cases[] = {
        {"a line and its line end, in parts", "1\n",
         {write("a = "), readLine(), write("1"), write("\r\n"), write("b = ")}, "a = b = "},
        {"CR LF line ends", "1\r\n-3\r\n",
         {readLine(), write("1\r\n"), write("P"), readLine(), write("-3\r\nQ")}, "PQ"},
        {"a copy unlike the typed text (a tab)", "\t5\n", {readLine(), write("        5\r\nX")}, "X"},
        {"a last line without its line end keeps the program's", "n",
         {readLine(), write("n\r\n"), write("done")}, "\r\ndone"},
        {"the end with nothing typed: the report whole", "1\n",
         {readLine(), write("1\r\n"), readLine(), write("\r\nInput past end of file\r\n")},
         "\r\nInput past end of file\r\n"},
        {"read on without a copy: nothing held back", "1\n2\n",
         {readLine(), readLine(), write("2\r\n"), write("X")}, "X"},
        {"an empty line", "\n", {readLine(), write("\r\nRedo")}, "Redo"},
        {"Break, the byte 03h, after a shown line: the report whole", "1\n\x03",
         {readLine(), write("1\r\nb = "), readByte(), write("*Break*")}, "b = *Break*"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(outputOf(c.input, c.steps, true), c.output) << c.what;
    }
}

TEST(LineModeStreams, LinesNotTypedAtTheTerminalAreWrittenAsInBatch) {
    const std::vector<Step> steps = {write("a = "), readLine(), write("1\r\n"), write("b = ")};
    EXPECT_EQ(outputOf("1\n", steps, false), "a = 1\r\nb = ");
}

}  // namespace
}  // namespace rootfind::platform
