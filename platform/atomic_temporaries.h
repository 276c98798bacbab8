#pragma once
// The temporary files of atomic writes that exist right now, kept where a signal handler can reach
// them: on SIGINT or SIGTERM they are removed, so a program that is stopped leaves no partial copy
// of its output beside it. AtomicFile (and the PDF engine's scratch files, through its hooks) make
// their temporaries here.
//
//   InstallAtomicTemporaryCleanup();   // a program with no other SIGINT/SIGTERM handling
//   RemoveAtomicTemporaries();         // from a handler of its own (async-signal-safe)

namespace veltrane::platform {

// Creates the file named by `pattern` (its last six characters "XXXXXX" are filled in place) as
// mkostemp does, close-on-exec, and records it. Returns the descriptor, or -1 with errno set;
// EINTR once RemoveAtomicTemporaries has run (the program is stopping).
int CreateAtomicTemporary(char* pattern);
// The temporary was renamed into place or removed: it is no longer the handler's to remove.
void ForgetAtomicTemporary(const char* path);
// Removes every recorded temporary and refuses new ones from then on. Async-signal-safe.
void RemoveAtomicTemporaries();
// On SIGINT or SIGTERM: RemoveAtomicTemporaries, then end by that signal. A signal ignored at start
// stays ignored. For programs that handle neither signal otherwise.
void InstallAtomicTemporaryCleanup();

}  // namespace veltrane::platform
