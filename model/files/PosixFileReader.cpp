#include "files/FileReader.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvane {

namespace {

// Closes a descriptor on every way out, a constructor's error too.
struct Descriptor {
    int fd;
    explicit Descriptor(int fd) : fd(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

class PosixFileReader final : public FileReader {
public:
    // Non-blocking open: a named pipe without a writer or a device must not hang the program.
    // The kind of file is then asked of the open descriptor, so that nothing can take the
    // name's place between the question and the reading.
    explicit PosixFileReader(const QString& path)
        : path_(path), file_(::open(QFile::encodeName(path).constData(),
                                    O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)) {
        if (file_.fd < 0)
            raiseCannotOpen(path, systemReason(errno));
        struct stat info {};
        if (::fstat(file_.fd, &info) != 0)
            raiseCannotOpen(path, systemReason(errno));
        if (S_ISDIR(info.st_mode))
            raiseCannotOpen(path, systemReason(EISDIR));
        if (!S_ISREG(info.st_mode))
            raiseCannotOpen(path, QStringLiteral("Not a regular file"));
        holdAgainstWriters(path);
        size_ = qint64(info.st_size);
    }

    ~PosixFileReader() override {
#ifdef F_SETLEASE
        if (leased_)
            ::fcntl(file_.fd, F_SETLEASE, F_UNLCK);
#endif
    }

    qint64 size() const override {
        return size_;
    }

    qsizetype read(char* piece, qsizetype capacity) override {
        for (;;) {
            const ssize_t got = ::read(file_.fd, piece, std::size_t(capacity));
            if (got >= 0)
                return qsizetype(got);
            if (errno != EINTR)
                raiseCannotOpen(path_, systemReason(errno));
        }
    }

    // Taking the memory in large pages costs far fewer page faults, which dominate the time
    // of a big load.
    void adviseFill(void* data, qsizetype bytes) const override {
#ifdef MADV_HUGEPAGE
        constexpr qsizetype Worthwhile = qsizetype(8) << 20;
        if (bytes < Worthwhile)
            return;
        const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
        char* const first = static_cast<char*>(data);
        const std::uintptr_t skip = (page - reinterpret_cast<std::uintptr_t>(first) % page) % page;
        char* const begin = first + skip;
        char* end = first + bytes;
        end -= reinterpret_cast<std::uintptr_t>(end) % page;
        if (end > begin)
            ::madvise(begin, std::size_t(end - begin), MADV_HUGEPAGE);
#else
        FileReader::adviseFill(data, bytes);
#endif
    }

private:
    // Other programs may read the file while it loads but not write it. On Linux a read lease
    // does both: it is refused while any process has the file open for writing (root's too),
    // and while it is held, another program's open for writing waits until the reader ends,
    // which is as soon as the load has read the file. Where no lease can be had for another
    // reason (a file of another owner without the right to lease it, a file system without
    // leases), the file loads as it is.
    void holdAgainstWriters(const QString& path) {
#ifdef F_SETLEASE
        // The kernel tells a lease's holder with a signal when another program opens the file
        // for writing, SIGIO unless told otherwise, and SIGIO ends a program that does not
        // handle it. From the moment the lease exists the signal is SIGURG, which a program
        // ignores unless it asks for it, and right after that nobody is told at all: the writer
        // simply waits for the lease to go.
        ::fcntl(file_.fd, F_SETSIG, SIGURG);
        if (::fcntl(file_.fd, F_SETLEASE, F_RDLCK) == 0) {
            leased_ = true;
            ::fcntl(file_.fd, F_SETOWN, 0);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            // The system's own words, "Resource temporarily unavailable", would tell a user
            // nothing.
            raiseCannotOpen(path, QStringLiteral("Another program has the file open for writing"));
        }
#else
        Q_UNUSED(path);
#endif
    }

    QString path_;
    Descriptor file_;
    qint64 size_ = 0;
    bool leased_ = false;
};

} // namespace

std::unique_ptr<FileReader> detail::openPosixFile(const QString& path) {
    return std::make_unique<PosixFileReader>(path);
}

} // namespace quorvane
