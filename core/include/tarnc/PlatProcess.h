// Processes: starting programs with an argument vector, and opening files
// and URLs with the desktop's handler. No shell is ever involved and nothing
// is started elevated.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tarnc/Export.h"
#include "tarnc/PlatStatus.h"

namespace vplat {

// Starts the program with the arguments (the program itself becomes
// argv[0]); a program without '/' is searched in PATH. With wait, waits for
// its end and stores the exit code (128 + the signal when a signal ended
// it). Without wait the child is reaped in the background.
TARNC_API Status RunProgram(const std::string& program, const std::vector<std::string>& args, bool wait,
                            int32_t* exitCode = nullptr);

// Splits a Windows-style command line into arguments: blanks separate,
// double quotes group, 2n backslashes before a quote give n and the quote
// toggles grouping, 2n+1 give n and a literal quote, "" inside a group gives
// a quote; other backslashes are literal.
TARNC_API std::vector<std::string> SplitCommandLine(std::string_view line);

// The arguments this process was started with, the program first.
TARNC_API std::vector<std::string> ProcessArguments();
// The full path of the running program file.
TARNC_API std::string ProgramFile();

// What OpenWithDesktop hands to the opener for a target: an http, https or
// mailto URL unchanged, or the absolute path of a local file or folder (a
// file: URL is turned into its path). Other schemes, missing files,
// executable files and desktop launchers are refused with a clear text.
TARNC_API Status CheckDesktopTarget(const std::string& target, std::string* argument);

// Opens a file, folder or URL with xdg-open after CheckDesktopTarget.
TARNC_API Status OpenWithDesktop(const std::string& target);

}  // namespace vplat
