/*
 * Joins the Wine runner's path, read from the environment on each call, to a program path.
 */
#include "WineConsole.h"

#include <cstdlib>

namespace rootfind::windows::testing {

std::string pathFromEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset name, which std::string cannot be built from.
    return value != nullptr ? value : "";
}

std::string wineCommand(const std::string& program) {
    const std::string runner = pathFromEnvironment("ROOTFIND_WINE");
    if (runner.empty()) return "";
    return runner + " " + program;
}

}  // namespace rootfind::windows::testing
