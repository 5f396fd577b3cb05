// The independent 80-bit test vectors (one file per operation) on both backends: result bits and
// the five IEEE flags of every line. The vectors live outside the repository, in a folder beside
// the clone. A clone standing alone has no such folder and the tests skip, naming the folder;
// where the vectors are required (ROOTFIND_REQUIRE_TEST_VECTORS, as a CMake option or in the
// environment) a missing folder fails them. A folder that lacks a file is broken and fails.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>

#include "Support.h"
#include "arith/Unit.h"
#include "lifetime/RunError.h"

namespace rootfind::arith {
namespace {

// All exceptions masked, 64-bit precision, round to nearest: what the vectors were made under.
constexpr ControlWord kVectorWord = 0x037F;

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

enum class Missing { Nothing, Folder, File };

Missing whatIsMissing(const std::filesystem::path& folder, const char* file) {
    if (!std::filesystem::is_directory(folder)) return Missing::Folder;
    return std::filesystem::is_regular_file(folder / file) ? Missing::Nothing : Missing::File;
}

bool vectorsRequired() {
#if defined(ROOTFIND_TESTFLOAT_REQUIRED)
    return true;
#else
    const char* value = std::getenv("ROOTFIND_REQUIRE_TEST_VECTORS");
    return value != nullptr && *value != '\0' && std::string(value) != "0";
#endif
}

TEST(TestFloatVectors, AMissingFolderIsAStandAloneCloneAndAMissingFileABrokenFolder) {
    std::random_device entropy;
    const std::filesystem::path scratch = std::filesystem::temp_directory_path() / ("rootfind-vectors-" + std::to_string(entropy()));
    std::filesystem::create_directories(scratch);
    std::ofstream(scratch / "extF80_add.txt") << "x\n";
    struct Case {
        std::filesystem::path folder;
        const char* file;
        Missing expected;
    };
    const Case cases[] = {
        {scratch, "extF80_add.txt", Missing::Nothing},
        {scratch, "extF80_sub.txt", Missing::File},
        {scratch / "absent", "extF80_add.txt", Missing::Folder},
    };
    for (const Case& c : cases) EXPECT_EQ(whatIsMissing(c.folder, c.file), c.expected) << c.folder << " " << c.file;
    std::filesystem::remove_all(scratch);
}

struct Param {
    Backend backend;
    const Vectors* vectors;
};

std::ostream& operator<<(std::ostream& out, const Param& p) { return out << p.backend << " " << p.vectors->file; }

class TestFloat : public testing::TestWithParam<Param> {};

TEST_P(TestFloat, EveryLineGivesItsResultAndFlags) {
    const std::filesystem::path folder(ROOTFIND_TESTFLOAT_DIR);
    const std::filesystem::path path = folder / GetParam().vectors->file;
    switch (whatIsMissing(folder, GetParam().vectors->file)) {
    case Missing::Folder:
        if (vectorsRequired()) FAIL() << "the test vector folder " << folder << " is missing, and the vectors are required";
        GTEST_SKIP() << "the test vector folder " << folder << " is missing (a clone without ../shared/testfloat beside it)";
    case Missing::File: FAIL() << "the test vector folder " << folder << " has no " << GetParam().vectors->file;
    case Missing::Nothing: break;
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "cannot read " << path;

    Unit unit(GetParam().backend);
    unit.setControlWord(kVectorWord);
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
            // The square root of a negative number is fatal under every control word; the
            // result it would have had is the indefinite NaN.
            result = error.code == error::kIllegalFunctionCall && (unit.status() & flag::kNegativeSquareRoot) != 0
                         ? text(kIndefinite)
                         : "RunError " + std::to_string(error.code);
        }
        // The vectors have no denormal-operand flag.
        const auto raised = static_cast<std::uint16_t>(unit.status() & flag::kExceptions & ~flag::kDenormal);
        const std::uint16_t expected = x87Flags(static_cast<unsigned>(std::stoul(flags, nullptr, 16)));
        if (result != z || raised != expected) {
            if (++failures <= 10) {
                ADD_FAILURE() << "line " << lines << ": " << line << " gave " << result << " flags " << test::hexFlags(raised)
                              << " expected flags " << test::hexFlags(expected);
            }
        }
    }
    EXPECT_EQ(failures, 0) << "of " << lines << " lines";
    EXPECT_GT(lines, 0);
}

std::vector<Param> allParams() {
    std::vector<Param> params;
    for (const Backend backend : test::availableBackends()) {
        for (const Vectors& vectors : kVectors) params.push_back({backend, &vectors});
    }
    return params;
}

std::string paramName(const testing::TestParamInfo<Param>& info) {
    std::string name = test::backendName(info.param.backend) + "_" + info.param.vectors->file;
    for (char& c : name) {
        if (c == '.') c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Vectors, TestFloat, testing::ValuesIn(allParams()), paramName);

}  // namespace
}  // namespace rootfind::arith
