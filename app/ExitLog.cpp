/*
 * Reports on stderr how the process ends. A terminate handler prints an uncaught exception's
 * message, then aborts. A signal handler writes the signal number, then raises the signal again
 * with its default action. LogExit prints any non-zero exit status.
 */
#include "app/ExitLog.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <unistd.h>

namespace {

[[noreturn]] void OnTerminate()
{
    const char* what = "not a standard exception";
    // current_exception is null when terminate was called with no active exception.
    if (std::exception_ptr current = std::current_exception()) {
        try {
            // Rethrowing is the only way to read what(); an exception not derived from
            // std::exception keeps the default text.
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        std::fprintf(stderr, "tavrin: ended by an unhandled exception: %s\n", what);
    } else {
        std::fprintf(stderr, "tavrin: ended by std::terminate\n");
    }
    std::fflush(stderr);
    std::abort();
}

void OnSignal(int signal)
{
    // Only async-signal-safe calls here.
    char line[64] = "tavrin: ended by signal ";
    size_t n = std::strlen(line);
    char digits[8];
    int d = 0;
    // Digits come out reversed and are copied back in order: 15 gives '5','1', written as "15". At
    // most seven digits fit.
    for (int v = signal; v > 0 && d < 7; v /= 10)
        digits[d++] = static_cast<char>('0' + v % 10);
    while (d > 0)
        line[n++] = digits[--d];
    line[n++] = '\n';
    (void)!::write(STDERR_FILENO, line, n);
    // Restoring the default action and raising again ends the process with the signal's usual
    // effect.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

namespace tavrin::app {

void InstallExitLog()
{
    std::set_terminate(OnTerminate);
    for (int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT})
        std::signal(signal, OnSignal);
}

int LogExit(int status)
{
    if (status != 0)
        std::fprintf(stderr, "tavrin: exiting with status %d\n", status);
    return status;
}

} // namespace tavrin::app
