/*
 * Runs the quadratic program as a loop of three stages: read a, b and c, evaluate both roots, then
 * show them and ask whether to go on. The stages pass their data only through the shared
 * ModuleVariables, so their order matters. A site is recorded through step or at before the
 * operations it covers, which ties an error to its place in the code map.
 */
#include "solver/Solver.h"

#include <array>
#include <compare>
#include <cstdlib>
#include <cstdint>

namespace rootfind::solver {

namespace {

// Stored constants, loaded from memory like variables.
constexpr Single kTwo{0x40000000};   // 2.0
// As IEEE single bits, the exponent field is 129; less the bias of 127 that gives 2^2. kTwo has
// 128, hence 2^1.
constexpr Single kFour{0x40800000};  // 4.0

// This is the answer that ends the loop, in upper case because the reply is upper-cased before the
// comparison.
constexpr std::string_view kGoAgainAnswer = "N";
constexpr std::string_view kWelcome = "Welcome to the Quadratic Equation Program";
constexpr std::string_view kPromptA = "Enter a value for a = ";
constexpr std::string_view kPromptB = "Enter a value for b = ";
constexpr std::string_view kPromptC = "Enter a value for c = ";
constexpr std::string_view kResultTitle = "The Equation you entered!";
constexpr std::string_view kRule = "--------------------------------------------";
constexpr std::string_view kEquationTemplate = "##x^2 + ##x + ## = 0";
constexpr std::string_view kRootsLabel = "X = ";
constexpr std::string_view kBetweenRoots = "or ";
constexpr std::string_view kGoAgainQuestion = "Would you like to go again (y/n) ? ";

// Item lists: count (items + 1), flags (no question mark), one item type.
constexpr std::array<std::uint8_t, 4> kCoefficientItems = {0x02, 0x00, input::inputFlag::kNoQuestionMark,
                                                           static_cast<std::uint8_t>(input::ItemType::Single)};
constexpr std::array<std::uint8_t, 4> kAnswerItems = {0x02, 0x00, input::inputFlag::kNoQuestionMark,
                                                     static_cast<std::uint8_t>(input::ItemType::Text)};

// The three empty cursor fields make locate keep the cursor's visibility and shape.
constexpr LocateArguments at(std::int16_t row, std::int16_t column) { return {row, column, {}, {}, {}}; }

// The sites of one root's evaluation, so that x1 and x2 share the formula.
struct RootSites {
    // Without separate sites the two roots could not be told apart in a report: a failing square
    // root shows 0x0101 for x1 and 0x0131 for x2.
    Site negate, power, multiplyFour, multiplyC, subtract, squareRoot, combine, multiplyTwo, divide, store;
};
// Initialised by position, so the order must match the fields of RootSites. The combine slot is an
// addition here and a subtraction in kX2Sites.
constexpr RootSites kX1Sites{Site::NegateB1,   Site::PowerB1,  Site::MultiplyFourA1, Site::MultiplyC1,
                             Site::Subtract1,  Site::SquareRoot1, Site::AddRoot1,   Site::MultiplyTwo1,
                             Site::Divide1,    Site::StoreX1};
constexpr RootSites kX2Sites{Site::NegateB2,   Site::PowerB2,  Site::MultiplyFourA2, Site::MultiplyC2,
                             Site::Subtract2,  Site::SquareRoot2, Site::SubtractRoot2, Site::MultiplyTwo2,
                             Site::Divide2,    Site::StoreX2};

}  // namespace

void Solver::runSolver() {
    for (;;) {
        showEntryScreen();
        computeRoots();
        showResultScreen();
        lifetime::Text upper = step(Site::UpperCaseAnswer).upperCase(variables_.answer);
        // Equal means the same length and the same byte: "n" and "N" end, anything else runs
        // another pass, the empty answer included.
        if (std::is_eq(step(Site::CompareAnswer).compareText(std::move(upper), kGoAgainAnswer))) break;
    }
    step(Site::EndProgram).endProgram();
    std::abort();  // endProgram leaves the run; a binding that returned would be a fault
}

void Solver::showEntryScreen() {
    // Foreground 1 on background 2, normally attribute 0x21; the omitted border keeps its present
    // value.
    step(Site::SetColor).setColor({1, 2, {}});
    step(Site::ClearEntryScreen).clearScreen(screen::kClearNoArgument);
    step(Site::LocateWelcome).locate(at(5, 10));
    step(Site::PrintWelcome).printText(kWelcome, PrintEnd::NewLine);
    inputCoefficient(variables_.a, kPromptA, 10, Site::LocateA);
    inputCoefficient(variables_.b, kPromptB, 11, Site::LocateB);
    inputCoefficient(variables_.c, kPromptC, 12, Site::LocateC);
}

// One input statement for a coefficient; its four sites follow the locate's in the code map.
void Solver::inputCoefficient(Single& target, std::string_view prompt, std::int16_t row, Site locate) {
    // Relies on the order of the Site enumerators: LocateB + 2 must be AssignB. Putting a new site
    // inside one of these groups of four would shift the reports.
    const auto site = [locate](int index) { return static_cast<Site>(static_cast<int>(locate) + index); };
    step(site(0)).locate(at(row, 20));
    step(site(1)).inputBegin(prompt, input::ItemList{kCoefficientItems});
    step(site(2)).assignSingle(target);
    step(site(3)).inputEnd();
}

void Solver::computeRoots() {
    // Each root is evaluated in full, discriminant included, so both run the same steps. If the
    // first raises an error, x2 is not computed.
    variables_.x1 = root(true);
    variables_.x2 = root(false);
}

// x = (-b +/- sqrt(b^2.0 - 4.0*a*c)) / (a*2.0), in the wide format, in exactly this order;
// nothing is rounded to a Single before the store.
Single Solver::root(bool plusRoot) {
    // With a = 1, b = 3, c = 2: t = -3, p = 9, q = 8, d = 1 and m = 2. The plus root is -2 / 2 =
    // -1, the other -4 / 2 = -2.
    const RootSites& s = plusRoot ? kX1Sites : kX2Sites;

    // Uses at instead of step because the load and the operation share one site.
    statements_.at(s.negate);
    const Extended t = statements_.negate(statements_.load(variables_.b));

    statements_.at(s.power);  // the exponent is loaded first, the base last
    const Extended exponent = statements_.load(kTwo);
    const Extended base = statements_.load(variables_.b);
    const Extended p = statements_.power(base, exponent);

    statements_.at(s.multiplyFour);
    // Loaded in a statement of its own because C++ leaves the order of argument evaluation open;
    // this way 4.0 is always loaded before a.
    const Extended four = statements_.load(kFour);
    const Extended fourA = statements_.multiply(four, statements_.load(variables_.a));
    statements_.at(s.multiplyC);
    const Extended q = statements_.multiply(fourA, statements_.load(variables_.c));

    const Extended d = step(s.subtract).subtract(p, q);
    // A negative discriminant is not filtered out here; it goes to the unit as it is, under the
    // square root's site.
    const Extended squareRoot = step(s.squareRoot).squareRoot(d);
    const Extended n = plusRoot ? step(s.combine).add(t, squareRoot) : step(s.combine).subtract(t, squareRoot);

    statements_.at(s.multiplyTwo);
    const Extended a = statements_.load(variables_.a);
    const Extended m = statements_.multiply(a, statements_.load(kTwo));

    // With a = 0 the divisor m is zero, and what the unit makes of that belongs to the divide
    // site.
    const Extended quotient = step(s.divide).divide(n, m);
    return step(s.store).storeSingle(quotient);
}

void Solver::showResultScreen() {
    step(Site::ClearResultScreen).clearScreen(screen::kClearNoArgument);
    step(Site::LocateTitle).locate(at(6, 20));
    step(Site::PrintTitle).printText(kResultTitle, PrintEnd::NewLine);
    step(Site::LocateRule).locate(at(7, 10));
    step(Site::PrintRule).printText(kRule, PrintEnd::NewLine);

    step(Site::LocateEquation).locate(at(8, 21));
    // The template must come before the three numbers, which follow in the order a, b, c. NewLine
    // on the last one closes the statement.
    step(Site::PrintFormatted).printFormatted(kEquationTemplate);
    step(Site::PrintA).printNumber(variables_.a, PrintEnd::Semicolon);
    step(Site::PrintB).printNumber(variables_.b, PrintEnd::Semicolon);
    step(Site::PrintC).printNumber(variables_.c, PrintEnd::NewLine);

    step(Site::LocateRoots).locate(at(11, 18));
    step(Site::PrintRootsLabel).printText(kRootsLabel, PrintEnd::Semicolon);
    step(Site::PrintX1).printNumber(variables_.x1, PrintEnd::Semicolon);
    step(Site::PrintOr).printText(kBetweenRoots, PrintEnd::Semicolon);
    step(Site::PrintX2).printNumber(variables_.x2, PrintEnd::NewLine);

    // Row 25 lies outside a window that ends at row 24, so locate then takes it only if it is the
    // last row and the key line is hidden.
    step(Site::LocateQuestion).locate(at(25, 20));
    step(Site::InputAnswer).inputBegin(kGoAgainQuestion, input::ItemList{kAnswerItems});
    // runSolver reads this variable right after the stage to decide on another pass.
    step(Site::AssignAnswer).assignText(variables_.answer);
    step(Site::InputEndAnswer).inputEnd();
}

}  // namespace rootfind::solver
