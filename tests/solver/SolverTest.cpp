/*
 * Runs the solver against an object that writes down each statement it receives, then compares
 * that log with the expected screens and arithmetic, in order. Coefficients and answers are queued
 * before the run and taken from the front as the solver asks for them, and endProgram leaves the
 * run by an exception. A second list keeps the site in force at each logged step, index for index
 * with the log. The last test needs no run: it checks the table of return points directly.
 */
#include "solver/Solver.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <deque>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace rootfind::solver {
namespace {

using ::testing::ElementsAreArray;

// Carries control out of runSolver, because endProgram is declared noreturn and must not come back
// to its caller.
struct EndOfRun {};

// An absent argument is logged as a dash, which keeps it distinct from a given 0.
std::string show(const Argument& a) { return a ? std::to_string(*a) : "-"; }

// Records every statement the module makes, with its arguments, as one line of text. The
// arithmetic is done in double so that the roots come out right; the wide values are opaque to
// the module, so the double carries a double's bits in them.
class RecordingStatements final : public Statements {
public:
    // Compared letter for letter with the expected lists below, so a change to the spacing or
    // wording of a record must be made in both places.
    std::vector<std::string> log;
    // Each pass takes three values, and front() needs a queue that isn't empty, so a test must
    // fill in three for every pass it expects, plus one answer.
    std::deque<float> coefficients;   // what the three input statements of a pass deliver
    std::deque<std::string> answers;  // what the go-again question delivers
    lifetime::TextStore store{1000};

    // The solver calls this ahead of a step. The site stays in force until the next call, so
    // several records can share one.
    void at(Site site) override { sites.push_back(site); }

    void setColor(const ColorArguments& a) override {
        record("setColor(" + show(a.foreground) + "," + show(a.background) + "," + show(a.border) + ")");
    }
    void clearScreen(std::int16_t kind) override { record("clearScreen(" + std::to_string(kind) + ")"); }
    void locate(const LocateArguments& a) override {
        record("locate(" + show(a.row) + "," + show(a.column) + "," + show(a.cursorVisible) + "," +
               show(a.cursorStart) + "," + show(a.cursorStop) + ")");
    }
    void printText(std::string_view text, PrintEnd end) override {
        record("printText(\"" + std::string(text) + "\"," + endName(end) + ")");
    }
    void printNumber(Single value, PrintEnd end) override {
        std::ostringstream s;
        s << "printNumber(" << value.toFloat() << "," << endName(end) << ")";
        record(s.str());
    }
    void printFormatted(std::string_view t) override { record("printFormatted(\"" + std::string(t) + "\")"); }
    void inputBegin(std::string_view prompt, input::ItemList items) override {
        std::ostringstream s;
        s << "inputBegin(\"" << prompt << "\",";
        for (std::uint8_t b : items.bytes()) s << ' ' << int{b};
        s << ")";
        record(s.str());
    }
    void assignSingle(Single& target) override {
        record("assignSingle");
        target = Single::fromFloat(coefficients.front());
        coefficients.pop_front();
    }
    void assignText(lifetime::Text& target) override {
        record("assignText");
        target = lifetime::Text(store, answers.front());
        answers.pop_front();
    }
    void inputEnd() override { record("inputEnd"); }
    lifetime::Text upperCase(lifetime::TextOperand text) override {
        std::string upper(text.view());
        // Only a to z change, by the 32 that separates the cases in ASCII; a byte such as 0xA4
        // passes through as it is.
        for (char& ch : upper) {
            if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 32);
        }
        // Logs the text as received, not the result, so the log shows which case the user typed.
        record("upperCase(\"" + std::string(text.view()) + "\")");
        return lifetime::Text(store, upper);
    }
    std::strong_ordering compareText(lifetime::TextOperand left, lifetime::TextOperand right) override {
        record("compareText(\"" + std::string(left.view()) + "\",\"" + std::string(right.view()) + "\")");
        // Whole texts are compared and a prefix sorts first: "NO" is greater than "N", so the
        // answer No does not count as n.
        return left.view() <=> right.view();
    }

    Extended load(Single value) override {
        std::ostringstream s;
        s << "load(" << value.toFloat() << ")";
        record(s.str());
        return wide(value.toFloat());
    }
    Extended negate(Extended v) override { return op("negate", -value(v)); }
    Extended add(Extended l, Extended r) override { return op("add", value(l) + value(r)); }
    Extended subtract(Extended l, Extended r) override { return op("subtract", value(l) - value(r)); }
    Extended multiply(Extended l, Extended r) override { return op("multiply", value(l) * value(r)); }
    Extended divide(Extended l, Extended r) override { return op("divide", value(l) / value(r)); }
    Extended squareRoot(Extended v) override { return op("squareRoot", std::sqrt(value(v))); }
    Extended power(Extended base, Extended exponent) override {
        return op("power", std::pow(value(base), value(exponent)));
    }
    Single storeSingle(Extended v) override {
        record("storeSingle");
        return Single::fromFloat(static_cast<float>(value(v)));
    }
    [[noreturn]] void endProgram() override {
        record("endProgram");
        throw EndOfRun{};
    }

    std::vector<Site> sites;           // the site announced before each step
    std::vector<Site> stepSites;       // the site in force at each recorded step

private:
    static std::string endName(PrintEnd end) { return end == PrintEnd::NewLine ? "NewLine" : "Semicolon"; }
    static Extended wide(double d) { return {std::bit_cast<std::uint64_t>(d), 0}; }
    static double value(Extended e) { return std::bit_cast<double>(e.significand); }
    // Only the operation's name is logged. The operands show through the loads before it and
    // through the roots that come out at the end.
    Extended op(const char* name, double result) {
        record(name);
        return wide(result);
    }
    // Both lists grow here and nowhere else, which keeps stepSites[i] the site of log[i].
    // Site::Count marks a step recorded before any site was announced.
    void record(std::string line) {
        log.push_back(std::move(line));
        stepSites.push_back(sites.empty() ? Site::Count : sites.back());
    }
};

struct ModuleRun {
    RecordingStatements st;
    ModuleVariables variables;
    // Built from the two members above, which must therefore stay declared before it; they are
    // also destroyed after it.
    Solver solver{st, variables};

    void runToEnd() {
        // A plain return from runSolver looks the same to the caller as the exception, so a test
        // that needs the proper ending checks for endProgram in the log.
        try {
            solver.runSolver();
        } catch (const EndOfRun&) {
            return;
        }
    }
};

const std::vector<std::string> kEntryScreen = {
    "setColor(1,2,-)",
    "clearScreen(-1)",
    "locate(5,10,-,-,-)",
    "printText(\"Welcome to the Quadratic Equation Program\",NewLine)",
    "locate(10,20,-,-,-)",
    "inputBegin(\"Enter a value for a = \", 2 0 1 4)",
    "assignSingle",
    "inputEnd",
    "locate(11,20,-,-,-)",
    "inputBegin(\"Enter a value for b = \", 2 0 1 4)",
    "assignSingle",
    "inputEnd",
    "locate(12,20,-,-,-)",
    "inputBegin(\"Enter a value for c = \", 2 0 1 4)",
    "assignSingle",
    "inputEnd",
};

// One root, literally: (-b +/- sqrt(b^2.0 - 4.0*a*c)) / (a*2.0); the exponent of the power is
// loaded before its base.
std::vector<std::string> rootSteps(float a, float b, float c, const char* combine) {
    auto n = [](float v) {
        std::ostringstream s;
        s << "load(" << v << ")";
        return s.str();
    };
    // The negated b waits from the second step until combine uses it. For 1, -3, 2 that is 3; the
    // power gives 9, the products 8, and the square root of 1 is 1. Adding gives 4 / 2 = 2,
    // subtracting 2 / 2 = 1.
    return {n(b), "negate", n(2), n(b), "power", n(4), n(a), "multiply", n(c), "multiply", "subtract",
            "squareRoot", combine, n(a), n(2), "multiply", "divide", "storeSingle"};
}

std::vector<std::string> resultScreen(const std::vector<std::string>& numbers) {
    // The numbers are a, b, c and the two roots, in that order, spelled as a stream prints a
    // float: 2, not 2.0.
    return {
        "clearScreen(-1)",
        "locate(6,20,-,-,-)",
        "printText(\"The Equation you entered!\",NewLine)",
        "locate(7,10,-,-,-)",
        "printText(\"--------------------------------------------\",NewLine)",
        "locate(8,21,-,-,-)",
        "printFormatted(\"##x^2 + ##x + ## = 0\")",
        "printNumber(" + numbers[0] + ",Semicolon)",
        "printNumber(" + numbers[1] + ",Semicolon)",
        "printNumber(" + numbers[2] + ",NewLine)",
        "locate(11,18,-,-,-)",
        "printText(\"X = \",Semicolon)",
        "printNumber(" + numbers[3] + ",Semicolon)",
        "printText(\"or \",Semicolon)",
        "printNumber(" + numbers[4] + ",NewLine)",
        "locate(25,20,-,-,-)",
        "inputBegin(\"Would you like to go again (y/n) ? \", 2 0 1 3)",
        "assignText",
        "inputEnd",
    };
}

TEST(Solver, OnePassMakesExactlyTheseStatements) {
    ModuleRun run;
    run.st.coefficients = {1, -3, 2};
    run.st.answers = {"n"};
    run.runToEnd();

    std::vector<std::string> expected = kEntryScreen;
    // Both roots are worked out in full, one after the other, before the screen is cleared for the
    // result; the second reuses nothing from the first.
    for (const auto& part : {rootSteps(1, -3, 2, "add"), rootSteps(1, -3, 2, "subtract"),
                             resultScreen({"1", "-3", "2", "2", "1"})}) {
        expected.insert(expected.end(), part.begin(), part.end());
    }
    expected.insert(expected.end(), {"upperCase(\"n\")", "compareText(\"N\",\"N\")", "endProgram"});
    EXPECT_THAT(run.st.log, ElementsAreArray(expected));
    EXPECT_EQ(run.variables.x1, Single::fromFloat(2));
    EXPECT_EQ(run.variables.x2, Single::fromFloat(1));
}

TEST(Solver, OnlyAnAnswerOfNInEitherCaseEndsTheRun) {
    struct Case {
        std::vector<std::string> answers;
        int passes;
    };
    // An empty answer, a longer word, a leading space and a byte outside ASCII each lead to
    // another pass, so the fourth case needs five answers before N alone ends it.
    const Case cases[] = {
        {{"n"}, 1}, {{"N"}, 1}, {{"", "n"}, 2}, {{"y", "No", "nn", " n", "N"}, 5}, {{"\xA4", "n"}, 2},
    };
    for (const Case& c : cases) {
        ModuleRun run;
        // With 1, 2, 1 the value under the root is 4 - 4 = 0 and both roots are -1, so the
        // arithmetic never meets a negative square root.
        for (int i = 0; i < c.passes; ++i) run.st.coefficients.insert(run.st.coefficients.end(), {1, 2, 1});
        run.st.answers.assign(c.answers.begin(), c.answers.end());
        run.runToEnd();
        // The colours are set once at the start of a pass, so counting that line counts the
        // passes.
        const auto passes = std::count(run.st.log.begin(), run.st.log.end(), "setColor(1,2,-)");
        EXPECT_EQ(passes, c.passes) << "first answer \"" << c.answers.front() << "\"";
        EXPECT_EQ(run.st.log.back(), "endProgram");
        EXPECT_TRUE(run.st.answers.empty());
    }
}

TEST(Solver, EveryStepRunsUnderItsOwnSite) {
    ModuleRun run;
    run.st.coefficients = {1, -3, 2};
    run.st.answers = {"N"};
    run.runToEnd();
    // Each statement or arithmetic operation of the pass announced a site first, and the
    // sites of a pass are all different and in code order.
    std::vector<Site> steps;
    for (std::size_t i = 0; i < run.st.log.size(); ++i) {
        if (run.st.log[i].starts_with("load(")) continue;  // loads belong to their operation
        steps.push_back(run.st.stepSites[i]);
    }
    // The entry screen has 16 steps, each root 10 without its loads, the result screen 19 and the
    // ending 3, 58 in all. A site added without a step, or the reverse, fails here.
    ASSERT_EQ(steps.size(), static_cast<std::size_t>(Site::Count));
    // Comparing each step with its own index proves order and uniqueness at once.
    for (std::size_t i = 0; i < steps.size(); ++i) EXPECT_EQ(steps[i], static_cast<Site>(i)) << "step " << i;
}

TEST(CodeMap, ReturnPointsRiseInProgramOrder) {
    // Starts at 1 because each entry is compared with the one before it. The comparison is strict,
    // so two equal return points fail too.
    for (std::size_t i = 1; i < kReturnPoints.size(); ++i) {
        EXPECT_LT(kReturnPoints[i - 1], kReturnPoints[i]) << "site " << i;
    }
}

}  // namespace
}  // namespace rootfind::solver
