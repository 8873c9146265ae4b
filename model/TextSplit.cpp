#include "TextSplit.h"

#include "LineSplitter.h"

#include <algorithm>

namespace quorvane {

QStringList splitItems(QStringView text) {
    QStringList items;
    QString chars(text.size(), Qt::Uninitialized); // the items' characters, breaks left out
    char16_t* out = reinterpret_cast<char16_t*>(chars.data());
    const char16_t* begin = out; // of the item that the next break ends
    const auto same = [](QChar c) { return c.unicode(); };
    LineSplitter().split(text.data(), text.size(), same, out, [&](const char16_t* end) {
        items.append(QString(reinterpret_cast<const QChar*>(begin), end - begin));
        begin = end;
        return true;
    });
    if (out > begin)
        items.append(QString(reinterpret_cast<const QChar*>(begin), out - begin));
    return items;
}

QString joinItems(const QStringList& items) {
    qsizetype total = 0;
    for (const QString& item : items)
        total += item.size() + 2;
    QString text;
    text.reserve(total);
    for (const QString& item : items) {
        text += item;
        text += u"\r\n";
    }
    return text;
}

QString fieldUpperCase(QStringView text) {
    // Room to type on: a history of megabytes would otherwise be moved to a bigger buffer, all
    // of it fresh memory, at the first move typed after it was written.
    QString upper;
    upper.reserve(text.size() + text.size() / 16 + 256);
    upper.resize(text.size());
    char16_t* out = reinterpret_cast<char16_t*>(upper.data());
    const char16_t* in = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    // Moves are ASCII: pieces of it are turned into capitals by a loop without branches, which
    // the compiler runs many characters at a time.
    constexpr qsizetype Piece = 4096;
    for (qsizetype from = 0; from < n; from += Piece) {
        const qsizetype to = std::min(n, from + Piece);
        char16_t high = 0;
        for (qsizetype i = from; i < to; ++i)
            high |= in[i];
        if (high < 0x80) {
            for (qsizetype i = from; i < to; ++i)
                out[i] = char16_t(in[i] - (char16_t(in[i] - u'a') < 26 ? 32 : 0));
            continue;
        }
        for (qsizetype i = from; i < to; ++i) {
            const char32_t c = QChar::toUpper(char32_t(in[i]));
            out[i] = c < 0x10000 ? char16_t(c) : in[i];
        }
    }
    return upper;
}

} // namespace quorvane
