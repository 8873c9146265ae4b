/*
 * Picks the reader that the build switches allow and shapes the error that every reader raises
 * when a file cannot be read.
 */
#include "files/FileReader.h"

#include "Error.h"

#include <QFileInfo>

#include <cstring>

namespace quorvane {

std::unique_ptr<FileReader> FileReader::open(const QString& path, FileReaderKind kind) {
#if QUORVANE_POSIX_FILE_READER
    // A Posix request falls back to the portable reader when this build holds no POSIX one.
    if (kind == FileReaderKind::Posix)
        return detail::openPosixFile(path);
#else
    Q_UNUSED(kind); // the portable reader is the only one there is
#endif
    return detail::openPortableFile(path);
}

QList<FileReaderKind> fileReaders() {
#if QUORVANE_POSIX_FILE_READER
    return {FileReaderKind::Posix, FileReaderKind::Portable};
#else
    return {FileReaderKind::Portable};
#endif
}

FileReaderKind defaultFileReader() {
#if QUORVANE_POSIX_FILE_READER && !QUORVANE_PORTABLE_FILE_READER
    return FileReaderKind::Posix;
#else
    return FileReaderKind::Portable;
#endif
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void raiseCannotOpen(const QString& path, QString reason) {
    // A reason of "Is a directory. " ends as "Is a directory".
    while (!reason.isEmpty() && (reason.back() == u' ' || reason.back() == u'.'))
        reason.chop(1);
    // The message names the file by its absolute path.
    throw Error(QStringLiteral("Cannot open file \"%1\". %2")
                    .arg(QFileInfo(path).absoluteFilePath(), reason));
}

} // namespace quorvane
