#pragma once

#include "files/FileReader.h"

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace quorvane {

// A list box seen through its operations: items and a selected row (-1 for none). Items
// only ever arrive through whole-text writes, so no item holds CR, LF or a zero character.
//
// A list may hold millions of rows read from a file, so the items are kept side by side in
// one buffer without their line breaks, with the end of each item and a byte for its first
// character. A write never changes those stores: it puts new ones in their place. Copies of
// a list share them, so a copy costs nothing and can be read on another thread while the
// list itself is written.
class ItemList {
public:
    ItemList() = default;
    explicit ItemList(QStringView text) { setText(text); }
    // A copy holds the same items, so it keeps the revision; a list moved from is left empty
    // under a revision of its own.
    ItemList(const ItemList&) = default;
    ItemList& operator=(const ItemList&) = default;
    ItemList(ItemList&& other) noexcept;
    ItemList& operator=(ItemList&& other) noexcept;

    qsizetype count() const { return items_ ? qsizetype(items_->ends.size()) : 0; }
    // Raises "List index out of bounds (%d)" for a row that does not exist.
    QString item(qsizetype row) const;
    // The same read without a copy; valid until the list is next written.
    QStringView itemView(qsizetype row) const;
    // The row's characters, for a row that exists; valid until the list is next written.
    QStringView at(qsizetype row) const {
        const std::vector<quint32>& ends = items_->ends;
        const qsizetype begin = row == 0 ? 0 : qsizetype(ends[std::size_t(row) - 1]);
        return QStringView(items_->chars).sliced(begin, qsizetype(ends[std::size_t(row)]) - begin);
    }
    // Asks for what at(row) reads first to be brought into the cache; changes nothing.
    void prefetch(qsizetype row) const {
        __builtin_prefetch(&items_->ends[std::size_t(row > 0 ? row - 1 : 0)]);
    }
    QStringList items() const;
    // How many characters the first `rows` items hold together.
    qsizetype characters(qsizetype rows) const {
        return rows > 0 ? qsizetype(items_->ends[std::size_t(rows) - 1]) : 0;
    }

    // For every row, a byte that tells its first character: 0 for an empty row, the
    // character's code below 255, and 255 for a character of code 255 or more. A search over
    // many rows can rule most of them out by this byte without reading their characters.
    QByteArrayView leadBytes() const {
        if (!items_)
            return {};
        return {reinterpret_cast<const char*>(items_->leads.data()),
                qsizetype(items_->leads.size())};
    }
    static constexpr unsigned char EmptyLead = 0;
    static constexpr unsigned char OtherLead = 255;

    qsizetype selectedRow() const { return selected_; }
    // Any row outside the list selects none, as -1 does.
    void setSelectedRow(qsizetype row);

    // Every item followed by CR LF.
    QString text() const;
    // Empties the list, refills it from the text's lines and selects no row.
    void setText(QStringView text);

    // Reads the whole file and writes its bytes, one byte to one character, as the list's
    // text. Raises "Cannot open file "%s". %s" and leaves the list as it was when the file
    // cannot be opened or read, for anything that is not a regular file, and when the items
    // would not fit in memory or would hold more than MaxCharacters. The reader is the
    // build's unless a test asks for another one.
    void loadFromFile(const QString& path, FileReaderKind reader = defaultFileReader());

    // Changes with every write of the items and is never the same for two different
    // contents, so that work derived from the items can be kept until it changes.
    quint64 revision() const { return revision_; }

    // The most characters the items of one list can hold together.
    static constexpr qsizetype MaxCharacters = 0xFFFFFFFF;

private:
    class Builder;

    struct Items {
        QString chars; // every item's characters, one after the other
        // Standard vectors rather than Qt's: a load that runs out of memory must get an
        // exception from every allocation, to report it and keep the list.
        std::vector<quint32> ends;        // where each item ends in chars
        std::vector<unsigned char> leads; // each item's lead byte
    };
    std::shared_ptr<const Items> items_; // none for a list that was never written
    qsizetype selected_ = -1;
    quint64 revision_ = 0;
};

} // namespace quorvane
