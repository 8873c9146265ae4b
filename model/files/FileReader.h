#pragma once

#include <QList>
#include <QString>

#include <memory>

namespace quorvane {

// The ways a list can read a file. Both refuse anything that is not a regular file before
// reading a byte, so that a pipe or a device never blocks the program, and read the file in
// pieces that the list decodes as they come.
enum class FileReaderKind {
    Posix,    // open, fstat and read, with a non-blocking open; only where the calls exist
    Portable, // QFile, for every system Qt runs on
};

// An open regular file, read from its start to its end. Failures raise
// "Cannot open file "%s". %s" with the system's reason.
class FileReader {
public:
    // Raises the error for a file that cannot be opened and for anything else than a regular
    // file, a folder with the system's own reason.
    static std::unique_ptr<FileReader> open(const QString& path, FileReaderKind kind);

    FileReader() = default;
    FileReader(const FileReader&) = delete;
    FileReader& operator=(const FileReader&) = delete;
    virtual ~FileReader() = default;

    // The size the file had when it was opened: a hint only, for the file may change.
    virtual qint64 size() const = 0;
    // Reads the next bytes, at most `capacity`, and returns how many: 0 at the end.
    virtual qsizetype read(char* piece, qsizetype capacity) = 0;
    // Tells the system that a load is about to write a buffer of many megabytes from end to
    // end, where it has a way to make that cheaper.
    virtual void adviseFill(void* data, qsizetype bytes) const {
        (void)data;
        (void)bytes;
    }
};

// The readers that this build holds, and the one that loads take unless told otherwise: the
// POSIX one where it exists, unless the build sets QUORVANE_PORTABLE_FILE_READER.
QList<FileReaderKind> fileReaders();
FileReaderKind defaultFileReader();

// The system's description of a failure, an errno value.
QString systemReason(int error);
// Raises "Cannot open file "%s". %s" with the file's full name and the reason, without the
// reason's trailing blanks and full stops, so that the error box can add its own full stop.
[[noreturn]] void raiseCannotOpen(const QString& path, QString reason);

namespace detail {
// The two readers' own openings, for FileReader::open.
std::unique_ptr<FileReader> openPosixFile(const QString& path);
std::unique_ptr<FileReader> openPortableFile(const QString& path);
} // namespace detail

} // namespace quorvane
