#pragma once
#include <string>

namespace engine {

// Writes through a temporary file and a rename, so a crash leaves the old or the new content.
bool WriteFileAtomic(const std::string& path, const std::string& content, unsigned mode = 0644);
bool ReadFile(const std::string& path, std::string& out);

}  // namespace engine
