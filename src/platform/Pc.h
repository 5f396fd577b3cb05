#pragma once
// Pc: the firmware and operating-system services that the run time calls, each named after
// the service it stands for, implemented once on an in-memory display over a Host: the device
// and the standard handles, which the Pc owns and ends.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/Display.h"
#include "platform/Device.h"
#include "platform/Host.h"
#include "platform/StandardHandles.h"
#include "platform/Types.h"

namespace rootfind::platform {

class Pc {
public:
    // The run's host, as makeHost builds it. Should the process exit while the Pc runs, its
    // host is ended at exit as at the Pc's end.
    explicit Pc(Host host);
    // A device and handles the caller keeps, to look at them (tests, benchmarks, tools).
    Pc(Device& device, StandardHandles& handles);
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    // The end of the run: the device presents the page recorded last and is put back as found,
    // then the standard handles write out what they hold; idempotent.
    void finish();
    // Ends every Pc still running, the latest first: what the process does at exit.
    static void finishRunning();

    // --- Firmware video ---------------------------------------------------------------
    // 00h: sets a text mode of columns x rows; clears the page and resets the cursor.
    void setMode(std::uint8_t mode, std::uint8_t columns, std::uint8_t rows);
    // The page in memory; callers write cells directly and keep the cursor record current.
    Display& display() { return display_; }
    const Display& display() const { return display_; }
    // 01h and 02h.
    void setCursorShape(CursorShape shape) { display_.cursorShape = shape; }
    void setCursorPosition(std::uint8_t row, std::uint8_t column);
    // 06h: scrolls the region up by lines rows (0 blanks it), new rows blank in attribute.
    void scrollUp(std::uint8_t lines, std::uint8_t attribute, Region region);
    // 0Bh and 10h/02h.
    void setBorder(std::uint8_t colour) { display_.border = colour; }
    void loadPalette();

    // --- Firmware keyboard and machine information --------------------------------------
    bool keyWaiting();
    KeyCode readKey();
    const MachineInfo& machineInfo() const { return device_.startState().machine; }
    // Whether the console and the machine information, or the arithmetic unit, could be set up
    // when the run started.
    bool machineSetUpFails() const { return device_.startState().machineSetUpFails; }
    bool arithmeticSetUpFails() const { return device_.startState().arithmeticSetUpFails; }

    // --- DOS ----------------------------------------------------------------------------
    // 06h: direct console output. On the console, at the display's cursor with teletype
    // rules; redirected, into standard output. 07h sounds the bell.
    void directConsoleOutput(std::uint8_t code);
    // 40h on handle 1. Writes to the console go through the teletype too.
    std::optional<DeviceFault> writeStandardOutput(std::span<const std::uint8_t> bytes);
    // 3Fh on handle 0, one byte.
    ReadResult readStandardInput();
    // 44h/00h: is the handle the console device. The one record of it: a handle that is not
    // the console is redirected, for the whole run.
    bool isConsole(Handle handle) const { return handles_.isConsole(handle); }
    bool redirected(Handle handle) const { return !isConsole(handle); }
    // 33h.
    bool breakChecking() const { return device_.breakChecking(); }
    void setBreakChecking(bool on) { device_.setBreakChecking(on); }
    // 0Ch alone, and 0Ch with 07h: flush, then wait for a key; its character code, 00h for
    // an extended key.
    void flushKeyboard() { device_.flushKeys(); }
    std::uint8_t flushAndReadCharacter();
    // 30h, the environment block, the size of the memory block granted.
    DosVersion version() const { return device_.startState().version; }
    std::span<const std::string> environment() const { return device_.startState().environment; }
    std::uint32_t memoryGranted() const { return device_.startState().memoryBytes; }

    void pause(std::chrono::milliseconds duration);
    // Records the page as it is now for the device; the run time calls it before the program
    // ends, and the device presents it then.
    void record() { device_.record(display_); }

private:
    void teletype(std::uint8_t code);
    void teletypeLineFeed();

    Host owned_;  // empty when the caller keeps the device and handles
    Device& device_;
    StandardHandles& handles_;
    bool finished_ = false;
    Pc* before_ = nullptr;  // the Pc that ran before this one, ended at exit after it
    Display display_;
};

}  // namespace rootfind::platform
