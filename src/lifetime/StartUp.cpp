#include "lifetime/StartUp.h"

#include <algorithm>
#include <optional>

#include "lifetime/ErrorReport.h"
#include "lifetime/Messages.h"
#include "lifetime/Termination.h"

namespace rootfind::lifetime {

namespace {

constexpr int kLibraryFaultExitCode = 255;
// Text store size meaning that the data area ends below the stack's top.
constexpr std::size_t kNoDataArea = static_cast<std::size_t>(-1);

// A start-up library fault (R6000 group): its heading and text, then the end at once.
int libraryFault(platform::Pc& pc, std::uint16_t code) {
    for (std::uint16_t number : {message::kStartUpHeading, code}) {
        for (char ch : messageText(number)) pc.directConsoleOutput(static_cast<std::uint8_t>(ch));
    }
    pc.record();
    return kLibraryFaultExitCode;
}

// The software arithmetic is chosen by an environment entry that begins "NO87="; its value,
// leading blanks skipped, is shown when not empty.
struct ArithmeticChoice {
    arith::Backend backend = arith::Backend::Software;
    std::optional<std::string_view> banner;
};

ArithmeticChoice chooseArithmetic(const platform::Pc& pc) {
    for (const std::string& entry : pc.environment()) {
        if (entry.starts_with("NO87=")) {
            std::string_view value = std::string_view{entry}.substr(5);
            value.remove_prefix(std::min(value.find_first_not_of(' '), value.size()));
            return {arith::Backend::Software, value.empty() ? std::nullopt : std::optional{value}};
        }
    }
    const bool coprocessor = pc.machineInfo().coprocessor && arith::Unit::coprocessorAvailable();
    return {coprocessor ? arith::Backend::Coprocessor : arith::Backend::Software, std::nullopt};
}

// The run time's top level for one run: it owns the run-time state, runs the module, catches
// every RunError and ProgramExit and ends in the shutdown sequence.
class TopLevel {
public:
    TopLevel(platform::Pc& pc, ProgramModule& module, arith::Backend backend) : rt_(pc, backend), module_(module) {}

    int execute(std::size_t textStoreBytes);

private:
    void setUpRunTime(std::size_t textStoreBytes);
    int shutDown(int exitCode);

    RunTime rt_;
    ProgramModule& module_;
    bool breakStateSaved_ = false;
    bool savedBreakChecking_ = false;
};

int TopLevel::execute(std::size_t textStoreBytes) {
    rt_.errors.position = module_.entryPoint();
    try {
        setUpRunTime(textStoreBytes);
        module_.run(rt_);
    } catch (const RunError& e) {
        // The failing statement's temporary texts were released on the way here.
        rt_.errors.currentCode = e.code;
        rt_.unit.reset();
        writeReport(rt_, e.code, module_.name(), rt_.errors.position);
        return shutDown(0);
    } catch (const ProgramExit& exit) {
        return shutDown(exit.exitCode);
    }
    return shutDown(0);
}

void TopLevel::setUpRunTime(std::size_t textStoreBytes) {
    platform::Pc& pc = rt_.pc;
    const platform::DosVersion version = pc.version();
    if (version.major == 2 && version.minor < 10) raiseError(error::kRequiresDos210);

    if (pc.machineSetUpFails()) raiseError(error::kInitializationError);
    rt_.console.readStartState();

    if (textStoreBytes == kNoDataArea) raiseError(error::kStartUpOutOfMemory);

    savedBreakChecking_ = pc.breakChecking();
    breakStateSaved_ = true;
    pc.setBreakChecking(false);

    if (textStoreBytes == 0) raiseError(error::kOutOfMemory);
    rt_.texts.setCapacity(textStoreBytes);
    rt_.unit.reset();

    if (kStackBytes - kRunTimeStackUse < module_.frameBytes() + 10) raiseError(error::kOutOfStackSpace);
}

int TopLevel::shutDown(int exitCode) {
    const std::uint16_t code = rt_.errors.currentCode;
    if (!error::isStartUpError(code)) {
        if (code != 0) keyPrompt(rt_);
        if (rt_.console.screenUsed()) rt_.console.restoreScreen();
        if (breakStateSaved_) rt_.pc.setBreakChecking(savedBreakChecking_);
    }
    rt_.pc.record();
    return exitCode;
}

}  // namespace

int startUp(platform::Pc& pc, ProgramModule& module) {
    // An operating system older than version 2 ends the program at once, without a word.
    if (pc.version().major < 2) return 0;

    // The data area: the initialised data, the stack after it, the text store in the rest.
    const std::size_t dataArea = std::min<std::size_t>(pc.memoryGranted(), kDataAreaLimit);
    const std::size_t stackTop = module.dataBytes() + kStackBytes;
    if (stackTop > kDataAreaLimit) return libraryFault(pc, error::kStackOverflowFault);

    module.clearVariables();
    if (pc.arithmeticSetUpFails()) return libraryFault(pc, error::kFloatingPointNotLoaded);
    const ArithmeticChoice arithmetic = chooseArithmetic(pc);
    if (arithmetic.banner) {
        std::string text{*arithmetic.banner};
        text += "\r\n";
        (void)pc.writeStandardOutput({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
    }

    TopLevel topLevel(pc, module, arithmetic.backend);
    return topLevel.execute(dataArea < stackTop ? kNoDataArea : dataArea - stackTop);
}

}  // namespace rootfind::lifetime
