#include "files/FileReader.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace quorvane {

namespace {

// The reasons are Qt's, which on Linux are the system's own words as the POSIX reader gives
// them; elsewhere they are the wording of that system or of Qt.
//
// Qt has no way to keep other programs from writing a file while it is read, nor to learn
// that one has it open for writing: where the POSIX reader refuses such a file, this one reads
// it as it stands at that moment, half written if it is, and another program may write it
// while it loads.
class PortableFileReader final : public FileReader {
public:
    explicit PortableFileReader(const QString& path) : path_(path), file_(path) {
        // Qt has no non-blocking open, so the kind of file is asked of its name first: a
        // pipe or a device is refused before the open that would wait for it. Should the name
        // change in between, the open file is asked again, and a folder gets Qt's own words;
        // only a pipe put in that very place can still make the open wait, which the POSIX
        // reader rules out.
        const QFileInfo info(path);
        if (info.isDir())
            raiseCannotOpen(path, systemReason(EISDIR));
        if (info.exists() && !info.isFile())
            raiseCannotOpen(path, QStringLiteral("Not a regular file"));
        // Unbuffered: the list takes the bytes in pieces of its own, with no copy between.
        if (!file_.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
            raiseCannotOpen(path, file_.errorString());
        if (file_.isSequential())
            raiseCannotOpen(path, QStringLiteral("Not a regular file"));
        size_ = file_.size();
    }

    qint64 size() const override { return size_; }

    qsizetype read(char* piece, qsizetype capacity) override {
        const qint64 got = file_.read(piece, capacity);
        if (got < 0)
            raiseCannotOpen(path_, file_.errorString());
        return qsizetype(got);
    }

private:
    QString path_;
    QFile file_;
    qint64 size_ = 0;
};

} // namespace

std::unique_ptr<FileReader> detail::openPortableFile(const QString& path) {
    return std::make_unique<PortableFileReader>(path);
}

} // namespace quorvane
