#pragma once
// The vocabulary of the PC platform: screen cells, keys, handles, versions and the start state
// that a host reports. Rows and columns passed to the firmware count from 0.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rootfind::platform {

// One cell of the text page: character code (code page 437), then attribute
// (bits 0-3 foreground, 4-6 background, 7 blink).
struct Cell {
    std::uint8_t code = 0x20;
    std::uint8_t attribute = 0x07;

    constexpr std::uint8_t foreground() const { return attribute & 0x0FU; }
    constexpr std::uint8_t background() const { return (attribute >> 4) & 0x07U; }
    constexpr bool blink() const { return (attribute & 0x80U) != 0; }
    friend constexpr bool operator==(const Cell&, const Cell&) = default;
};
static_assert(sizeof(Cell) == 2);

// A key as the keyboard firmware gives it: character code and scan code.
struct KeyCode {
    std::uint8_t character = 0;
    std::uint8_t scan = 0;
    friend constexpr bool operator==(const KeyCode&, const KeyCode&) = default;
};

// The size of the window that shows the page, in character cells.
struct TerminalSize {
    unsigned rows = 25;
    unsigned columns = 80;
    friend constexpr bool operator==(const TerminalSize&, const TerminalSize&) = default;
};

enum class Handle : std::uint8_t { StandardInput = 0, StandardOutput = 1 };

struct DosVersion {
    std::uint8_t major = 5;
    std::uint8_t minor = 0;
};

enum class Adapter : std::uint8_t { Mda, Cga, Ega, Mcga, Vga, Hercules };
enum class DisplayClass : std::uint8_t { Monochrome, Colour200, EnhancedColour, Analogue };

// Cursor scan lines; bit 5 of the start line switches the cursor off.
struct CursorShape {
    std::uint8_t start = 6;
    std::uint8_t stop = 7;

    static constexpr std::uint8_t kOff = 0x20;
    constexpr bool hidden() const { return (start & kOff) != 0; }
    friend constexpr bool operator==(const CursorShape&, const CursorShape&) = default;
};

// The PC's text page as every host shows it: 80 columns by 25 rows.
inline constexpr unsigned kPageColumns = 80;
inline constexpr unsigned kPageRows = 25;

// The monochrome text mode; every other text mode is a colour one.
inline constexpr std::uint8_t kMonochromeTextMode = 7;
constexpr bool isMonochromeMode(std::uint8_t mode) { return mode == kMonochromeTextMode; }

// The scan lines of a character cell: 8 in colour, 14 on monochrome displays.
constexpr std::uint8_t cellScanLines(bool monochrome) { return monochrome ? 14 : 8; }

// The bottom scan line of a character cell, where a line cursor stands: 7 in the 8 lines of a
// colour cell, 12 on monochrome displays (whose 14-line cell keeps line 13 blank).
constexpr std::uint8_t bottomScanLine(bool monochrome) { return monochrome ? 12 : 7; }
// The cursor the firmware's mode set leaves: the two lines at the bottom of the cell. (The run
// time's own cursors are thinner: the bottom line alone, or a block down from line 4.)
constexpr CursorShape modeSetCursor(bool monochrome) {
    const std::uint8_t bottom = bottomScanLine(monochrome);
    return {static_cast<std::uint8_t>(bottom - 1U), bottom};
}

// What the video firmware reports when the run starts (services 0Fh, 03h, 11h/30h, 12h/1Ah).
struct VideoState {
    std::uint8_t mode = 3;          // 3: 80 x 25 colour text; 7: monochrome text
    std::uint8_t columns = 80;
    std::uint8_t rows = 25;         // 0: the firmware reports nothing (25 rows then)
    std::uint8_t page = 0;
    std::uint8_t cursorRow = 0;     // 0-based
    std::uint8_t cursorColumn = 0;  // 0-based
    CursorShape cursorShape{};
    Adapter adapter = Adapter::Vga;
    DisplayClass displayClass = DisplayClass::Analogue;
};

// Machine information: model byte at FFFF:000Eh, keyboard flags at 0040:0096h (bit 4 =
// enhanced keyboard), equipment word bit 1 (coprocessor present).
struct MachineInfo {
    std::uint8_t modelByte = 0xFC;
    std::uint8_t keyboardFlags = 0x10;
    bool coprocessor = true;
};

// A device error as the operating system reports it to the critical-error hook.
enum class DeviceError : std::uint8_t {
    WriteProtected = 0x00,
    UnknownUnit = 0x01,
    DriveNotReady = 0x02,
    UnknownMedia = 0x07,
    OutOfPaper = 0x09,
    WriteFault = 0x0A,
    ReadFault = 0x0B,
    GeneralFailure = 0x0C,
    SharingViolation = 0x20,  // extended error 32
    LockViolation = 0x21,     // extended error 33
};

struct DeviceFault {
    DeviceError error = DeviceError::GeneralFailure;
    bool onDisk = false;  // the device is a disk (drive-not-ready and media errors differ)
};

// One byte of redirected standard input, its end, or a device error.
struct ReadResult {
    enum class Status : std::uint8_t { Byte, End, Fault };
    Status status = Status::End;
    std::uint8_t byte = 0;
    DeviceFault fault{};
};

// Everything a host tells the machine about itself once, when the run starts.
struct StartState {
    VideoState video{};
    DosVersion version{};
    MachineInfo machine{};
    std::vector<std::string> environment;   // "NAME=value" entries
    std::uint32_t memoryBytes = 0x10000;    // memory granted for the program's data block
    bool breakChecking = false;             // the operating system's extended break checking
    // Conditions a real machine can meet at start but this host cannot: they let tests drive
    // the start-up failures.
    bool arithmeticSetUpFails = false;      // the arithmetic unit cannot be set up
    bool machineSetUpFails = false;         // the console or the machine information fails
};

}  // namespace rootfind::platform
