#pragma once
// Programs this process starts: always from an argument vector (never through a shell), each in
// a process group of its own so that it can be ended together with everything it started. A
// child dies with this process, also when this process is killed outright (parent-death signal),
// and is ended on SIGINT/SIGTERM (platform/termination.h).

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

namespace veltrane::convert {

// Starts argv[0] (looked up on PATH when it holds no '/') with standard input and output on
// /dev/null and `environment` ("NAME=value") added to ours. The child leads its own process group
// unless `own_group` is false (then it stays in ours, and ends when our group is ended). Throws
// ConversionError when it cannot start.
pid_t StartProcess(const std::vector<std::string>& argv, bool own_group = true,
                   const std::vector<std::string>& environment = {});

// Waits until the child ends or the time is up; true when it ended (and was reaped).
bool WaitForProcess(pid_t pid, std::chrono::milliseconds timeout, int* exit_code = nullptr);

// Ends the whole process group led by `leader` and reaps the leader. Never touches group 0 or 1.
void KillProcessGroup(pid_t leader);

// The printer's converters (and the Ghostscript they run) that this process started: ending them
// never touches another program's processes of the same name. `handoff` is the hand-off folder
// the print was answered in (empty: the shared one), so a conversion ends only its own.
void TrackConverterProcess(pid_t pid, const std::string& handoff = {});
// Reaps converters that have finished; returns how many are still running.
size_t ReapConverterProcesses();
// Ends every tracked converter that still runs, with its process group.
void EndConverterProcesses();
// Ends the tracked converters of prints answered in `handoff`.
void EndConverterProcessesOf(const std::string& handoff);

}  // namespace veltrane::convert
