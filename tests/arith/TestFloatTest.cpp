// The independent 80-bit test vectors (one file per operation) on both backends: result bits and
// the five IEEE flags of every line. The vectors live outside the repository; without them the
// tests are skipped.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Support.h"
#include "arith/Unit.h"
#include "errors/RunError.h"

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

struct Param {
    Backend backend;
    const Vectors* vectors;
};

std::ostream& operator<<(std::ostream& out, const Param& p) { return out << p.backend << " " << p.vectors->file; }

class TestFloat : public testing::TestWithParam<Param> {};

TEST_P(TestFloat, EveryLineGivesItsResultAndFlags) {
    const std::filesystem::path path = std::filesystem::path(ROOTFIND_TESTFLOAT_DIR) / GetParam().vectors->file;
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "no test vectors at " << path;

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
