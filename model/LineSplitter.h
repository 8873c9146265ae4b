#pragma once

#include <QtGlobal>

namespace quorvane {

// How a text splits into items, written once for the texts that arrive whole and for the
// files that arrive piece by piece: CR LF, a lone CR and a lone LF each end an item (a CR LF
// split between two pieces too), so LF CR is two breaks; a zero character ends the text. The
// characters after the last break are an item only when there are any, so a break at the
// very end adds no item: that last step is the caller's, which knows where its items end.
//
// The splitter keeps no characters itself: it copies each piece's item characters, breaks
// left out, to where the caller keeps them, and tells at every break where the item ends.
class LineSplitter {
public:
    enum class Outcome {
        More,    // the piece is done; the text may go on
        Ended,   // a zero character ended the text
        Stopped, // the caller refused an item
    };

    // Decodes the n units of data one by one and copies the characters of the items to `out`,
    // which has room for n of them, and moves `out` past the last one written. At every
    // break it calls endItem(end), `end` being just past the item's last character; when that
    // returns false, the split stops there.
    template <typename Char, typename Decode, typename EndItem>
    Outcome split(const Char* data, qsizetype n, Decode decode, char16_t*& out, EndItem&& endItem) {
        if (n == 0)
            return Outcome::More;
        qsizetype i = 0;
        if (crPending_) {
            crPending_ = false;
            if (decode(data[0]) == u'\n')
                i = 1;
        }
        char16_t* to = out;
        Outcome outcome = Outcome::More;
        for (; i < n; ++i) {
            const char16_t c = decode(data[i]);
            if (c > u'\r') [[likely]] {
                *to++ = c;
                continue;
            }
            if (c == u'\0') {
                outcome = Outcome::Ended;
                break;
            }
            if (c == u'\r' || c == u'\n') {
                if (!endItem(static_cast<const char16_t*>(to))) {
                    outcome = Outcome::Stopped;
                    break;
                }
                if (c == u'\r') {
                    if (i + 1 == n)
                        crPending_ = true;
                    else if (decode(data[i + 1]) == u'\n')
                        ++i;
                }
                continue;
            }
            *to++ = c;
        }
        out = to;
        return outcome;
    }

private:
    bool crPending_ = false; // the last piece ended on a CR, whose LF may open the next one
};

} // namespace quorvane
