/*
 * Appends JSON objects to a file one line at a time and reads them back by page. The constructor
 * makes sure the file exists and ends in a newline, which Append relies on to start a fresh line.
 * Append reopens the path on each call, so it keeps working after the file has been moved aside.
 * One mutex covers appending and reading within an object.
 */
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

JsonLinesFile::JsonLinesFile(std::string path, std::size_t maxBytes) : path_(std::move(path)), maxBytes_(maxBytes) {
    const int fd = OpenForAppend(path_);
    // A line cut short by a crash is closed off, so the next entry does not get glued onto it.
    const off_t size = ::lseek(fd, 0, SEEK_END);
    // Starting from a newline means an empty file gets nothing written to it.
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
    int fd = OpenForAppend(path_);
    if (maxBytes_ > 0) {
        const off_t size = ::lseek(fd, 0, SEEK_END);
        // With a limit of 100 bytes, a file of 80 takes a line of 20, while one of 90 is moved
        // aside first. An empty file is never moved.
        if (size > 0 && static_cast<std::size_t>(size) + line.size() > maxBytes_) {
            ::close(fd);
            if (::rename(path_.c_str(), (path_ + ".1").c_str()) != 0)
                throw std::runtime_error("cannot move " + path_ + " aside: " + std::strerror(errno));
            fd = OpenForAppend(path_);
        }
        if (line.size() > maxBytes_) {
            ::close(fd);
            throw std::runtime_error("an entry larger than " + path_ + " may grow");
        }
    }
    size_t done = 0;
    // write may take only part of the line, so the loop goes on from the bytes already accepted.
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

nlohmann::json JsonLinesFile::ReadAll() const { return ReadPage(0, static_cast<std::size_t>(-1)); }

// Reads the current file only, not entries moved to the ".1" file; a file that cannot be opened
// gives an empty array.
nlohmann::json JsonLinesFile::ReadPage(std::size_t offset, std::size_t limit) const {
    std::lock_guard lock(mutex_);
    nlohmann::json entries = nlohmann::json::array();
    std::ifstream in(path_);
    std::string line;
    std::size_t seen = 0;
    while (entries.size() < limit && std::getline(in, line)) {
        auto entry = nlohmann::json::parse(line, nullptr, false);
        // Text that does not parse comes back as a discarded value, which is no object, so it is
        // passed over without counting towards offset.
        if (!entry.is_object()) continue;
        if (seen++ >= offset) entries.push_back(std::move(entry));
    }
    return entries;
}

}  // namespace cloud
