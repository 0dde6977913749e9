#include "server/common/PortFile.h"

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace server {

void WritePortFile(const std::filesystem::path& dataDir, int port) {
    const auto tmp = dataDir / "port.tmp";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << port << "\n";
        out.flush();
        if (!out) throw std::runtime_error("cannot write " + tmp.string());
    }
    std::filesystem::rename(tmp, dataDir / "port");
}

std::optional<int> ReadPortFile(const std::filesystem::path& dataDir) {
    std::ifstream in(dataDir / "port");
    int port = 0;
    if (!(in >> port) || port <= 0 || port > 65535) return std::nullopt;
    return port;
}

void RemovePortFile(const std::filesystem::path& dataDir) {
    std::error_code ec;
    std::filesystem::remove(dataDir / "port", ec);
}

}  // namespace server
