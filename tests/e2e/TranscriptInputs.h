#pragma once
// The standard inputs of the committed batch transcript (transcripts/batch-runs.txt), one per
// run: each run's output, then "[exit N]" and CR LF, make the transcript. The numbers come
// from a fixed generator through a mapping of the test's own, so that every platform types the
// same texts (the Windows build's driver types them into rootfind.exe as well).

#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace rootfind::test {

// A decimal text for a value of random digits and exponent: the mapping from the generator's
// raw output is the test's own, so the inputs are the same on every platform.
inline std::string randomNumber(std::mt19937& random, bool negative, int lowestExponent = -20, int exponents = 41) {
    const auto digits = static_cast<unsigned>(1 + random() % 9);
    std::string text = negative ? "-" : "";
    for (unsigned i = 0; i < digits; ++i) text.push_back(static_cast<char>('0' + static_cast<int>(random() % 10)));
    if (text.back() == '-' || text == "0" || text == "-0") text += "1";
    const int point = static_cast<int>(random() % (digits + 1));
    text.insert(text.size() - static_cast<std::size_t>(point), 1, '.');
    text += 'E';
    text += std::to_string(static_cast<int>(random() % static_cast<unsigned>(exponents)) + lowestExponent);
    return text;
}

// Equations typed as texts that the program reads as exactly these bits, where the last bits of
// b^2 once decided the printed roots or the error.
struct TypedCase {
    std::uint32_t a, b, c;
    const char* typedA;
    const char* typedB;
    const char* typedC;
};
inline constexpr TypedCase kBitCases[] = {
    // x1 is -b plus a square root that nearly cancels it
    {0xBC60C1F1, 0x4768211A, 0x3A4D127C, "-0.0137181142", "59425.1016", "0.000782288378"},
    {0x3D189948, 0xE363E99D, 0xA359A387, "0.0372555554", "-4.20424452E+21", "-1.17982218E-17"},
    // double roots: b^2 - 4ac is zero exactly, and the power's b^2 decides
    {0x42380000, 0xC6044000, 0x48BE1C00, "46", "-8464", "389344"},
    {0x41700000, 0x45052000, 0x4793AF80, "15", "2130", "75615"},
};

inline std::vector<std::string> transcriptInputs() {
    std::mt19937 random(20261222);
    std::vector<std::string> all;

    // Passes that succeed: a and c of opposite signs keep the discriminant positive.
    std::ostringstream passes;
    for (int i = 0; i < 400; ++i) {
        const bool negativeA = (random() & 1) != 0;
        passes << randomNumber(random, negativeA) << '\n'
               << randomNumber(random, (random() & 1) != 0) << '\n'
               << randomNumber(random, !negativeA) << '\n'
               << (i == 399 ? "n" : "y") << '\n';
    }
    all.push_back(passes.str());

    // Runs that end in an error, and discriminants that are zero in exact arithmetic, where the
    // power operation's last bits decide.
    for (const char* input : {"1\n0\n1\n", "0\n-1\n5\n", "0\n0\n7\n", "0\n3\n1\n", "1E-39\n1\n0\n",
                              "3E38\n1\n0\nn\n", "1\n2\n1\nn\n", "1\n3\n2.25\nn\n", "1\n-5\n6.25\nn\n",
                              "4\n12\n9\nn\n", "1E30\n3E30\n2.25E30\nn\n", "1\n1E20\n1\nn\n"}) {
        all.emplace_back(input);
    }

    // Cancellation: a and c small and of opposite signs, b large, so that one root is -b plus
    // a square root that nearly equals b.
    std::ostringstream cancelling;
    for (int i = 0; i < 200; ++i) {
        const bool negativeA = (random() & 1) != 0;
        cancelling << randomNumber(random, negativeA, -4, 7) << '\n'
                   << randomNumber(random, (random() & 1) != 0, 3, 8) << '\n'
                   << randomNumber(random, !negativeA, -4, 7) << '\n'
                   << (i == 199 ? "n" : "y") << '\n';
    }
    all.push_back(cancelling.str());

    // The cases above, then the two double roots of the manual: x^2 - 10x + 25 (b^2 comes out
    // one unit below 100: error 5) and x^2 - 6x + 9 (exactly 36: X = 3 or 3).
    for (const TypedCase& c : kBitCases) {
        all.push_back(std::string(c.typedA) + "\n" + c.typedB + "\n" + c.typedC + "\nn\n");
    }
    for (const char* input : {"1\n-10\n25\n", "1\n-6\n9\nn\n"}) all.emplace_back(input);
    return all;
}

}  // namespace rootfind::test
