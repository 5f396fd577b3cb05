#pragma once
// Writing the run time's own messages and the report of a run-time error. Everything goes
// through the operating system's direct console output: on the console at the display's
// cursor, in whatever colours the cells there have; redirected, into standard output.

#include <cstdint>
#include <string_view>

#include "lifetime/RunTime.h"

namespace rootfind::lifetime {

// Writes the text of a message number (1 to 255: a numbered error).
void writeMessage(RunTime& rt, std::uint16_t number);
// CR LF, then the Console cursor goes where a line end would put it, without a window scroll.
void reportLineEnd(RunTime& rt);
// The report of an error that ends the run: a line end, the message, for codes below 9800h
// the location (" in " below 9400h, then "module ", the module name, " at address ",
// segment:offset in upper-case hexadecimal), and a line end.
void writeReport(RunTime& rt, std::uint16_t code, std::string_view moduleName, CodePosition position);
// "Hit any key to return to system" and the wait for one key; nothing when standard input or
// output is redirected.
void keyPrompt(RunTime& rt);

}  // namespace rootfind::lifetime
