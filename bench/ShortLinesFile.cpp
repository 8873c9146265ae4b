/*
 * Writes the benchmarks' two large input files into one temporary folder that both share. Each
 * accessor builds its file on its first call through a function-local static and returns the same
 * path after that. writeFile asks the piece source for pieces until ShortLinesFileSize bytes are
 * written, cuts the last piece short, and aborts on a failed open or write.
 */
#include "ShortLinesFile.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace quorvane::bench {

namespace {

// The folder is made on first use and goes, with its files, when the static is destroyed at exit.
QTemporaryDir& folder() {
    static const std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    return *dir;
}

// Writes ShortLinesFileSize bytes to `path`, piece after piece, the last one cut short.
template <typename NextPiece> void writeFile(const QString& path, NextPiece nextPiece) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
    // For shortLinesFile a piece is 149796 lines of 7 bytes, 1048572 bytes. After 100 pieces 400
    // bytes are left: 57 full lines and one "D".
    for (qint64 left = ShortLinesFileSize; left > 0;) {
        const QByteArray& piece = nextPiece();
        const qint64 n = std::min<qint64>(left, piece.size());
        if (file.write(piece.constData(), n) != n)
            std::abort();
        left -= n;
    }
}

} // namespace

const QString& distinctLinesFile() {
    static const QString path = [] {
        QString p = folder().filePath(QStringLiteral("distinct-lines.txt"));
        static constexpr char Gestures[] = "DFPSWcdpsw";
        // A fixed seed writes the same file on every run.
        QRandomGenerator rng(20);
        QByteArray piece;
        writeFile(p, [&]() -> const QByteArray& {
            piece.clear();
            // A piece ends on a whole line, so it can pass 1 MiB by up to one line of 10 bytes.
            while (piece.size() < (1 << 20)) {
                for (int n = 1 + int(rng.bounded(8)); n > 0; --n)
                    piece += Gestures[rng.bounded(10)];
                piece += "\r\n";
            }
            return piece;
        });
        return p;
    }();
    return path;
}

const QString& shortLinesFile() {
    static const QString path = [] {
        QString p = folder().filePath(QStringLiteral("short-lines.txt"));
        const QByteArray line = QByteArrayLiteral("DFPSW\r\n");
        const QByteArray piece = line.repeated((1 << 20) / line.size());
        writeFile(p, [&]() -> const QByteArray& { return piece; });
        return p;
    }();
    return path;
}

} // namespace quorvane::bench
