#pragma once

#include <QByteArray>
#include <QString>

namespace quorvane::bench {

// A file of 100 MiB of short gesture lines, "DFPSW" and CR LF over and over (15 million
// rows), written once per run in a temporary folder that goes at the run's end.
inline constexpr qint64 ShortLinesFileSize = 100LL * 1024 * 1024;
const QString& shortLinesFile();

// A file of the same size of random short gesture lines: one to eight gestures from
// "DFPSWcdpsw" and CR LF (about 16 million rows), most of them unlike the row before, from
// a fixed seed, written once per run beside the other.
const QString& distinctLinesFile();

} // namespace quorvane::bench
