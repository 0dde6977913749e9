#pragma once
// The port file a server writes into its data folder once it listens, so a parent that asked for
// port 0 learns the port chosen.
#include <filesystem>
#include <optional>

namespace server {

// Written beside and renamed into place, so a reader never sees half a number. Throws on failure.
void WritePortFile(const std::filesystem::path& dataDir, int port);
// The port in dataDir/port, or nothing while the file is missing or not a port yet.
std::optional<int> ReadPortFile(const std::filesystem::path& dataDir);
void RemovePortFile(const std::filesystem::path& dataDir);

}  // namespace server
