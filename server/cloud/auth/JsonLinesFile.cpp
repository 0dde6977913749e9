#include "server/cloud/auth/JsonLinesFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace cloud {

namespace {

int OpenForAppend(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
    return fd;
}

}  // namespace

JsonLinesFile::JsonLinesFile(std::string path) : path_(std::move(path)) {
    const int fd = OpenForAppend(path_);
    // A line cut short by a crash is closed off, so the next entry does not get glued onto it.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    char last = '\n';
    if (size > 0) {
        const int rd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        if (rd >= 0) {
            if (::pread(rd, &last, 1, size - 1) != 1) last = '\n';
            ::close(rd);
        }
    }
    if (last != '\n' && ::write(fd, "\n", 1) != 1) {
        ::close(fd);
        throw std::runtime_error("cannot append to " + path_);
    }
    ::close(fd);
}

void JsonLinesFile::Append(const nlohmann::json& entry) {
    // Invalid UTF-8 from a client is replaced rather than failing the request that carried it.
    const std::string line = entry.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
    std::lock_guard lock(mutex_);
    const int fd = OpenForAppend(path_);
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot append to " + path_ + ": " + std::strerror(errno));
        }
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

nlohmann::json JsonLinesFile::ReadAll() const {
    std::lock_guard lock(mutex_);
    nlohmann::json entries = nlohmann::json::array();
    std::ifstream in(path_);
    std::string line;
    while (std::getline(in, line)) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        if (entry.is_object()) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace cloud
