#pragma once
// What GameProcess and ServerProcess share about a program a test runs: a temp folder of its own,
// the start (the test's CITYBUS_ variables left out, output to a log, killed with the thread that
// started it), the blocking reap, and the judgement whether the test failed.
#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace citybus::test::child {

// A new folder $TMPDIR/<prefix>-XXXXXX (/tmp without TMPDIR); throws std::runtime_error.
std::filesystem::path MakeTempFolder(const std::string& prefix);

// Starts args[0] with args as its command line and the test's environment, its CITYBUS_ variables
// left out and `environment` (NAME=value) added. stdout and stderr are appended to `log`.
// stackBytes > 0 sets its stack limit. Throws std::runtime_error when it cannot fork.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::filesystem::path& log, std::size_t stackBytes = 0);

// Waits for pid to end (through interrupted waits) and gives its wait status.
int Reap(pid_t pid);

std::string ReadText(const std::filesystem::path& file);
// The last `most` characters of text, marked as cut when it was longer.
std::string Tail(const std::string& text, std::size_t most);
// Whether the test (or, outside one, the suite or the whole run) has failed so far.
bool CurrentTestFailed();

}  // namespace citybus::test::child
