#include "TextSplit.h"

#include "LineSplitter.h"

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
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0x80) {
            out[i] = (u >= u'a' && u <= u'z') ? char16_t(u - 32) : u;
            continue;
        }
        const char32_t c = QChar::toUpper(char32_t(u));
        out[i] = c < 0x10000 ? char16_t(c) : u;
    }
    return upper;
}

} // namespace quorvane
