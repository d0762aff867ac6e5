// Whole-file reads and replacing writes for the sheet files.
#include "files/ReplaceFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

#include "files/SheetFileError.h"

namespace tavo {

// Writes a file by way of a temporary one, and reads one back whole as binary bytes. The write
// keeps the first errno in err instead of throwing on the spot, so the remaining steps can be
// skipped while the descriptor is still closed and the temporary file removed at a single exit.
void ReplaceFileContents(const std::string& Path, std::string_view Bytes) {
    std::string temp = Path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) throw ESheetFileError(Path + ": cannot create a file beside it: " + std::strerror(errno));
    const char* p = Bytes.data();
    size_t left = Bytes.size();
    int err = 0;
    while (left > 0) {
        // write may take fewer bytes than asked: after 4096 of 10000 the loop goes on with the
        // other 5904.
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (!err && ::fsync(fd) != 0) err = errno;
    if (!err) {
        // mkstemp creates the file with mode 0600, so the mode is set before the rename; under a
        // umask of 022 a new file gets 0644.
        struct stat st {};
        if (::stat(Path.c_str(), &st) == 0) {
            ::fchmod(fd, st.st_mode & 07777);
        } else {
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd, 0666 & ~mask);
        }
    }
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && std::rename(temp.c_str(), Path.c_str()) != 0) err = errno;
    if (err) {
        std::remove(temp.c_str());
        throw ESheetFileError(Path + ": " + std::strerror(err));
    }
}

std::string ReadFileContents(const std::string& Path) {
    std::ifstream in(Path, std::ios::binary);
    if (!in) throw ESheetFileError(Path + ": cannot open: " + std::strerror(errno));
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (in.bad()) throw ESheetFileError(Path + ": cannot read: " + std::strerror(errno));
    return bytes;
}

}  // namespace tavo
