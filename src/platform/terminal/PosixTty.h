#pragma once
// PosixTty: a Tty over terminal file descriptors, woken by the signal relay.

#include "platform/terminal/Tty.h"

namespace rootfind::platform::terminal {

class PosixTty : public Tty {
public:
    // input and output may be the same descriptor; owned (-1: none) is closed at the end.
    PosixTty(int input, int output, int owned = -1);
    ~PosixTty() override;
    PosixTty(const PosixTty&) = delete;
    PosixTty& operator=(const PosixTty&) = delete;

    bool getMode(termios& mode) override;
    bool setMode(const termios& mode) override;
    bool switchMode(const termios& mode, std::string& waiting) override;
    std::optional<std::size_t> read(std::span<std::uint8_t> buffer) override;
    bool write(std::string_view bytes) override;
    bool writeWithin(std::string_view bytes, std::chrono::milliseconds limit) override;
    Wait wait(std::optional<std::chrono::milliseconds> timeout) override;
    Wait waitForSignal(std::optional<std::chrono::milliseconds> timeout) override;
    Wait waitBeside(int descriptor, short events, bool keys, std::optional<std::chrono::milliseconds> timeout) override;
    std::optional<TerminalSize> size() override;
    SignalEvents takeSignalEvents() override;
    int descriptor() const override { return output_; }

private:
    int input_;
    int output_;
    int owned_;
};

}  // namespace rootfind::platform::terminal
