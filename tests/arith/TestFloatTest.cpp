// The independent 80-bit test vectors (one file per operation) on both backends: result bits and
// the five IEEE flags of every line, and as many lines and bytes as the vectors' README gives
// for the file (a cut or padded file fails). Each file runs under the word it was made under,
// 037Fh, and under the system's 1332h: the same precision (64 bits) and rounding (nearest), so
// the same results and flags, but invalid operation, division by zero and overflow unmasked,
// so a line raising one of them ends in the RunError the priority order picks (its flags still
// recorded). The vectors live outside the repository, in a folder beside the clone. A clone
// standing alone has no such folder and the tests skip, naming the folder; where the vectors are
// required (ROOTFIND_REQUIRE_TEST_VECTORS, as a CMake option or in the environment) a missing
// folder fails them.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "Support.h"
#include "arith/Unit.h"
#include "errors/RunError.h"

namespace rootfind::arith {
namespace {

// All exceptions masked, 64-bit precision, round to nearest: what the vectors were made under.
constexpr ControlWord kVectorWord = 0x037F;
static_assert((kVectorWord & 0x0F00) == (kSystemControlWord & 0x0F00), "the same precision and rounding fields");

// The vectors' flag byte in the x87 status-word layout.
std::uint16_t x87Flags(unsigned vectorFlags) {
    std::uint16_t flags = 0;
    if ((vectorFlags & 0x01U) != 0) flags |= flag::kPrecision;
    if ((vectorFlags & 0x02U) != 0) flags |= flag::kUnderflow;
    if ((vectorFlags & 0x04U) != 0) flags |= flag::kOverflow;
    if ((vectorFlags & 0x08U) != 0) flags |= flag::kZeroDivide;
    if ((vectorFlags & 0x10U) != 0) flags |= flag::kInvalid;
    return flags;
}

Extended parseExtended(const std::string& hex) { return test::ext(hex); }
std::uint64_t parseBits(const std::string& hex) { return std::stoull(hex, nullptr, 16); }

// One operation: operands in, result as text of the same width out.
using Operation = std::function<std::string(Unit&, const std::string& a, const std::string& b)>;

std::string text(Extended value) { return rootfind::test::hexText(value); }
std::string text64(std::uint64_t bits) { return rootfind::test::hexDigits(bits, 16); }

struct Vectors {
    const char* file;
    int operands;
    Operation run;
};

const Vectors kVectors[] = {
    {"extF80_add.txt", 2, [](Unit& u, const std::string& a, const std::string& b) { return text(u.add(parseExtended(a), parseExtended(b))); }},
    {"extF80_sub.txt", 2, [](Unit& u, const std::string& a, const std::string& b) { return text(u.subtract(parseExtended(a), parseExtended(b))); }},
    {"extF80_mul.txt", 2, [](Unit& u, const std::string& a, const std::string& b) { return text(u.multiply(parseExtended(a), parseExtended(b))); }},
    {"extF80_div.txt", 2, [](Unit& u, const std::string& a, const std::string& b) { return text(u.divide(parseExtended(a), parseExtended(b))); }},
    {"extF80_sqrt.txt", 1, [](Unit& u, const std::string& a, const std::string&) { return text(u.squareRoot(parseExtended(a))); }},
    {"f32_to_extF80.txt", 1, [](Unit& u, const std::string& a, const std::string&) { return text(u.load(Single{static_cast<std::uint32_t>(parseBits(a))})); }},
    {"f64_to_extF80.txt", 1, [](Unit& u, const std::string& a, const std::string&) { return text(u.loadDouble(parseBits(a))); }},
    {"extF80_to_f64.txt", 1, [](Unit& u, const std::string& a, const std::string&) { return text64(u.storeDouble(parseExtended(a))); }},
    {"i64_to_extF80.txt", 1, [](Unit& u, const std::string& a, const std::string&) { return text(u.loadInteger(static_cast<std::int64_t>(parseBits(a)))); }},
};

// The line and byte counts of a file, from the "Files" table of the vectors' README:
// | `extF80_add.txt` | 100,000 | 6,600,000 | ...
struct Counts {
    long lines;
    long bytes;
};
long withoutCommas(std::string_view text) {
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') digits.push_back(c);
        else if (c != ',' && c != ' ') return -1;
    }
    return digits.empty() ? -1 : std::stol(digits);
}
std::optional<Counts> countsInReadme(const std::filesystem::path& readme, const std::string& file) {
    std::ifstream in(readme);
    const std::string start = "| `" + file + "` |";
    std::string line;
    while (std::getline(in, line)) {
        if (!line.starts_with(start)) continue;
        std::istringstream cells(line.substr(start.size()));
        std::string lines;
        std::string bytes;
        std::getline(cells, lines, '|');
        std::getline(cells, bytes, '|');
        const Counts counts{withoutCommas(lines), withoutCommas(bytes)};
        if (counts.lines <= 0 || counts.bytes <= 0) return std::nullopt;
        return counts;
    }
    return std::nullopt;
}

// The error the unit raises for a line that raised `flags` (x87 layout) under `word`, by the
// priority order; 0 when every flag it raised is masked. The square root of a negative number
// is fatal under every word.
std::uint16_t expectedError(std::uint16_t flags, ControlWord word, bool negativeSquareRoot) {
    if (negativeSquareRoot) return error::kIllegalFunctionCall;
    const auto fatal = static_cast<std::uint16_t>(flags & ~word & flag::kExceptions & ~flag::kDenormal);
    if ((fatal & flag::kInvalid) != 0) return error::kOverflow;
    if ((fatal & flag::kZeroDivide) != 0) return error::kDivisionByZero;
    if ((fatal & flag::kOverflow) != 0) return error::kOverflow;
    if ((fatal & flag::kUnderflow) != 0) return error::kOverflow;
    if ((fatal & flag::kPrecision) != 0) return error::kIllegalFunctionCall;
    return 0;
}

struct Param {
    Backend backend;
    const Vectors* vectors;
    ControlWord word;
};

std::ostream& operator<<(std::ostream& out, const Param& p) {
    return out << p.backend << " " << p.vectors->file << " word " << test::hexFlags(p.word);
}

bool vectorsRequired() {
#if defined(ROOTFIND_TESTFLOAT_REQUIRED)
    return true;
#else
    const char* value = std::getenv("ROOTFIND_REQUIRE_TEST_VECTORS");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
#endif
}

// What a test does about the vector folder: run, skip (a clone standing alone) or fail (the
// vectors are required), with the message that names the folder.
struct FolderVerdict {
    enum { Run, Skip, Fail } action;
    std::string message;
};
FolderVerdict folderVerdict(const std::filesystem::path& folder, bool required) {
    if (std::filesystem::is_directory(folder)) return {FolderVerdict::Run, {}};
    const std::string missing = "the test vector folder " + folder.string() + " is missing";
    if (required) return {FolderVerdict::Fail, missing + ", and the vectors are required"};
    return {FolderVerdict::Skip, missing + " (a clone without ../shared/testfloat beside it)"};
}

#define ROOTFIND_NEEDS_VECTOR_FOLDER(folder)                                                       \
    do {                                                                                           \
        const FolderVerdict verdict = folderVerdict(folder, vectorsRequired());                    \
        if (verdict.action == FolderVerdict::Fail) FAIL() << verdict.message;                      \
        if (verdict.action == FolderVerdict::Skip) GTEST_SKIP() << verdict.message;                \
    } while (false)

TEST(TestFloatFolder, AMissingFolderSkipsNamingItAndFailsWhereTheVectorsAreRequired) {
    const std::filesystem::path absent = std::filesystem::path(ROOTFIND_TESTFLOAT_DIR) / "no-such-folder";
    struct Case {
        std::filesystem::path folder;
        bool required;
        decltype(FolderVerdict::action) action;
    };
    const Case cases[] = {
        {absent, false, FolderVerdict::Skip},
        {absent, true, FolderVerdict::Fail},
        {std::filesystem::temp_directory_path(), true, FolderVerdict::Run},
    };
    for (const Case& c : cases) {
        const FolderVerdict verdict = folderVerdict(c.folder, c.required);
        EXPECT_EQ(verdict.action, c.action) << c.folder << (c.required ? " required" : "");
        if (c.action != FolderVerdict::Run) {
            EXPECT_NE(verdict.message.find(absent.string()), std::string::npos) << verdict.message;
        }
    }
}

class TestFloat : public testing::TestWithParam<Param> {};

TEST_P(TestFloat, EveryLineGivesItsResultAndFlags) {
    ROOTFIND_NEEDS_VECTOR_FOLDER(ROOTFIND_TESTFLOAT_DIR);
    // A folder without the file is broken: TestFloatFolder names what it lacks.
    const std::filesystem::path path = std::filesystem::path(ROOTFIND_TESTFLOAT_DIR) / GetParam().vectors->file;
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;

    Unit unit(GetParam().backend);
    unit.setControlWord(GetParam().word);
    const bool squareRoot = std::string_view(GetParam().vectors->file) == "extF80_sqrt.txt";
    long lines = 0;
    long failures = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string a;
        std::string b;
        std::string z;
        std::string flags;
        fields >> a;
        if (GetParam().vectors->operands == 2) fields >> b;
        fields >> z >> flags;
        ++lines;
        unit.clearStatus();
        std::string result;
        try {
            result = GetParam().vectors->run(unit, a, b);
        } catch (const RunError& error) {
            result = "RunError " + std::to_string(error.code);
        }
        // The vectors have no denormal-operand flag.
        const auto raised = static_cast<std::uint16_t>(unit.status() & flag::kExceptions & ~flag::kDenormal);
        const std::uint16_t expected = x87Flags(static_cast<unsigned>(std::stoul(flags, nullptr, 16)));
        // A negative number: not a zero, not a NaN (the vectors' operands are all canonical).
        const Extended operand = squareRoot ? parseExtended(a) : Extended{};
        const bool negativeSquareRoot = squareRoot && operand.sign() && !operand.isZero() && !operand.isNaN();
        const std::uint16_t error = expectedError(expected, GetParam().word, negativeSquareRoot);
        std::string expectedResult = z;
        if (error != 0) {
            expectedResult = "RunError ";
            expectedResult += std::to_string(error);
        }
        if (result != expectedResult || raised != expected) {
            if (++failures <= 10) {
                ADD_FAILURE() << "line " << lines << ": " << line << " gave " << result << " flags " << test::hexFlags(raised)
                              << ", expected " << expectedResult << " flags " << test::hexFlags(expected);
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << lines << " lines";

    // All of the file, no more and no less.
    const std::filesystem::path readme = path.parent_path() / "README.md";
    const std::optional<Counts> counts = countsInReadme(readme, GetParam().vectors->file);
    ASSERT_TRUE(counts.has_value()) << readme << " gives no line and byte counts for " << GetParam().vectors->file;
    EXPECT_EQ(lines, counts->lines) << path << ": lines";
    EXPECT_EQ(static_cast<long>(std::filesystem::file_size(path)), counts->bytes) << path << ": bytes";
}

std::vector<Param> allParams() {
    std::vector<Param> params;
    for (const Backend backend : test::availableBackends()) {
        for (const ControlWord word : {kVectorWord, kSystemControlWord}) {
            for (const Vectors& vectors : kVectors) params.push_back({backend, &vectors, word});
        }
    }
    return params;
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
    std::string name = test::backendName(info.param.backend) + "_" + test::hexFlags(info.param.word) + "_" + info.param.vectors->file;
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Vectors, TestFloat, testing::ValuesIn(allParams()), paramName);

// A folder of vectors that lacks a file is not a folder of vectors: each file the tests run must
// be there, and the README must give its counts.
TEST(TestFloatFolder, HoldsEveryFileTheTestsRun) {
    const std::filesystem::path folder(ROOTFIND_TESTFLOAT_DIR);
    ROOTFIND_NEEDS_VECTOR_FOLDER(folder);
    for (const Vectors& vectors : kVectors) {
        EXPECT_TRUE(std::filesystem::is_regular_file(folder / vectors.file)) << vectors.file << " missing from " << folder;
        EXPECT_TRUE(countsInReadme(folder / "README.md", vectors.file).has_value()) << "no counts for " << vectors.file;
    }
}

}  // namespace
}  // namespace rootfind::arith
