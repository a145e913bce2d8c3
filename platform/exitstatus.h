#pragma once

namespace nivra {

// The program's exit statuses, one table for every command (--help and the man page say it).
namespace ExitStatus {
inline constexpr int Done = 0;       // the tutor ended, or the file was written
inline constexpr int NoDatabase = 1; // the problem database could not be opened or read
inline constexpr int BadCommand = 2; // a command line that could not be understood
inline constexpr int NotWritten = 2; // a document or file that could not be written
inline constexpr int NoDisplay = 3;  // the tutor found no graphical desktop to open on
} // namespace ExitStatus

} // namespace nivra
