/*
 * Reads a whole file into a string after checking what was opened. The file is opened without
 * blocking, then its kind and its reported size are tested, and only then is it read in blocks,
 * with the cap tested again on the bytes that really arrive. Each failure closes the descriptor,
 * fills in the reason and leaves the output empty.
 */
#include "platform/core/SafeFile.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tb {

namespace {
const char* kindOf(mode_t m) {
    if (S_ISDIR(m)) return "a folder";
    if (S_ISFIFO(m)) return "a FIFO";
    if (S_ISCHR(m)) return "a character device";
    if (S_ISBLK(m)) return "a block device";
    if (S_ISSOCK(m)) return "a socket";
    return "not a regular file";
}
}  // namespace

ReadResult readRegularFile(const std::filesystem::path& path, std::size_t maxBytes, std::string& out,
                           std::string& why) {
    out.clear();
    // O_NONBLOCK: opening a FIFO with no writer would otherwise wait for one for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        // Saved at once, since building the message may change errno before it is compared below.
        const int err = errno;
        why = std::string("cannot open it: ") + std::strerror(err);
        return err == ENOENT ? ReadResult::Missing : ReadResult::Failed;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file being
    // read even if the name is replaced meanwhile.
    if (::fstat(fd, &st) != 0) {
        why = std::string("cannot look at it: ") + std::strerror(errno);
        ::close(fd);
        return ReadResult::Failed;
    }
    if (!S_ISREG(st.st_mode)) {
        why = std::string("it is ") + kindOf(st.st_mode) + ", not a file";
        ::close(fd);
        return ReadResult::NotRegular;
    }
    // A file of exactly maxBytes is accepted.
    if (std::size_t(st.st_size) > maxBytes) {
        why = "it is " + std::to_string(st.st_size) + " bytes, more than the " + std::to_string(maxBytes) +
            " bytes allowed";
        ::close(fd);
        return ReadResult::TooLarge;
    }
    // Regular files never block; reading on up to the cap also catches a file that grows meanwhile.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    out.reserve(std::size_t(st.st_size));
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            // A signal interrupted the call before it read anything, so trying again loses no
            // data.
            if (errno == EINTR) continue;
            why = std::string("read error: ") + std::strerror(errno);
            ::close(fd);
            out.clear();
            return ReadResult::Failed;
        }
        if (n == 0) break;
        // Tested before appending, so the output never passes the cap. With a cap of 100000, a
        // block of 65536 followed by one of 40000 would make 105536 and is refused.
        if (out.size() + std::size_t(n) > maxBytes) {
            why = "it is more than the " + std::to_string(maxBytes) + " bytes allowed";
            ::close(fd);
            out.clear();
            return ReadResult::TooLarge;
        }
        out.append(buf, std::size_t(n));
    }
    ::close(fd);
    return ReadResult::Ok;
}

}  // namespace tb
