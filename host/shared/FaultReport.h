#pragma once
// How a run ends on a signal.
//
// A fault the engine did not catch (a bad memory access, a failed
// arithmetic trap) is the last line of defence: it ends the run with a
// message naming the script line and exit status 2, never with a crash
// dump. Builds with the address sanitizer leave faults to its far better
// report.
//
// A headless run stopped from outside: SIGINT, SIGTERM, SIGHUP and SIGQUIT
// end it at once, whatever it is doing (starting, playing a long `frames` line,
// waiting for a line on standard input, drawing), after its temporary folder
// is removed; the process then dies of that signal, as whoever sent it
// expects. Left alone, SDL would turn them into a quit event once the
// drawing device is open, and nothing headless reads events. The signals
// are blocked in every thread and taken by one thread that only waits for
// them, so what is done on a signal is ordinary code, not a signal handler,
// and the game's own threads never see them. That thread is stopped at exit
// (after which a signal ends the process at once); a signal that came while
// it stopped still ends the process by that signal. A closed output
// (SIGPIPE, `| head`) ends a script run after the line that failed, and the
// process then dies of SIGPIPE the same way.
#include <sys/types.h>

#include <mutex>
#include <string>

// Installs the handlers; call once at start.
void installFaultHandlers();
// The script line being carried out (0 outside the script).
void setFaultLine(int line);

namespace stop_signals {

// Call while the process has one thread: every thread started later
// inherits the blocked signals. A signal ignored at the start (nohup) stays
// ignored. With `waitNow` false the signals stay pending until startWaiting:
// a process that forks does so before it has a second thread, since a
// thread caught mid-allocation by the fork leaves the child's allocator
// locked for ever.
void takeOver(bool waitNow = true);
// Starts this process's thread that waits for the signals (once a process).
void startWaiting();
// Stops that thread, leaving the signals pending (before an exec, which
// takes them to the new game). At exit it is stopped on its own, and a
// signal that came meanwhile still ends the process by that signal.
void stopWaiting();
// In the child of a fork, which inherits the blocked signals but not the
// thread that waits for them.
void takeOverInChild();
// From now on a signal is passed on to `child` instead of ending this
// process (the monkey's watching parent); 0 goes back to ending it.
void passOnTo(pid_t child);
// The last signal passed on, 0 for none.
int passedOn();

// The folder removed before the process ends; empty for none.
void removeOnStop(const std::string& folder);
// Held while a folder is made or taken over and named with removeOnStop:
// a signal meanwhile waits for the name.
std::unique_lock<std::recursive_mutex> holdOff();

}  // namespace stop_signals
