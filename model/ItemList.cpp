#include "ItemList.h"

#include "Codepage.h"
#include "Error.h"
#include "LineSplitter.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <new>

namespace quorvane {

namespace {

quint64 nextRevision() {
    static std::atomic<quint64> revisions{0};
    return ++revisions;
}

} // namespace

// Fills the list's three stores as the text arrives, piece by piece, so that a file is
// decoded straight into the items' buffer; LineSplitter draws the items' borders.
class ItemList::Builder {
public:
    // The splitter stops only at an item that would end beyond MaxCharacters.
    using Outcome = LineSplitter::Outcome;

    // What a file's size lets a load expect is reserved at once, so that a big list does not
    // grow step by step. The reservation is only a hint: a sparse file may claim terabytes
    // and hold a few lines before its first zero byte, so when the memory for the claim
    // cannot be had, the buffers grow as the items arrive instead. A file's reader may know
    // how to make the filling of big buffers cheaper.
    Builder(qsizetype expectedCharacters, const FileReader* reader) : reader_(reader) {
        try {
            chars_.reserve(std::min(expectedCharacters, MaxCharacters));
        } catch (const std::bad_alloc&) {
            chars_.reserve(std::min(expectedCharacters, qsizetype(1) << 16));
        }
        advise(chars_.data(), chars_.capacity() * qsizetype(sizeof(char16_t)));
    }

    template <typename Char, typename Decode>
    Outcome append(const Char* data, qsizetype n, Decode decode) {
        if (n == 0)
            return Outcome::More;
        if (size_ + n > chars_.capacity()) {
            try {
                chars_.reserve(std::max(size_ + n, 2 * chars_.capacity()));
            } catch (const std::bad_alloc&) {
                chars_.reserve(size_ + n); // the last room there is, or out of memory
            }
            advise(chars_.data(), chars_.capacity() * qsizetype(sizeof(char16_t)));
        }
        chars_.resize(size_ + n);
        char16_t* const base = reinterpret_cast<char16_t*>(chars_.data());
        char16_t* out = base + size_;
        const Outcome outcome = splitter_.split(
            data, n, decode, out, [&](const char16_t* end) { return endItem(base, end - base); });
        size_ = out - base;
        chars_.resize(size_);
        return outcome;
    }

    // Makes room for about this many items at once, so that a big list grows in one step.
    void expectItems(qsizetype items) {
        if (std::size_t(items) <= ends_.capacity())
            return;
        try {
            ends_.reserve(std::size_t(items));
            leads_.reserve(std::size_t(items));
        } catch (const std::bad_alloc&) {
            return;
        }
        advise(ends_.data(), qsizetype(ends_.capacity()) * qsizetype(sizeof(quint32)));
        advise(leads_.data(), qsizetype(leads_.capacity()));
    }
    qsizetype items() const { return qsizetype(ends_.size()); }

    // Takes the last item when no break ended it. False when the items are too large.
    bool finish(ItemList& list) {
        const qsizetype begin = ends_.empty() ? 0 : qsizetype(ends_.back());
        if (size_ > begin && !endItem(reinterpret_cast<const char16_t*>(chars_.constData()), size_))
            return false;
        chars_.squeeze();
        list.items_ = std::make_shared<const Items>(
            Items{std::move(chars_), std::move(ends_), std::move(leads_)});
        return true;
    }

private:
    bool endItem(const char16_t* base, qsizetype end) {
        if (end > MaxCharacters)
            return false;
        const qsizetype begin = ends_.empty() ? 0 : qsizetype(ends_.back());
        ends_.push_back(quint32(end));
        const char16_t first = end > begin ? base[begin] : u'\0';
        leads_.push_back(first < OtherLead ? static_cast<unsigned char>(first) : OtherLead);
        return true;
    }

    void advise(void* data, qsizetype bytes) const {
        if (reader_)
            reader_->adviseFill(data, bytes);
    }

    const FileReader* reader_;
    LineSplitter splitter_;
    QString chars_;
    qsizetype size_ = 0;
    std::vector<quint32> ends_;
    std::vector<unsigned char> leads_;
};

QString ItemList::item(qsizetype row) const {
    return itemView(row).toString();
}

QStringView ItemList::itemView(qsizetype row) const {
    if (row < 0 || row >= count())
        throw Error(QStringLiteral("List index out of bounds (%1)").arg(row));
    return at(row);
}

QStringList ItemList::items() const {
    QStringList items;
    items.reserve(count());
    for (qsizetype row = 0; row < count(); ++row)
        items.append(at(row).toString());
    return items;
}

void ItemList::setSelectedRow(qsizetype row) {
    selected_ = (row >= 0 && row < count()) ? row : -1;
}

QString ItemList::text() const {
    QString text;
    text.reserve(characters(count()) + 2 * count());
    for (qsizetype row = 0; row < count(); ++row) {
        text += at(row);
        text += u"\r\n";
    }
    return text;
}

ItemList::ItemList(ItemList&& other) noexcept
    : items_(std::move(other.items_)), selected_(other.selected_), revision_(other.revision_) {
    other.selected_ = -1;
    other.revision_ = nextRevision();
}

ItemList& ItemList::operator=(ItemList&& other) noexcept {
    if (this != &other) {
        items_ = std::move(other.items_);
        selected_ = other.selected_;
        revision_ = other.revision_;
        other.selected_ = -1;
        other.revision_ = nextRevision();
    }
    return *this;
}

void ItemList::setText(QStringView text) {
    Builder builder(text.size(), nullptr);
    const auto same = [](QChar c) { return c.unicode(); };
    if (builder.append(text.data(), text.size(), same) == Builder::Outcome::Stopped ||
        !builder.finish(*this))
        throw Error(QStringLiteral("Out of memory"));
    selected_ = -1;
    revision_ = nextRevision();
}

void ItemList::loadFromFile(const QString& path, FileReaderKind readerKind) {
    // The bytes are decoded as they are read; the rest of the file after a zero byte is
    // never shown, so it is not read. A file too big for the memory there is gives the same
    // error as one that cannot be read, and the list stays as it was.
    try {
        const std::unique_ptr<FileReader> file = FileReader::open(path, readerKind);
        const qint64 size = file->size();
        Builder builder(qsizetype(size), file.get());
        const auto decode = [](char b) {
            return decodeCodepageByte(static_cast<unsigned char>(b));
        };
        char piece[1 << 16];
        qint64 read = 0;
        for (;;) {
            const qsizetype got = file->read(piece, qsizetype(sizeof piece));
            if (got == 0)
                break;
            const auto outcome = builder.append(piece, got, decode);
            if (outcome == Builder::Outcome::Stopped)
                raiseCannotOpen(path, systemReason(EFBIG));
            if (outcome == Builder::Outcome::Ended)
                break;
            // The first piece tells how long the lines are; the file's size, how many to expect.
            if (read == 0 && got < size)
                builder.expectItems(builder.items() * (size / got) * 9 / 8 + 16);
            read += got;
        }
        if (!builder.finish(*this))
            raiseCannotOpen(path, systemReason(EFBIG));
    } catch (const std::bad_alloc&) {
        raiseCannotOpen(path, systemReason(ENOMEM));
    }
    selected_ = -1;
    revision_ = nextRevision();
}

} // namespace quorvane
