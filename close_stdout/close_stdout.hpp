#pragma once

namespace minimiser {

// Flushes and closes standard output and returns the exit status that
// reflects whether everything printed was delivered: 0 if so; otherwise 1,
// after one diagnostic line on standard error, "PROGRAM: write error: ...".
// Call it once, last.
int close_stdout(const char* program = "find_minimum");

// Says "PROGRAM: write error: REASON" on standard error, REASON the words for
// `error` (an errno value; 0 for the system's own last error, or "unknown
// error"), and returns 1: for a write whose failure is seen before exit.
int write_error(const char* program, int error);

// Writes "PROGRAM: WHAT" as one line on standard error and returns 1, the
// exit status of a run that failed.
int diagnose(const char* program, const char* what);

} // namespace minimiser
