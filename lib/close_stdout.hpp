#pragma once

namespace minimiser {

// Flushes and closes standard output and returns the exit status that
// reflects whether everything printed was delivered: 0 if so; otherwise 1,
// after one diagnostic line on standard error, "PROGRAM: write error: ...".
// Call it once, last.
int close_stdout(const char* program = "find_minimum");

} // namespace minimiser
