#pragma once
// The last line of defence: a fault the engine did not catch (a bad memory
// access, a failed arithmetic trap) ends the run with a message naming the
// script line and exit status 2, never with a crash dump. Builds with the
// address sanitizer leave faults to its far better report.

// Installs the handlers; call once at start.
void installFaultHandlers();
// The script line being carried out (0 outside the script).
void setFaultLine(int line);
