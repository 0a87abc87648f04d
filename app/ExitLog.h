// Every way the program can end without a word of its own says so on stderr:
// an exception nobody caught (on any thread), a fatal signal from outside,
// and the exit status of the message loop.
#pragma once

namespace tavrin::app {

// Installs the terminate handler and the signal handlers; once, at start.
void InstallExitLog();
// Logs a non-zero status the program ends with.
int LogExit(int status);

} // namespace tavrin::app
