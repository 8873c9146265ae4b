#pragma once

// The lower floor, model/, uses Qt Core only: the models behind the window's controls,
// without any widget. This header holds the text pane (lines with per-character colour and
// bold, a selection, a case-insensitive Find); ItemList.h holds the list (items and a selected
// row), LineSplitter.h and TextSplit.h the one splitting of texts into items, CaseFolding.h the
// letter-case folding of every comparison, AccessibleText.h the pane's text as assistive
// technology reads it, and files/ the reading of files. The combo engine and the lookup work on
// these models only; the widgets of ui/widgets draw them and forward events.

#include "Colour.h"

#include "LargeVector.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quorvane {

// What a character looks like: no colour means the pane's own font colour.
struct CharFormat {
    std::optional<Colour> colour;
    bool bold = false;
    friend bool operator==(const CharFormat&, const CharFormat&) = default;
};

// Lines live back to back in one buffer, so that a pane of a hundred thousand lines is
// rebuilt on every keystroke without an allocation per line. Formats are kept only for the
// lines that have any.
class TextPane {
public:
    void clear();
    void addLine(QStringView line);
    // Appends one line made of several pieces, without building it first.
    void addLine(std::initializer_list<QStringView> pieces);

    // An empty last line is not counted; an empty pane has 0 lines.
    qsizetype lineCount() const { return qsizetype(lines_.size()); }
    QString line(qsizetype i) const { return lineView(i).toString(); }
    // Valid until the pane next changes.
    QStringView lineView(qsizetype i) const {
        const Line& l = lines_.at(std::size_t(i));
        return QStringView(buffer_.data() + l.offset, l.length);
    }
    // Replaces the text of one line, which takes the default appearance.
    void setLine(qsizetype i, QStringView text);
    // Puts the lines in a new order: line k becomes the old line order[k]. The lines take
    // the default appearance, as if each had been written.
    void reorderLines(std::span<const qsizetype> order);

    // Every line followed by CR LF.
    QString text() const;
    qsizetype textLength() const { return lineStart(lineCount()); }
    // Replaces the whole content, split into lines like list items. Equal text, letter case
    // included, changes nothing: the selection stays.
    void setText(QStringView text);

    // Position of the first occurrence of s lying within [p, p + n] of the text, letter case
    // ignored, or -1.
    qsizetype find(QStringView s, qsizetype p, qsizetype n) const;

    qsizetype lineStart(qsizetype i) const;
    // The line holding a text position and the column in it (a column past the line's end
    // is on its CR LF).
    std::pair<qsizetype, qsizetype> lineAt(qsizetype position) const;

    qsizetype selectionStart() const { return selStart_; }
    qsizetype selectionLength() const { return selLength_; }
    // An empty selection at p (kept inside the text).
    void setSelectionStart(qsizetype p);
    // Extends the selection to n characters from its start (kept inside the text).
    void setSelectionLength(qsizetype n);
    void setSelection(qsizetype start, qsizetype length);
    void setSelectionColour(Colour c);
    void setSelectionBold();

    // Direct formatting of a range of text positions; the characters of a CR LF carry none.
    void setColour(qsizetype start, qsizetype length, Colour c);
    void setBold(qsizetype start, qsizetype length);
    // Faster forms for the columns of one line.
    void setLineColour(qsizetype line, qsizetype column, qsizetype length, Colour c);
    void setLineBold(qsizetype line);

    CharFormat format(qsizetype line, qsizetype column) const;
    // False when every character of the line has the default appearance.
    bool lineHasFormat(qsizetype line) const {
        const Line& l = lines_.at(std::size_t(line));
        if (looks_.empty())
            return false;
        const Look& look = looks_[std::size_t(line)];
        return look.attrs >= 0 || (look.bold && l.length > 0);
    }

private:
    // A line's place in the buffer. A pane of hundreds of thousands of lines is written and
    // put in order on every keystroke, so this is all that moves then.
    struct Line {
        qsizetype offset; // into buffer_
        qsizetype length;
    };
    // A line's appearance.
    struct Look {
        // Into attrs_: one packed format for each of the line's first attrsLength characters, or
        // -1 for none; the characters after them have the default appearance, but for bold.
        // A line of megabytes whose colours stop after a few characters keeps only those.
        qsizetype attrs = -1;
        qsizetype attrsLength = 0;
        bool bold = false; // every character of the line
    };
    // A growable run of characters that keeps its memory when emptied, so that refilling a
    // pane on every keystroke does not allocate.
    class CharBuffer {
    public:
        CharBuffer() = default;
        CharBuffer(CharBuffer&& other) noexcept { swap(other); }
        CharBuffer& operator=(CharBuffer&& other) noexcept {
            CharBuffer(std::move(other)).swap(*this);
            return *this;
        }
        ~CharBuffer() {
            if (data_)
                LargeAllocator<char16_t>().deallocate(data_, capacity_);
        }
        const char16_t* data() const { return data_; }
        char16_t* data() { return data_; }
        std::size_t size() const { return size_; }
        void clear() { size_ = 0; }
        bool holds(const void* p) const {
            const auto* c = static_cast<const char16_t*>(p);
            return data_ && c >= data_ && c < data_ + size_;
        }
        // Makes room for n more characters and returns where they go.
        char16_t* grow(std::size_t n) {
            if (size_ + n > capacity_)
                reallocate(std::max(capacity_ * 2, size_ + n));
            char16_t* at = data_ + size_;
            size_ += n;
            return at;
        }

    private:
        void swap(CharBuffer& other) noexcept {
            std::swap(data_, other.data_);
            std::swap(size_, other.size_);
            std::swap(capacity_, other.capacity_);
        }
        void reallocate(std::size_t capacity);
        char16_t* data_ = nullptr; // not filled beyond size_
        std::size_t size_ = 0;
        std::size_t capacity_ = 0;
    };

    template <typename F> void forEachLineRange(qsizetype start, qsizetype length, F&& f);
    // The line's appearance, to be changed.
    Look& lookOf(qsizetype line);
    // The packed formats of at least the line's first `length` characters.
    std::uint32_t* lineAttrs(qsizetype line, qsizetype length);
    void appendToBuffer(QStringView text);
    void changed(qsizetype firstStaleLine);
    void compact();

    CharBuffer buffer_;
    qsizetype garbage_ = 0; // characters of the buffer that no line uses any more
    LargeVector<Line> lines_;
    LargeVector<Line> spareLines_; // kept for reordering without allocating
    // Empty while every line has the default appearance, else one for every line.
    LargeVector<Look> looks_;
    LargeVector<std::uint32_t> attrs_;
    mutable LargeVector<qsizetype> starts_; // starts of the lines before the first stale one
    mutable QString textCache_;
    mutable bool textValid_ = true;
    qsizetype selStart_ = 0;
    qsizetype selLength_ = 0;
};

} // namespace quorvane
