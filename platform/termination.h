#pragma once
// What this process must not leave behind when it is told to stop (SIGINT, SIGTERM): the process
// groups it started and its temporary files and folders. Whoever starts a child or makes a
// temporary path registers it here and forgets it once it has ended it or removed the path
// itself. On the signal, a watcher thread (woken through a self-pipe, never inside the handler)
// kills every registered group, removes every registered path, and ends the process by the same
// signal, so a caller such as `timeout` sees why it stopped. The temporaries of atomic writes
// (atomic_temporaries.h) go in the handler itself.
//
//   InstallTerminationHandler();            // once, at program start
//   StartChildGroup(start);  ...  ForgetChildGroup(pid);
//   RegisterTemporaryPath(folder);  ...  ForgetTemporaryPath(folder);

#include <sys/types.h>

#include <filesystem>
#include <functional>

namespace veltrane::platform {

// Handles SIGINT and SIGTERM as above (a signal ignored at start stays ignored). Idempotent. A run
// that blocks the signals in its threads and waits for them itself (a batch run that cancels)
// takes them instead; its children still die with the process.
void InstallTerminationHandler();
// True once a stop signal has been received: work in progress may fail quietly from then on.
bool TerminationRequested();

// What a stop signal does, for a program that takes the signals itself and, forced to stop, ends
// on its own terms once it has written its records: EndChildGroups kills every registered group
// at once (and from then on each one registered later); RemoveTemporaries removes the temporaries
// of atomic writes (no write can complete from then on) and every registered path.
void EndChildGroups();
void RemoveTemporaries();

// Runs `start` (which starts a child leading its own group and returns its pid, or -1 with errno
// set) and registers the child in one step; the group it leads is killed on a stop signal, and
// EndChildGroups waits for a start in progress and then ends that group too. Once the groups have
// been ended, starts nothing and returns -1 with errno ECANCELED.
pid_t StartChildGroup(const std::function<pid_t()>& start);
void ForgetChildGroup(pid_t leader);
// The file or folder (with everything in it) is removed on a stop signal.
void RegisterTemporaryPath(const std::filesystem::path& path);
void ForgetTemporaryPath(const std::filesystem::path& path);
// Removes a registered path and forgets it, never at the same time as a stop removes it: two
// removals of one folder side by side each give up on what the other took away.
void RemoveTemporaryPath(const std::filesystem::path& path);

}  // namespace veltrane::platform
