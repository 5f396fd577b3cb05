#pragma once
// The run time on the in-memory host, as line entry and the input statement need it: the
// scripted keyboard or standard input, the Console, the software arithmetic and a text store.

#include <string>
#include <string_view>

#include "../common/PageText.h"
#include "lifetime/RunTime.h"
#include "lifetime/Termination.h"
#include "platform/HeadlessHost.h"
#include "platform/Pc.h"

namespace rootfind::input::testing {

struct InputFixture {
    explicit InputFixture(platform::StartState start = {}) : host(std::move(start)), pc(host, host.handles()), rt(pc, arith::Backend::Software) {
        rt.console.readStartState();
        rt.texts.setCapacity(4096);
    }

    // Standard input and output as start-up finds them.
    void redirect(bool input, bool output) {
        host.setRedirected(platform::Handle::StandardInput, input);
        host.setRedirected(platform::Handle::StandardOutput, output);
    }

    // The characters of a row (1-based), and the same without its trailing blanks.
    std::string rowText(unsigned row) const { return test::rowText(pc, row); }
    std::string rowTrimmed(unsigned row) const { return test::withoutTrailingBlanks(rowText(row)); }
    void at(std::uint8_t row, std::uint8_t column) { rt.console.setCursor(row, column); }
    std::pair<unsigned, unsigned> cursor() const { return {rt.console.cursorRow(), rt.console.cursorColumn()}; }

    platform::HeadlessHost host;
    platform::Pc pc;
    lifetime::RunTime rt;
};

// Keys as the firmware gives them.
inline constexpr platform::KeyCode kEnter{0x0D, 0x1C};
inline constexpr platform::KeyCode kEsc{0x1B, 0x01};
inline constexpr platform::KeyCode kBackspace{0x08, 0x0E};
inline constexpr platform::KeyCode kTab{0x09, 0x0F};
inline constexpr platform::KeyCode kCtrlC{0x03, 0x2E};
inline constexpr platform::KeyCode kCtrlBreak{0x00, 0x00};
inline constexpr platform::KeyCode kCtrlT{0x14, 0x14};
inline constexpr platform::KeyCode kHome{0, 0x47};
inline constexpr platform::KeyCode kEnd{0, 0x4F};
inline constexpr platform::KeyCode kLeft{0, 0x4B};
inline constexpr platform::KeyCode kRight{0, 0x4D};
inline constexpr platform::KeyCode kUp{0, 0x48};
inline constexpr platform::KeyCode kIns{0, 0x52};
inline constexpr platform::KeyCode kDel{0, 0x53};
inline constexpr platform::KeyCode kCtrlLeft{0, 0x73};
inline constexpr platform::KeyCode kCtrlEnd{0, 0x75};
inline constexpr platform::KeyCode kF1{0, 0x3B};
inline constexpr platform::KeyCode kPgUp{0, 0x49};
inline constexpr platform::KeyCode kAltX{0, 0x2D};

}  // namespace rootfind::input::testing
