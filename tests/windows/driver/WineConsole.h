#pragma once
// A Windows console program run by Wine in a tmux pane: Wine's console takes the pane as its
// window, so the program's cells are the pane's and the pane's keys its key events. The Wine
// runner and its prefix come from the Windows build (ROOTFIND_WINE in the environment, set by
// ctest); the program is a path to an .exe.

#include <string>

#include "TmuxSession.h"

namespace rootfind::windows::testing {

using platform::terminal::testing::PaneCell;
using platform::terminal::testing::TmuxSession;

// The shell command that runs program under Wine, or "" when the build gave no runner.
std::string wineCommand(const std::string& program);

// A path from the environment (set by ctest from the Windows build), or "" when it is unset.
std::string pathFromEnvironment(const char* name);

}  // namespace rootfind::windows::testing
