#include "SpellbookIndex.h"

#include "FlatMultiMap.h"
#include "FoldedLine.h"
#include "RunBoth.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace quorvane::combo::detail {

namespace {

constexpr unsigned AllDigits = 0x7E; // bits 1 to 6

bool equalFolded(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (foldCase(a[k].unicode()) != foldCase(b[k].unicode()))
            return false;
    return true;
}

bool equalFolded(const char16_t* folded, QStringView b) {
    for (qsizetype k = 0; k < b.size(); ++k)
        if (folded[k] != foldCase(b[k].unicode()))
            return false;
    return true;
}

// Exact equality, inline: the index compares every row with the one before it, and a file
// of short lines makes that millions of comparisons of a few characters.
bool sameText(QStringView a, QStringView b) {
    if (a.size() != b.size())
        return false;
    constexpr qsizetype Short = 16;
    if (a.size() > Short)
        return std::memcmp(a.data(), b.data(), std::size_t(a.size()) * sizeof(QChar)) == 0;
    for (qsizetype k = 0; k < a.size(); ++k)
        if (a[k] != b[k])
            return false;
    return true;
}

// Spellings (SpellbookIndex::Builder::Row) as sets of the first six gestures that are
// capitals where their folded form is a small letter. Every move that matches a small letter
// matches its capital too, so a run whose spelling holds another's, of the same key, has at
// least its progress for every history. Bit t of supersets[s] is set when spelling t holds s.
constexpr std::array<std::uint64_t, 64> Supersets = [] {
    std::array<std::uint64_t, 64> supersets{};
    for (unsigned s = 0; s < 64; ++s)
        for (unsigned t = 0; t < 64; ++t)
            if ((t & s) == s)
                supersets[s] |= std::uint64_t(1) << t;
    return supersets;
}();

// A run's spelling from its head bytes, or -1 when one of them is not told apart from its
// folded form by the case of an ASCII letter. Capitals and small letters come in any order in
// a big list, so the bytes are looked up rather than tested.
int spellingOf(const SpellbookIndex::Run& run) {
    // capital[b]: b is an ASCII capital; other[b]: b differs from its folded form otherwise,
    // or stands for a character of 255 or more. A 0 past the gestures' end is neither.
    struct Kinds {
        std::array<unsigned char, 256> capital{}, other{};
    };
    static const Kinds kinds = [] {
        Kinds k;
        for (unsigned b = 0; b < 256; ++b) {
            k.capital[b] = b >= 'A' && b <= 'Z';
            k.other[b] = !k.capital[b] && (b == ItemList::OtherLead || foldCase(char16_t(b)) != b);
        }
        return k;
    }();
    int spelling = 0;
    unsigned other = 0;
    for (std::size_t k = 0; k < run.head.size(); ++k) {
        spelling |= kinds.capital[run.head[k]] << k;
        other |= kinds.other[run.head[k]];
    }
    return other ? -1 : spelling;
}

// A small filter over the keys' hashes, kept in the caches while the lines are looked at:
// most places in a line hold no key, and the filter says so without reaching the key table.
// A "maybe" is always confirmed in the table.
class KeyFilter {
public:
    explicit KeyFilter(std::size_t keys) {
        std::size_t words = 64;
        while (words * 64 < 8 * keys) // about eight bits a key: one "maybe" in thirty
            words *= 2;
        words_.assign(words, 0);
        shift_ = 64 - std::countr_zero(words);
    }
    void add(std::uint64_t hash) { words_[word(hash)] |= bits(hash); }
    bool mayHold(std::uint64_t hash) const {
        const std::uint64_t b = bits(hash);
        return (words_[word(hash)] & b) == b;
    }
    void prefetch(std::uint64_t hash) const { __builtin_prefetch(&words_[word(hash)]); }

private:
    std::size_t word(std::uint64_t hash) const { return std::size_t(hash >> shift_); }
    static std::uint64_t bits(std::uint64_t hash) {
        return (std::uint64_t(1) << (hash & 63)) | (std::uint64_t(1) << ((hash >> 6) & 63)) |
               (std::uint64_t(1) << ((hash >> 12) & 63));
    }
    LargeVector<std::uint64_t> words_;
    int shift_ = 58;
};

} // namespace

// Equal keys have equal folded gestures, so the keys fall into two parts by their first two
// gestures, folded, and each part is told apart on its own, on a thread of its own when the
// rows are many. The parts are shared out once for the lists, by their numbers of rows,
// counted on every sixty-fourth row of a big list: the parts need only be about even, and a key
// must stay in its part while the index grows. A big list is mostly indexed whole at once,
// so each first gesture goes to one part whole, when that leaves the parts about even: a
// growth then tells a row's part by its lead byte, and a thread never reads the rows of the
// other part. Only when one first gesture holds most rows are its pairs shared out on their
// own. The same count, by the bytes of the rows' first two gestures, tells about how many
// rows a coverage holds.
class KeyParts {
public:
    static constexpr std::size_t Count = 2;

    // A list of fewer rows than `many` keeps all its keys in part 0.
    KeyParts(const ItemList& gestureList, qsizetype rows, std::size_t many) {
        if (std::size_t(rows) < many)
            return;
        part_.assign(std::size_t(1) << 16, 0);
        rowsByBytes_.assign(std::size_t(1) << 16, 0);
        const auto* lead = reinterpret_cast<const unsigned char*>(gestureList.leadBytes().data());
        LargeVector<std::size_t> rowsByPair(part_.size(), 0);
        std::array<std::size_t, 256> rowsByFirst{};
        constexpr qsizetype Step = 64;
        std::array<std::size_t, Count> rowsOfPart{};
        for (qsizetype row = 0; row < rows; row += Step) {
            const QStringView gestures = gestureList.at(row);
            rowsByBytes_[std::size_t(lead[row]) << 8 |
                         SpellbookIndex::Coverage::secondOf(gestures)] += Step;
            if (const int pair = pairOf(gestures); pair >= 0) {
                rowsByPair[std::size_t(pair)] += std::size_t(Step);
                rowsByFirst[std::size_t(pair) >> 8] += std::size_t(Step);
            } else {
                rowsOfPart[0] += std::size_t(Step);
            }
        }
        const auto lighter = [&] { return rowsOfPart[1] < rowsOfPart[0] ? 1 : 0; };
        const auto byRows = [](const auto& counts) {
            std::vector<std::uint32_t> met;
            for (std::uint32_t i = 0; i < counts.size(); ++i)
                if (counts[i] > 0)
                    met.push_back(i);
            std::sort(met.begin(), met.end(),
                      [&](std::uint32_t x, std::uint32_t y) { return counts[x] > counts[y]; });
            return met;
        };
        const std::vector<std::uint32_t> firsts = byRows(rowsByFirst);
        std::array<std::uint8_t, 256> partOfFirst{};
        for (const std::uint32_t first : firsts) {
            partOfFirst[first] = std::uint8_t(lighter());
            rowsOfPart[partOfFirst[first]] += rowsByFirst[first];
        }
        const std::size_t all = rowsOfPart[0] + rowsOfPart[1];
        const std::size_t uneven =
            std::max(rowsOfPart[0], rowsOfPart[1]) - std::min(rowsOfPart[0], rowsOfPart[1]);
        int shared = -1;
        if (!firsts.empty() && uneven > all / 8) {
            shared = int(firsts.front());
            rowsOfPart[partOfFirst[std::size_t(shared)]] -= rowsByFirst[std::size_t(shared)];
            std::array<std::size_t, 256> ofShared{};
            for (std::size_t second = 0; second < ofShared.size(); ++second)
                ofShared[second] = rowsByPair[std::size_t(shared) << 8 | second];
            for (const std::uint32_t second : byRows(ofShared)) {
                const int to = lighter();
                part_[std::size_t(shared) << 8 | second] = std::uint8_t(to);
                rowsOfPart[std::size_t(to)] += ofShared[second];
            }
        }
        for (std::size_t first = 0; first < 256; ++first)
            if (int(first) != shared)
                std::fill_n(part_.begin() + std::ptrdiff_t(first << 8), 256, partOfFirst[first]);
        for (std::size_t l = 1; l < ItemList::OtherLead; ++l) {
            const char16_t first = foldCase(char16_t(l));
            leadPart_[l] = first >= 256 ? 0 : int(first) == shared ? -1 : partOfFirst[first];
        }
        split_ = rowsOfPart[1] > 0;
        if (!split_)
            leadPart_.fill(0);
    }

    // Whether part 1 has keys at all.
    bool split() const { return split_; }
    // About how many rows the coverage holds; 0 for a list of few rows.
    std::size_t rowsIn(const SpellbookIndex::Coverage& coverage) const {
        std::size_t rows = 0;
        forEachPairIn(coverage, [&](std::size_t, std::size_t, std::size_t n) { rows += n; });
        return rows;
    }
    // About how many of them are in the part: a pair whose part its bytes do not tell (a
    // byte of 255 stands for any character beyond) counts for both parts.
    std::size_t rowsIn(const SpellbookIndex::Coverage& coverage, std::size_t part) const {
        std::size_t rows = 0;
        forEachPairIn(coverage, [&](std::size_t f, std::size_t s, std::size_t n) {
            const bool told = f != ItemList::OtherLead && s != ItemList::OtherLead;
            rows += !told || of(foldCase(char16_t(f)), foldCase(char16_t(s))) == part ? n : 0;
        });
        return rows;
    }

    // The part of a key whose gestures start with these folded characters (second 0 for a
    // key of one gesture).
    std::size_t of(char16_t first, char16_t second) const {
        return first < 256 && !part_.empty() ? part_[indexOf(first, second)] : 0;
    }
    // The same from a row's gestures' folded first two characters (the second 0 for one
    // gesture), and whether it has any, without a branch on them.
    std::size_t ofFolded(char16_t first, char16_t second, bool any) const {
        if (part_.empty())
            return 0;
        const bool pair = any && first < 256;
        return part_[pair ? indexOf(first, second) : 0] & std::uint8_t(pair);
    }
    // The part of every row with this lead byte, or -1 when it depends on the row's
    // second gesture or on characters beyond a byte.
    int ofLead(unsigned char lead) const { return leadPart_[lead]; }

private:
    // Calls f(first byte, second byte, rows) for the sampled pairs of bytes of the coverage.
    template <typename F>
    void forEachPairIn(const SpellbookIndex::Coverage& coverage, F&& f) const {
        if (rowsByBytes_.empty())
            return;
        const SpellbookIndex::Leads& leads = coverage.leads();
        for (std::size_t l = leads._Find_first(); l < leads.size(); l = leads._Find_next(l)) {
            const SpellbookIndex::Leads& seconds = coverage.seconds(static_cast<unsigned char>(l));
            for (std::size_t s = seconds._Find_first(); s < seconds.size();
                 s = seconds._Find_next(s))
                if (const std::size_t n = rowsByBytes_[l << 8 | s]; n > 0)
                    f(l, s, n);
        }
    }
    // Folded second gestures beyond a byte share a place: a key's part only needs to follow
    // from its folded gestures.
    static std::size_t indexOf(char16_t first, char16_t second) {
        return std::size_t(first) << 8 | std::min<char16_t>(second, 255);
    }
    // The folded first two gestures as one number, or -1 when the first has a code of 256
    // or more: such keys all go to part 0.
    static int pairOf(QStringView gestures) {
        if (gestures.isEmpty())
            return -1;
        const char16_t first = foldCase(gestures[0].unicode());
        const char16_t second = gestures.size() > 1 ? foldCase(gestures[1].unicode()) : u'\0';
        return first < 256 ? int(indexOf(first, second)) : -1;
    }

    std::vector<std::uint8_t> part_;         // by pair, or empty: every key in part 0
    LargeVector<std::uint32_t> rowsByBytes_; // by the bytes of the first two gestures
    std::array<std::int8_t, 256> leadPart_ = [] {
        std::array<std::int8_t, 256> parts{};
        parts[ItemList::OtherLead] = -1;
        return parts;
    }();
    bool split_ = false;
};

// Tells the rows of the pairs a growth adds apart by their keys and finds the keys that each
// key's line contains. Its tables serve one growth and go with it: they hold the new keys and
// those kept keys that the new rows or the new lines may hold, which have the same first
// gesture, folded, as the new rows or as what follows a " [" of a new line.
class SpellbookIndex::Builder {
public:
    Builder(SpellbookIndex& index, const KeyParts& keyParts, const ItemList& gestureList,
            const ItemList& nameList, const Sharing& sharing)
        : index_(index), keyParts_(keyParts), gestureList_(gestureList), nameList_(nameList),
          keptKeys_(index.keyCount_), keptRuns_(index.runs_.size()), sharing_(sharing) {}

    // Takes the rows of the pairs `fresh` covers, which the index did not cover before, and
    // makes the index's runs and contained keys those of all its pairs. The rows and the
    // kept keys are taken into the builder's own tables, which a stop may cut short; only
    // then is the index changed, holding the lock the sharing names.
    bool grow(const Coverage& fresh);

    // A short key's folded characters, name then gestures, one byte each, when every one
    // of them has a code below 256: most rows of a big list are short, and such a key is
    // confirmed from the bytes beside its hash, without reading the lists where its first
    // row stands. Keys without them are confirmed by their characters, and the bytes are
    // then not looked at.
    struct ShortText {
        static constexpr qsizetype Room = 23;
        std::array<unsigned char, Room> bytes{};
        bool held = false;
        // Compared as three words: a call to compare 24 bytes would cost more than they do.
        bool operator==(const ShortText& other) const {
            std::array<std::uint64_t, 3> a, b;
            std::memcpy(a.data(), this, sizeof(a));
            std::memcpy(b.data(), &other, sizeof(b));
            return ((a[0] ^ b[0]) | (a[1] ^ b[1]) | (a[2] ^ b[2])) == 0;
        }
    };
    static_assert(sizeof(ShortText) == 3 * sizeof(std::uint64_t));

    // A row's parts, the hashes its key is looked up by, its short text, and how its first
    // six gestures are spelt beside the folded gestures its key tells: bit k is set when
    // gesture k differs from its folded form. Two runs of one key with the same spelling
    // there have the same progress for every history. A gesture whose folded form more than
    // one character shares besides it (an ASCII capital has only its small letter) is not
    // told apart by one bit, and such a row has no spelling (-1). It is worked out here, in
    // the pass that hashes the row, rather than from the run's head bytes (spellingOf), which
    // would cost a growth a fifth more.
    struct Row {
        QStringView name, gestures;
        std::uint64_t keyHash = 0;
        ShortText text;
        int spelling = 0;
    };
    // One pass over the row's characters works all of it out.
    static Row hashed(QStringView name, QStringView gestures) {
        Row row{name, gestures, 0, {}, 0};
        row.text.held = name.size() + gestures.size() <= ShortText::Room;
        std::size_t at = 0;
        // Whether a gesture is a capital is as unforeseeable as the gesture itself, so the
        // spelling is worked out without a branch on it: a gesture that differs from its
        // folded form adds its bit, or every bit (-1, which stays) when it is no ASCII capital.
        const auto fold = [&](QStringView piece, qsizetype spelt) {
            std::uint64_t h = 0;
            int spelling = row.spelling;
            for (qsizetype k = 0; k < piece.size(); ++k) {
                const char16_t c = piece[k].unicode();
                const char16_t f = foldCase(c);
                h = h * HashBase + f + 1;
                if (row.text.held) {
                    row.text.held = f < 256;
                    row.text.bytes[at++] = static_cast<unsigned char>(f);
                }
                const bool differs = k < spelt && f != c;
                const bool capital = c >= u'A' && c <= u'Z';
                // Only k < spelt <= MaxProgress < 8 can differ: the shift is k then.
                static_assert(MaxProgress < 8);
                spelling |= (int(differs) << (k & 7)) | -int(differs && !capital);
            }
            row.spelling = spelling;
            return h;
        };
        const std::uint64_t nameHash = mix(fold(name, 0), std::uint64_t(name.size()));
        row.keyHash = mix(fold(gestures, MaxProgress), std::uint64_t(gestures.size()), nameHash);
        return row;
    }

    // The covered rows of one part in order, taken in runs of consecutive rows with the same
    // name and the same gestures; a run is kept only when no run before it has its key and a
    // spelling that holds its own, as it would find its key in the pane whenever it matched.
    // Parts share nothing they write, so they can be taken at the same time.
    void takeRuns(std::size_t part, const Coverage& fresh);

    // Folded first gestures: bytes for those below 256, and whether those of 256 or more
    // count too.
    struct Firsts {
        Leads bytes;
        bool wide = false;
        bool has(char16_t c) const { return c < 256 ? bytes[c] : wide; }
        void add(char16_t c) {
            if (c < 256)
                bytes[c] = true;
            else
                wide = true;
        }
    };
    // Takes into part `part`'s tables the kept keys whose folded first gesture is one of
    // `firsts` and that it does not hold yet.
    void takeKeptKeys(std::size_t part, const Firsts& firsts);
    void takeKeptKeys(const Firsts& firsts);

    // Puts the parts together once they are all taken: the new keys numbered after the kept
    // ones, part after part, and every run in the order of its row. `withKeys` is called
    // once the new keys are noted; it must not read the runs, which may be merged meanwhile.
    template <typename WithKeys> void joinParts(WithKeys&& withKeys);
    // The index's notes of the new keys (KeyLine), in the order of their numbers.
    void noteNewKeys(int newKeys);
    // The kept runs and the parts' new ones, in the order of their rows, numbered by key.
    void joinRuns();

    // The folded first characters after the " [" of the new keys' lines other than their
    // own, which the kept keys such a line may hold start with.
    Firsts followingOtherBrackets() const;

    // Called once every key is known, before any line is looked at: the filters over all
    // keys and over the new ones, and the names of the lengths that come with many gesture
    // lengths in groups, each with the gesture lengths of its own keys.
    void finishKeys();

    // The contained keys of every key: a new key's line is looked at for all keys, a kept
    // key's line only for the new ones, which is all it may have gained.
    void collectContained();

    // Drops the runs that can never be listed, and notes which of the others contain keys.
    void finishRuns();

private:
    // The folded first two gestures of a run, from its head bytes unless one of them stands
    // for a character of 255 or more.
    std::pair<char16_t, char16_t> foldedHead(const Run& run) const {
        const auto folded = [&](std::size_t k) -> char16_t {
            const unsigned char b = run.head[k];
            if (b == 0)
                return u'\0';
            if (b < ItemList::OtherLead)
                return foldCase(char16_t(b));
            return foldCase(gestureList_.at(run.row())[qsizetype(k)].unicode());
        };
        return {folded(0), folded(1)};
    }

    // The distinct lengths of a name's gesture strings.
    struct LengthSet {
        std::uint64_t small = 0; // lengths 0 to 63
        std::vector<qsizetype> large;
        void add(qsizetype n) {
            if (n < 64)
                small |= std::uint64_t(1) << n;
            else if (std::find(large.begin(), large.end(), n) == large.end())
                large.push_back(n);
        }
        void add(const LengthSet& other) {
            small |= other.small;
            for (qsizetype n : other.large)
                add(n);
        }
        std::size_t count() const { return std::size_t(std::popcount(small)) + large.size(); }
        template <typename F> void forEach(F&& f) const {
            for (std::uint64_t bits = small; bits != 0; bits &= bits - 1)
                f(qsizetype(std::countr_zero(bits)));
            for (qsizetype n : large)
                f(n);
        }
    };
    struct NameGroup {
        QStringView name; // the first spelling met; the others differ in letter case only
        LengthSet gestureLengths;
    };
    // A key's first spelling, its hash, its short text and the spellings of the runs this
    // growth keeps, in one cache line: every row's lookup reads one, and mostly nothing else.
    // A kept key's runs are all of pairs from before, so none of them is spelt as a new run
    // of the key can be.
    struct alignas(64) Key {
        explicit Key(const Row& row)
            : hash(row.keyHash), name(reinterpret_cast<const char16_t*>(row.name.data())),
              gestures(reinterpret_cast<const char16_t*>(row.gestures.data())),
              nameSize(std::uint32_t(row.name.size())),
              gesturesSize(std::uint32_t(row.gestures.size())), text(row.text) {}
        QStringView nameView() const { return {name, qsizetype(nameSize)}; }
        QStringView gesturesView() const { return {gestures, qsizetype(gesturesSize)}; }
        std::uint64_t hash;
        const char16_t* name;
        const char16_t* gestures;
        // A list holds at most ItemList::MaxCharacters characters, so sizes fit in 32 bits.
        std::uint32_t nameSize, gesturesSize;
        std::uint64_t spellings = 0; // bit s: a new run spelt s (Row::spelling) was kept
        ShortText text;
    };
    static_assert(sizeof(Key) == 64);
    // The lengths that names come in, each with a quick filter on the folded first and last
    // characters of the names of that length and the first gesture that follows them, which
    // rules out most places without hashing, and the lengths of the gesture strings that come
    // with such names. A key without gestures is never looked for in a line (noteKeysAt), so
    // it adds its length only.
    struct NameLength {
        qsizetype length;
        std::array<std::uint64_t, 64> edges{};
        LengthSet gestureLengths;
        // Names of such a length are found first, and their own gesture lengths tried
        // (FewLengths).
        bool manyGestureLengths() const { return gestureLengths.count() > FewLengths; }
        bool mayMatch(char16_t first, char16_t last, char16_t following) const {
            return (edges[edge(first, following)] >> (last & 63)) & 1;
        }
        void add(QStringView name, QStringView gestures) {
            gestureLengths.add(gestures.size());
            if (!name.isEmpty() && !gestures.isEmpty()) {
                const char16_t first = foldCase(name.front().unicode());
                const char16_t last = foldCase(name.back().unicode());
                const char16_t following = foldCase(gestures.front().unicode());
                edges[edge(first, following)] |= std::uint64_t(1) << (last & 63);
            }
        }
        static std::size_t edge(char16_t first, char16_t following) {
            return (first + 37u * following) & 63;
        }
    };
    // The index's note of a key first met on row `at` (KeyLine), made as the key is, while
    // its short text is at hand.
    static KeyLine keyLineOf(const Row& row, qsizetype at) {
        KeyLine line{std::uint32_t(at), std::uint8_t(at >> 32), 0, 0, true};
        const unsigned char* const text = row.text.bytes.data();
        const std::size_t name = std::size_t(row.name.size());
        const std::size_t gestures = std::size_t(row.gestures.size());
        if (row.text.held && std::memchr(text, '[', name + gestures) == nullptr) {
            line.readAlways = false;
            line.first = gestures > 0 ? text[name] : ']';
            line.second = gestures > 1 ? text[name + 1] : gestures == 1 ? ']' : 0;
        }
        return line;
    }
    // One part's keys, numbered from 0 within the part, and its new runs.
    struct Part {
        FlatMultiMap keyByParts; // mix(gestures hash, length, name's hash) -> key
        LargeVector<Key> keys;
        LargeVector<int> ids;               // by key: its number among all keys
        InOrderVector<KeyLine> lines;       // by key: the index's note of it
        InOrderVector<Run> runs;            // keyed by the part's numbers until joined
        std::vector<NameLength> lengths;    // ascending
        std::vector<NameLength> newLengths; // of the new keys, ascending
        LargeVector<std::uint64_t> taken;   // bit k: kept key k is in the tables

        // Asks for the row's slot to be brought into the cache; changes nothing.
        void prepareSlot(const Row& row) const { keyByParts.prefetch(row.keyHash); }

        // Whether the row's key is key k. Keys of one folded text both have a short text
        // or neither has.
        bool matches(const Row& row, int k) const {
            const Key& key = keys[std::size_t(k)];
            if (key.hash != row.keyHash || key.gesturesView().size() != row.gestures.size() ||
                key.nameView().size() != row.name.size())
                return false;
            if (key.text.held || row.text.held)
                return key.text == row.text;
            return equalFolded(key.gesturesView(), row.gestures) &&
                   equalFolded(key.nameView(), row.name);
        }

        // The row's key, found or numbered anew. A key that came before is found by one
        // lookup of its name and gestures together, most rows of a big list repeating an
        // earlier key; a key keeps its own spelling and hash, so that confirming it reads
        // nothing else.
        int keyOf(const Row& row, qsizetype at) {
            const QStringView name = row.name, gestures = row.gestures;
            const std::uint64_t h = row.keyHash;
            int found = -1;
            keyByParts.forEach(h, [&](int k) {
                if (matches(row, k))
                    found = k;
                return found >= 0;
            });
            if (found < 0) {
                found = add(row, -1, at);
                lengthOf(newLengths, name.size()).add(name, gestures);
            }
            return found;
        }

        // A key into the tables, numbered `id` among all keys (-1 until a new key is joined).
        int add(const Row& row, int id, qsizetype at) {
            const int k = int(keys.size());
            keys.push_back(Key(row));
            ids.push_back(id);
            lines.push_back(keyLineOf(row, at));
            keyByParts.insert(row.keyHash, k);
            lengthOf(lengths, row.name.size()).add(row.name, row.gestures);
            return k;
        }
    };
    struct OwnPlace {
        std::size_t bracket;
        qsizetype name, gestures;
    };
    // Names of a length whose keys come with this many gesture lengths at most are looked
    // for key by key through the filter; names of a length that comes with more are found
    // first, and only their own gesture lengths are tried.
    static constexpr std::size_t FewLengths = 4;

    static NameLength& lengthOf(std::vector<NameLength>& lengths, qsizetype n) {
        auto at = std::lower_bound(lengths.begin(), lengths.end(), n,
                                   [](const NameLength& l, qsizetype m) { return l.length < m; });
        if (at == lengths.end() || at->length != n)
            at = lengths.insert(at, NameLength{n, {}, {}});
        return *at;
    }
    static void merge(std::vector<NameLength>& lengths, const NameLength& nl) {
        NameLength& all = lengthOf(lengths, nl.length);
        for (std::size_t i = 0; i < all.edges.size(); ++i)
            all.edges[i] |= nl.edges[i];
        all.gestureLengths.add(nl.gestureLengths);
    }

    // Calls f(key, its number) for every key in the tables of the hash whose folded
    // gestures start with the folded characters first and second (0 for a key of one
    // gesture), until f returns true.
    template <typename F>
    void forEachKey(std::uint64_t h, char16_t first, char16_t second, F&& f) const {
        const Part& part = parts[keyParts_.of(first, second)];
        part.keyByParts.forEach(
            h, [&](int k) { return f(part.keys[std::size_t(k)], part.ids[std::size_t(k)]); });
    }
    void prefetchKey(std::uint64_t h, char16_t first, char16_t second) const {
        parts[keyParts_.of(first, second)].keyByParts.prefetch(h);
    }
    // The key's name and gestures, as its first row spells them.
    std::pair<QStringView, QStringView> textOf(int id) const {
        const qsizetype row = index_.keyLines_[std::size_t(id)].row();
        return {nameList_.at(row), gestureList_.at(row)};
    }
    // The record of a new key with its short text beside it, or null. A part's new keys are
    // the last of its keys when they are numbered: the kept keys it holds then are those it
    // took before its rows (takeKeptKeys), and its rows add only new keys.
    const Key* shortNewKey(int id) const {
        if (!isNew(id))
            return nullptr;
        static_assert(KeyParts::Count == 2);
        const std::size_t p = id >= newIdFrom_[1] ? 1 : 0;
        const Key& key = parts[p].keys[newAt_[p] + std::size_t(id - newIdFrom_[p])];
        return key.text.held ? &key : nullptr;
    }

    int groupOf(QStringView name, std::uint64_t h) {
        int found = -1;
        groupByName_.forEach(h, [&](int g) {
            if (equalFolded(groups_[std::size_t(g)].name, name))
                found = g;
            return found >= 0;
        });
        if (found >= 0)
            return found;
        found = int(groups_.size());
        groups_.push_back({name, {}});
        groupByName_.insert(h, found);
        return found;
    }

public:
    std::array<Part, KeyParts::Count> parts;

private:
    // Whether key k came with this growth.
    bool isNew(int k) const { return k >= keptKeys_; }
    // Whether a new key may occur in the line of a kept key (KeyLine): a new key with other
    // first gestures than those after its only " [" is not in it, and it need not be read.
    bool mayHoldNew(const KeyLine& line) const {
        return line.readAlways || newPairs_[std::size_t(line.first) << 8] ||
               newPairs_[std::size_t(line.first) << 8 | line.second];
    }
    std::size_t newKeys() const { return std::size_t(index_.keyCount_ - keptKeys_); }
    void addToGroup(const Key& key) {
        const QStringView name = key.nameView();
        const int g = groupOf(name, mix(hashFolded(name), std::uint64_t(name.size())));
        groups_[std::size_t(g)].gestureLengths.add(qsizetype(key.gesturesSize));
    }

    SpellbookIndex& index_;
    const KeyParts& keyParts_;
    const ItemList& gestureList_;
    const ItemList& nameList_;
    // Raised while the tables are taken when the growth is asked to stop; once it has begun
    // changing the index, a growth goes on to its end.
    struct Stopped {};
    // Called at each step of taking the tables: stops when asked, and waits while a search
    // runs, which then has the processors to itself.
    void stopOrWait() const {
        if (changing_)
            return;
        if (sharing_.searching && sharing_.searching->load(std::memory_order_relaxed)) {
            const std::lock_guard wait(*sharing_.changing);
        }
        if (sharing_.stop.stop_requested())
            throw Stopped{};
    }

    const int keptKeys_;         // keys from before this growth, numbered first
    const std::size_t keptRuns_; // runs from before this growth
    const Sharing& sharing_;
    bool changing_ = false;
    // For each lead byte taken: the second bytes that its rows have.
    std::array<Leads, 256> present_{};
    LargeVector<NameGroup> groups_;
    std::vector<NameLength> lengths_;    // ascending, of the keys in the tables
    std::vector<NameLength> newLengths_; // ascending, of the new keys
    FlatMultiMap groupByName_;           // mix(name hash, length) -> group
    KeyFilter filter_{0};                // over the keys in the tables
    KeyFilter newFilter_{0};             // over the new keys
    // The folded first two gestures of the new keys whose both are below 256 (the second 0
    // for a key of one gesture).
    std::bitset<1 << 16> newPairs_;
    // For each part: where its first new key stands among its keys, and that key's number.
    std::array<std::size_t, KeyParts::Count> newAt_{};
    std::array<int, KeyParts::Count> newIdFrom_{};

public:
    // Looks at lines for the keys they contain. It only reads the builder's tables, so each
    // thread can have one.
    class Reader {
    public:
        explicit Reader(const Builder& builder) : b_(builder) {}

        // Looks at the lines of the keys first to last - 1 in turn: a new key's for every
        // key, a kept key's for the new keys only.
        void collect(int first, int last) {
            starts.reserve(std::size_t(last - first));
            // The keys' lines lie all over the lists: where the lines of the next keys stand
            // is asked for, then their characters, while this one is looked at. A new short
            // key's line is read from its record, and its records lie in order.
            constexpr int Ahead = 8, FarAhead = 2 * Ahead;
            const auto& keyLines = b_.index_.keyLines_;
            const auto looked = [&](int key) {
                return b_.isNew(key) ? b_.shortNewKey(key) == nullptr
                                     : b_.mayHoldNew(keyLines[std::size_t(key)]);
            };
            for (int key = first; key < last; ++key) {
                if (key + FarAhead < last && looked(key + FarAhead)) {
                    const qsizetype row = keyLines[std::size_t(key) + std::size_t(FarAhead)].row();
                    b_.gestureList_.prefetch(row);
                    b_.nameList_.prefetch(row);
                }
                if (key + Ahead < last && looked(key + Ahead)) {
                    const auto [name, gestures] = b_.textOf(key + Ahead);
                    __builtin_prefetch(name.data());
                    __builtin_prefetch(gestures.data());
                }
                starts.push_back(containedAt(contained.size()));
                if (b_.isNew(key))
                    collectContained(key, b_.lengths_, b_.filter_, false);
                else if (b_.mayHoldNew(keyLines[std::size_t(key)]))
                    collectContained(key, b_.newLengths_, b_.newFilter_, true);
            }
        }

        LargeVector<Contained> contained;
        LargeVector<ContainedAt> starts; // by key: where its contained keys start

    private:
        // Looks at the key's line as written with progress 1 and notes every other key in it
        // that has a name of one of these lengths and passes the filter, or only the new
        // keys among them.
        void collectContained(int own, const std::vector<NameLength>& lengths,
                              const KeyFilter& filter, bool onlyNew) {
            onlyNew_ = onlyNew;
            const auto [name, gestures] = lineOf(own);
            line_.assign(name, gestures);
            // The key itself starts at its own bracket and is never noted; not reading what
            // follows there spares hashing the whole of a very long gesture string.
            const OwnPlace ownPlace{std::size_t(name.size()) + 3, name.size(), gestures.size()};
            line_.forEachBracket([&](std::size_t b) {
                // A line ends with its "]", so a first gesture or that "]" follows every " [".
                line_.reach(b + 3);
                const std::u16string& f = line_.folded();
                const char16_t following = f[b + 2];
                for (const NameLength& nl : lengths) {
                    const std::size_t a = std::size_t(nl.length);
                    if (a > b)
                        break;
                    if (a < b) {
                        const std::size_t from = b - a;
                        if (a != 0 && !nl.mayMatch(f[from], f[b - 1], following))
                            continue;
                        noteNamesAt(from, b, hashOf(from, b), AllDigits, nl, ownPlace);
                        continue;
                    }
                    // The name would start with the progress digit: try each digit in its place.
                    for (int digit = 1; digit <= MaxProgress; ++digit) {
                        const char16_t d = foldCase(char16_t(u'0' + digit));
                        if (!nl.mayMatch(d, f[b - 1], following))
                            continue;
                        const char16_t kept = line_.folded()[0];
                        const std::uint64_t h =
                            hashOf(0, b) + (std::uint64_t(d) - kept) * pow_(b - 1);
                        line_.folded()[0] = d;
                        noteNamesAt(0, b, h, 1u << digit, nl, ownPlace);
                        line_.folded()[0] = kept;
                    }
                }
            });
            tryProbes(own, filter);
        }

        // A place of the line where a key may stand, its hash worked out: the places of a
        // line are asked of the filter, and the few it lets through of the key table, all
        // at once, so that the reads of one line's places, mostly from memory beyond the
        // caches, go on side by side rather than one after the other.
        struct Probe {
            std::uint64_t hash;
            std::size_t from, b;
            qsizetype glen;
            unsigned digits;
            char16_t first; // the digit standing in for the line's first character, or 0
        };

        void tryProbes(int own, const KeyFilter& filter) {
            for (const Probe& p : probes_)
                filter.prefetch(p.hash);
            std::size_t kept = 0;
            const char16_t* const folded = line_.folded().data();
            for (const Probe& p : probes_)
                if (filter.mayHold(p.hash)) {
                    const std::size_t start = p.b + 2;
                    b_.prefetchKey(p.hash, folded[start], p.glen > 1 ? folded[start + 1] : u'\0');
                    probes_[kept++] = p;
                }
            probes_.resize(kept);
            for (const Probe& p : probes_) {
                const char16_t before = line_.folded()[0];
                if (p.first != 0)
                    line_.folded()[0] = p.first;
                noteKey(p.from, p.b, p.glen, p.hash, p.digits, own);
                line_.folded()[0] = before;
            }
            probes_.clear();
        }

        // Names of a length that comes with many gesture lengths are looked up first, so that
        // only their own gesture lengths are tried; the others key by key through the filter.
        void noteNamesAt(std::size_t from, std::size_t b, std::uint64_t nameHash, unsigned digits,
                         const NameLength& nl, const OwnPlace& ownPlace) {
            if (!nl.manyGestureLengths())
                noteKeysAt(from, b, mix(nameHash, b - from), digits, nl.gestureLengths, ownPlace);
            else
                noteNameAt(from, b, nameHash, digits, ownPlace);
        }

        // The hash of the line's folded characters [from, to), which must have been reached.
        std::uint64_t hashOf(std::size_t from, std::size_t to) {
            return line_.prefix(to) - line_.prefix(from) * pow_(to - from);
        }

        // Notes the key of `glen` gestures whose name is the line's [from, b) and whose gestures
        // follow the " [" at b, if there is one, hashed as h.
        void noteKey(std::size_t from, std::size_t b, qsizetype glen, std::uint64_t h,
                     unsigned digits, int own) {
            const std::size_t start = b + 2;
            const char16_t* const folded = line_.folded().data();
            b_.forEachKey(h, folded[start], glen > 1 ? folded[start + 1] : u'\0',
                          [&](const Key& key, int k) {
                              if (key.hash != h || key.nameView().size() != qsizetype(b - from) ||
                                  key.gesturesView().size() != glen || (onlyNew_ && !b_.isNew(k)) ||
                                  !sameKey(key, from, start))
                                  return false;
                              if (k != own)
                                  note(k, digits);
                              return true;
                          });
        }

        // Whether the key's name and gestures, of the sizes the line has room for, are the
        // line's folded characters from `from` and from `start`. A short key is compared with
        // the bytes it keeps, without reading the lists.
        bool sameKey(const Key& key, std::size_t from, std::size_t start) {
            const char16_t* const folded = line_.folded().data();
            if (!key.text.held)
                return equalFolded(folded + from, key.nameView()) &&
                       equalFolded(folded + start, key.gesturesView());
            const std::size_t name = key.nameSize;
            for (std::size_t i = 0; i < name; ++i)
                if (folded[from + i] != key.text.bytes[i])
                    return false;
            for (std::size_t i = 0; i < key.gesturesSize; ++i)
                if (folded[start + i] != key.text.bytes[name + i])
                    return false;
            return true;
        }

        // A name of the given length may end at b, and gestures of these lengths follow it:
        // each possible key there becomes a probe, which tryProbes asks of the filter.
        void noteKeysAt(std::size_t from, std::size_t b, std::uint64_t groupHash, unsigned digits,
                        const LengthSet& gestureLengths, const OwnPlace& ownPlace) {
            const std::size_t a = b - from;
            gestureLengths.forEach([&](qsizetype glen) {
                const std::size_t start = b + 2, end = start + std::size_t(glen);
                if (glen == 0 || end > line_.size())
                    return;
                if (b == ownPlace.bracket && qsizetype(a) == ownPlace.name &&
                    glen == ownPlace.gestures)
                    return; // the row's own key
                line_.reach(end);
                const std::uint64_t h = mix(hashOf(start, end), std::size_t(glen), groupHash);
                probes_.push_back(
                    {h, from, b, glen, digits, from == 0 ? line_.folded()[0] : u'\0'});
            });
        }

        // A name of some group may end at b: note the keys of that group whose gestures follow.
        void noteNameAt(std::size_t from, std::size_t b, std::uint64_t nameHash, unsigned digits,
                        const OwnPlace& ownPlace) {
            const std::size_t a = b - from;
            const std::uint64_t groupHash = mix(nameHash, a);
            b_.groupByName_.forEach(groupHash, [&](int g) {
                const NameGroup& group = b_.groups_[std::size_t(g)];
                if (group.name.size() != qsizetype(a) ||
                    !equalFolded(line_.folded().data() + from, group.name))
                    return false;
                noteKeysAt(from, b, groupHash, digits, group.gestureLengths, ownPlace);
                return true;
            });
        }

        void note(int key, unsigned digits) {
            for (std::size_t i = starts.back(); i < contained.size(); ++i)
                if (contained[i].key == key) {
                    contained[i].digits |= digits;
                    return;
                }
            contained.push_back({key, digits});
        }

        // The key's name and gestures: a new short key's are its folded characters, which fold
        // to themselves, and the line is only read folded (FoldedLine), so it reads as the
        // row's own text would.
        std::pair<QStringView, QStringView> lineOf(int key) {
            const Key* const record = b_.shortNewKey(key);
            if (record == nullptr)
                return b_.textOf(key);
            const std::size_t name = record->nameSize, gestures = record->gesturesSize;
            std::copy_n(record->text.bytes.begin(), name + gestures, shortLine_.begin());
            return {QStringView(shortLine_.data(), qsizetype(name)),
                    QStringView(shortLine_.data() + name, qsizetype(gestures))};
        }

        const Builder& b_;
        std::array<char16_t, ShortText::Room> shortLine_{};
        FoldedLine line_;
        Powers pow_;
        std::vector<Probe> probes_;
        bool onlyNew_ = false;
    };
};

void SpellbookIndex::Builder::takeRuns(std::size_t partNumber, const Coverage& coverage) {
    const ItemList& gestureList = gestureList_;
    const ItemList& nameList = nameList_;
    Part& part = parts[partNumber];
    const qsizetype rows = index_.rows_;
    // A big growth's tables get room at once for a key and a run on about every row it takes
    // in this part: doubled as they fill, they would be copied again and again, each time to
    // memory the system has yet to hand out. Room costs address space only: memory is taken
    // where keys and runs are written. Room the system will not give is done without.
    if (const std::size_t room = keyParts_.rowsIn(coverage, partNumber); room > 0) {
        const std::size_t more = room + room / 8 + 4096; // the count is of a sample
        try {
            part.keys.reserve(part.keys.size() + more);
            part.ids.reserve(part.ids.size() + more);
            part.lines.reserve(part.lines.size() + more);
            // Part 0's runs become the index's when it has no keys yet (joinRuns).
            part.runs.reserve(partNumber == 0 && keptKeys_ == 0 ? std::size_t(rows)
                                                                : part.runs.size() + more);
        } catch (const std::bad_alloc&) {
        }
    }
    // Part 0 notes the second bytes that the rows of a lead byte have, for the lead bytes the
    // growth does not take whole.
    const bool notesPresent = partNumber == 0;
    // The rows are taken in batches, three at a time at three steps: while one batch's rows
    // are hashed and their slots asked for, the keys that the slots of the batch before hold
    // are asked for, and the batch before that, whose keys have come, is taken. The memory
    // the lookups read, far more than the caches hold, thus comes while other rows are worked
    // on rather than while the processor waits for it. A row whose key a row before it brought
    // in after its slot was read is looked up again on its own.
    struct Pending {
        Row row;
        qsizetype at;
        int key;
    };
    constexpr std::size_t Batch = 64;
    struct Stage {
        std::array<Pending, Batch> rows{};
        std::size_t count = 0;
    };
    std::array<Stage, 3> stages;
    const auto* lead = reinterpret_cast<const unsigned char*>(gestureList.leadBytes().data());
    // The rows are classed 64 at a time, in one pass, by bit masks: which ones are of this
    // part, which of the other, and which must be read to tell (their lead byte leaves the
    // part or the coverage to the second gesture, or part 0 notes the second bytes of the
    // lead); then, of the rows of this part, those unlike the covered row before are taken.
    // Which part a row is in is as unforeseeable as the rows: half of a big list's rows may
    // go either way, and a branch on each would mostly go the wrong way. The rows of the
    // other part are not read at all.
    enum : unsigned char { Mine = 1, Theirs = 2, Read = 4 };
    std::array<unsigned char, 256> classOf{};
    for (std::size_t l = coverage.leads()._Find_first(); l < classOf.size();
         l = coverage.leads()._Find_next(l)) {
        const int of = keyParts_.ofLead(static_cast<unsigned char>(l));
        // A lead every pair of which this growth covers needs no second bytes noted: every
        // history's tries of it are covered.
        const bool whole = coverage.seconds(static_cast<unsigned char>(l)).all();
        classOf[l] = !whole || of < 0 ? Read : std::size_t(of) == partNumber ? Mine : Theirs;
    }
    std::array<std::array<std::uint64_t, 4>, 256> seconds{}; // the second bytes met, by lead
    qsizetype base = -64;                                    // the block's first row
    std::uint64_t left = 0;                                  // own rows not taken yet
    const bool split = keyParts_.split();                    // else every row is of part 0
    // The covered row this part read last, and the last covered row of the blocks before,
    // whichever part it is in: a row like the covered row before it adds nothing, and a row
    // of the other part is like no row of this one.
    struct Before {
        QStringView name, gestures;
        qsizetype row = -1;
    } kept;
    qsizetype lastCovered = -1;
    const auto classify = [&] {
        // Worked on in locals, which the compiler keeps in registers across the block.
        Before before = kept;
        std::uint64_t own = 0;
        base += 64;
        const qsizetype n = std::min<qsizetype>(64, rows - base);
        std::uint64_t mine = 0, theirs = 0, read = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const unsigned c = classOf[lead[base + i]];
            mine |= std::uint64_t(c & Mine) << i;
            theirs |= std::uint64_t((c & Theirs) >> 1) << i;
            read |= std::uint64_t(c >> 2) << i;
        }
        std::uint64_t covered = mine | theirs;
        for (std::uint64_t looked = mine | read; looked != 0; looked &= looked - 1) {
            const int i = std::countr_zero(looked);
            const std::uint64_t bit = std::uint64_t(1) << i;
            const qsizetype row = base + i;
            const QStringView gestures = gestureList.at(row);
            const QStringView name = nameList.at(row);
            bool ofThis = true;
            // A lead byte to be read is rare in a big list indexed whole: the branch mostly
            // goes one way.
            if (read & bit) {
                const unsigned char first = lead[row];
                // The first two characters are read whatever the row's length: the
                // characters that follow an item, or the 0 that ends a list's characters,
                // are there to read.
                const auto* g = reinterpret_cast<const char16_t*>(gestures.data());
                const bool any = !gestures.isEmpty(), two = gestures.size() > 1;
                const char16_t c1 = g[std::size_t(two)];
                const unsigned char second =
                    two ? static_cast<unsigned char>(std::min<char16_t>(c1, ItemList::OtherLead))
                        : 0;
                // A list has few pairs, met again and again: a pair met before is not written
                // again, which would make each row wait for the row before it to have written.
                if (std::uint64_t& met = seconds[first][second >> 6];
                    notesPresent && !((met >> (second & 63)) & 1))
                    met |= std::uint64_t(1) << (second & 63);
                if (!coverage.covers(first, second))
                    continue;
                covered |= bit;
                ofThis = !split || keyParts_.ofFolded(foldCase(g[0]), two ? foldCase(c1) : u'\0',
                                                      any) == partNumber;
            }
            const std::uint64_t below = covered & (bit - 1);
            const qsizetype previous =
                below != 0 ? base + 63 - std::countl_zero(below) : lastCovered;
            // Most rows of a big list are like the row before or most are not: the branch
            // on the texts mostly goes one way.
            const bool alike = sameText(gestures, before.gestures) && sameText(name, before.name) &&
                               previous == before.row && previous >= 0;
            before = {name, gestures, row};
            own |= std::uint64_t(ofThis && !alike) << i;
        }
        if (covered != 0)
            lastCovered = base + 63 - std::countl_zero(covered);
        kept = before;
        left = own;
    };
    const auto produce = [&](Pending& p) {
        while (left == 0) {
            if (base + 64 >= rows)
                return false;
            classify();
        }
        const qsizetype row = base + std::countr_zero(left);
        left &= left - 1;
        const QStringView gestures = gestureList.at(row);
        const QStringView name = nameList.at(row);
        p = {hashed(name, gestures), row, -1};
        part.prepareSlot(p.row);
        return true;
    };
    const auto hash = [&](Stage& stage) {
        stage.count = 0;
        while (stage.count < Batch && produce(stage.rows[stage.count]))
            ++stage.count;
    };
    const auto lookUp = [&](Stage& stage) {
        for (std::size_t i = 0; i < stage.count; ++i) {
            const int k = part.keyByParts.first(stage.rows[i].row.keyHash);
            stage.rows[i].key = k;
            if (k >= 0)
                __builtin_prefetch(&part.keys[std::size_t(k)]);
        }
    };
    // A key too long to keep its text beside its hash is compared with its characters in the
    // lists, which are asked for once its record has come.
    const auto askForTexts = [&](const Stage& stage) {
        for (std::size_t i = 0; i < stage.count; ++i)
            if (const int k = stage.rows[i].key; k >= 0) {
                const Key& key = part.keys[std::size_t(k)];
                if (!key.text.held) {
                    __builtin_prefetch(key.gestures);
                    __builtin_prefetch(key.name);
                }
            }
    };
    const auto take = [&](Stage& stage) {
        for (std::size_t i = 0; i < stage.count; ++i) {
            const Pending& p = stage.rows[i];
            const int key =
                p.key >= 0 && part.matches(p.row, p.key) ? p.key : part.keyOf(p.row, p.at);
            if (const int s = p.row.spelling; s >= 0) {
                std::uint64_t& kept = part.keys[std::size_t(key)].spellings;
                if (kept & Supersets[std::size_t(s)])
                    continue;
                kept |= std::uint64_t(1) << s;
            }
            part.runs.emplace_back(p.at, key, p.row.gestures);
        }
    };
    hash(stages[0]);
    lookUp(stages[0]);
    hash(stages[1]);
    // Once a batch comes out short the rows are all hashed, and the batches after it empty.
    for (std::size_t t = 0; stages[t % 3].count > 0; ++t) {
        stopOrWait();
        askForTexts(stages[t % 3]);
        lookUp(stages[(t + 1) % 3]);
        hash(stages[(t + 2) % 3]);
        take(stages[t % 3]);
    }
    if (notesPresent)
        for (std::size_t f = coverage.leads()._Find_first(); f < coverage.leads().size();
             f = coverage.leads()._Find_next(f))
            for (std::size_t w = 0; w < seconds[f].size(); ++w)
                for (std::uint64_t bits = seconds[f][w]; bits != 0; bits &= bits - 1)
                    present_[f][w * 64 + std::size_t(std::countr_zero(bits))] = true;
}

void SpellbookIndex::Builder::takeKeptKeys(std::size_t partNumber, const Firsts& firsts) {
    Part& part = parts[partNumber];
    part.taken.resize((std::size_t(keptKeys_) + 63) / 64, 0);
    // The runs are read in order, the kept ones among them (all of them but the new ones once
    // the parts are joined); the rows of those taken are asked for ahead.
    const InOrderVector<Run>& runs = index_.runs_;
    const std::size_t count = runs.size();
    constexpr std::size_t Ahead = 16;
    const auto wanted = [&](const Run& run) {
        if (run.key >= keptKeys_ || (part.taken[std::size_t(run.key) / 64] >> (run.key % 64)) & 1)
            return false;
        const auto [first, second] = foldedHead(run);
        return firsts.has(first) && keyParts_.of(first, second) == partNumber;
    };
    for (std::size_t i = 0; i < count; ++i) {
        if (i + Ahead < count) {
            const qsizetype row = runs[i + Ahead].row();
            gestureList_.prefetch(row);
            nameList_.prefetch(row);
        }
        if (i % 4096 == 0)
            stopOrWait();
        const Run& run = runs[i];
        if (!wanted(run))
            continue;
        part.taken[std::size_t(run.key) / 64] |= std::uint64_t(1) << (run.key % 64);
        const qsizetype row = run.row();
        part.add(hashed(nameList_.at(row), gestureList_.at(row)), run.key, row);
    }
}

void SpellbookIndex::Builder::takeKeptKeys(const Firsts& firsts) {
    if (keptKeys_ == 0 || (firsts.bytes.none() && !firsts.wide))
        return;
    constexpr std::size_t ManyRuns = 1 << 16;
    runBoth(
        keyParts_.split() && keptRuns_ >= ManyRuns, [&] { takeKeptKeys(0, firsts); },
        [&] {
            if (keyParts_.split())
                takeKeptKeys(1, firsts);
        });
}

template <typename WithKeys> void SpellbookIndex::Builder::joinParts(WithKeys&& withKeys) {
    // The new keys are numbered after the kept ones, part 0's first. Then the index notes
    // them on one thread while the runs are merged on the other.
    int next = keptKeys_;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        LargeVector<int>& ids = parts[p].ids;
        newIdFrom_[p] = next;
        for (int& id : ids)
            if (id < 0)
                id = next++;
        newAt_[p] = ids.size() - std::size_t(next - newIdFrom_[p]);
    }
    const int newKeys = next - keptKeys_;
    index_.keyCount_ = next;
    constexpr std::size_t Many = 1 << 16;
    const bool both =
        std::size_t(newKeys) >= Many && parts[0].runs.size() + parts[1].runs.size() >= Many;
    // Without kept keys, nothing that follows the keys reads the runs (there are no kept
    // keys to take again by their runs), so the merge goes on beside the keys' filters and
    // the look at their lines rather than holding them up.
    const bool besideMerge = keptKeys_ == 0;
    runBoth(
        both,
        [&] {
            noteNewKeys(newKeys);
            if (besideMerge)
                withKeys();
        },
        [&] { joinRuns(); });
    if (!besideMerge)
        withKeys();
}

void SpellbookIndex::Builder::noteNewKeys(int newKeys) {
    // A part's new keys are the last of its keys, numbered in their order, part 0's first. An
    // index without keys has none to take into the parts either: the first part with keys
    // holds only new ones, and its notes are the index's as they stand.
    InOrderVector<KeyLine>& keyLines = index_.keyLines_;
    for (std::size_t p = 0; p < parts.size(); ++p) {
        InOrderVector<KeyLine>& lines = parts[p].lines;
        if (keyLines.empty()) {
            keyLines.swap(lines);
            continue;
        }
        keyLines.reserve(std::size_t(keptKeys_) + std::size_t(newKeys));
        keyLines.insert(keyLines.end(), lines.begin() + std::ptrdiff_t(newAt_[p]), lines.end());
    }
}

void SpellbookIndex::Builder::joinRuns() {
    // The kept runs and each part's new ones merged by row, in place from the end. The runs
    // are given room once for a run on every row, which no index outgrows: memory is taken
    // only where runs are written, and a growth neither copies the kept runs to fresh memory
    // nor takes them twice.
    //
    // An index without keys has no runs either, and part 0's keys are then numbered first,
    // from 0, in the part's own order: its runs are the index's as they stand, and only part
    // 1's are merged into them. Part 0 of a big list has room for a run on every row (takeRuns),
    // so its runs are neither copied nor written to fresh memory.
    static_assert(KeyParts::Count == 2);
    InOrderVector<Run>& runs = index_.runs_;
    if (parts[0].runs.empty() && parts[1].runs.empty())
        return;
    if (keptKeys_ == 0)
        runs.swap(parts[0].runs);
    const InOrderVector<Run>& a = parts[0].runs;
    const InOrderVector<Run>& b = parts[1].runs;
    const std::size_t inPlace = runs.size();
    runs.reserve(std::max(inPlace + a.size() + b.size(), std::size_t(index_.rows_)));
    for (std::size_t n = a.size() + b.size(); n > 0; --n)
        runs.push_back(a.empty() ? b.front() : a.front());
    std::size_t to = runs.size(), k = inPlace, i = a.size(), j = b.size();
    while (i > 0 || j > 0) {
        const qsizetype rk = k > 0 ? runs[k - 1].row() : -1;
        const qsizetype ra = i > 0 ? a[i - 1].row() : -1;
        const qsizetype rb = j > 0 ? b[j - 1].row() : -1;
        if (rk > ra && rk > rb) {
            runs[--to] = runs[--k];
        } else if (ra > rb) {
            runs[--to] = a[--i];
            runs[to].key = parts[0].ids[std::size_t(runs[to].key)];
        } else {
            runs[--to] = b[--j];
            runs[to].key = parts[1].ids[std::size_t(runs[to].key)];
        }
    }
    for (Part& part : parts)
        InOrderVector<Run>().swap(part.runs);
}

SpellbookIndex::Builder::Firsts SpellbookIndex::Builder::followingOtherBrackets() const {
    Firsts firsts;
    // A line is "N: name [gestures]": a "[" of the name follows a blank when the character
    // before it in the name, or the ": " before the name, is one, and one of the gestures
    // when the gestures hold a blank before it; the own " [" lies between the two.
    const auto look = [&](QStringView piece, char16_t before, char16_t after) {
        for (qsizetype i = piece.indexOf(u'['); i >= 0; i = piece.indexOf(u'[', i + 1)) {
            if ((i > 0 ? piece[i - 1].unicode() : before) != u' ')
                continue;
            firsts.add(foldCase(i + 1 < piece.size() ? piece[i + 1].unicode() : after));
        }
    };
    for (int id = keptKeys_; id < index_.keyCount_; ++id) {
        if (!index_.keyLines_[std::size_t(id)].readAlways)
            continue;
        const auto [name, gestures] = textOf(id);
        look(name, u' ', u' ');
        look(gestures, u'[', u']');
    }
    return firsts;
}

void SpellbookIndex::Builder::finishKeys() {
    lengths_.clear();
    newLengths_.clear();
    for (const Part& part : parts) {
        for (const NameLength& nl : part.lengths)
            merge(lengths_, nl);
        for (const NameLength& nl : part.newLengths)
            merge(newLengths_, nl);
    }
    std::size_t inTables = 0;
    for (const Part& part : parts)
        inTables += part.keys.size();
    // The new keys' own filter and pairs serve only to look at the lines of kept keys: a
    // first growth has none, and does without them.
    const bool keptAny = keptKeys_ > 0;
    filter_ = KeyFilter(inTables);
    newFilter_ = KeyFilter(keptAny ? newKeys() : 0);
    newPairs_.reset();
    // Whether names of a length come with many gesture lengths, looked up by the lengths
    // below 256 rather than sought among the lengths for every key.
    std::bitset<256> manyLengths;
    for (const NameLength& nl : lengths_)
        if (nl.length < 256 && nl.manyGestureLengths())
            manyLengths.set(std::size_t(nl.length));
    const auto withManyLengths = [&](std::size_t name) {
        return name < 256 ? manyLengths[name]
                          : lengthOf(lengths_, qsizetype(name)).manyGestureLengths();
    };
    // The filter over all keys on one thread; the one over the new keys, their pairs and the
    // names' groups on the other.
    constexpr std::size_t ManyKeys = 1 << 11;
    runBoth(
        inTables >= ManyKeys,
        [&] {
            for (const Part& part : parts)
                for (std::size_t k = 0; k < part.keys.size(); ++k)
                    filter_.add(part.keys[k].hash);
        },
        [&] {
            for (const Part& part : parts)
                for (std::size_t k = 0; k < part.keys.size(); ++k) {
                    const Key& key = part.keys[k];
                    if (withManyLengths(key.nameSize))
                        addToGroup(key);
                    if (!keptAny || !isNew(part.ids[k]))
                        continue;
                    newFilter_.add(key.hash);
                    // A short key's folded gestures are beside it; a long one's are read.
                    const auto folded = [&](std::size_t i) -> char16_t {
                        if (i >= key.gesturesSize)
                            return u'\0';
                        return key.text.held ? key.text.bytes[key.nameSize + i]
                                             : foldCase(key.gestures[i]);
                    };
                    const char16_t first = folded(0), second = folded(1);
                    if (first < 256 && second < 256)
                        newPairs_[std::size_t(first) << 8 | second] = true;
                }
        });
}

void SpellbookIndex::Builder::collectContained() {
    // Each key's line is looked at once, the first half of the keys and the second half on
    // two threads.
    constexpr std::size_t ManyKeys = 1 << 11;
    const int keyCount = index_.keyCount_;
    const int middle = keyCount / 2;
    Reader readers[2] = {Reader(*this), Reader(*this)};
    runBoth(
        std::size_t(keyCount) >= ManyKeys, [&] { readers[0].collect(0, middle); },
        [&] { readers[1].collect(middle, keyCount); });
    // A kept key keeps what it contained, and adds the new keys its line holds.
    LargeVector<ContainedAt> from;
    LargeVector<Contained> contained;
    from.reserve(std::size_t(keyCount) + 1);
    contained.reserve(containedAt(index_.contained_.size() + readers[0].contained.size() +
                                  readers[1].contained.size()));
    const LargeVector<ContainedAt>& keptFrom = index_.containedFrom_;
    for (int key = 0; key < keyCount; ++key) {
        from.push_back(ContainedAt(contained.size()));
        if (!isNew(key))
            contained.insert(contained.end(),
                             index_.contained_.begin() + std::ptrdiff_t(keptFrom[std::size_t(key)]),
                             index_.contained_.begin() +
                                 std::ptrdiff_t(keptFrom[std::size_t(key) + 1]));
        const Reader& reader = readers[key < middle ? 0 : 1];
        const std::size_t at = std::size_t(key < middle ? key : key - middle);
        const std::size_t end =
            at + 1 < reader.starts.size() ? reader.starts[at + 1] : reader.contained.size();
        contained.insert(contained.end(),
                         reader.contained.begin() + std::ptrdiff_t(reader.starts[at]),
                         reader.contained.begin() + std::ptrdiff_t(end));
    }
    from.push_back(ContainedAt(contained.size()));
    index_.containedFrom_.swap(from);
    index_.contained_.swap(contained);
}

bool SpellbookIndex::Builder::grow(const Coverage& fresh) {
    // The kept keys that a new row may repeat have its first gesture, folded. A lead byte
    // that stands for characters of 255 or more may fold to any.
    Firsts firsts;
    const Leads& leads = fresh.leads();
    for (std::size_t l = leads._Find_first(); l < leads.size(); l = leads._Find_next(l)) {
        if (l == ItemList::OtherLead) {
            firsts.bytes.set();
            firsts.wide = true;
            break;
        }
        firsts.add(foldCase(char16_t(l)));
    }
    try {
        takeKeptKeys(firsts);
        // A second thread pays for itself only over many rows.
        constexpr std::size_t ManyRows = 1 << 16;
        const bool split = keyParts_.split();
        runBoth(
            split && keyParts_.rowsIn(fresh) >= 2 * ManyRows, [&] { takeRuns(0, fresh); },
            [&] {
                if (split)
                    takeRuns(1, fresh);
            });
    } catch (const Stopped&) {
        return false;
    }
    std::unique_lock<std::mutex> lock;
    if (sharing_.changing)
        lock = std::unique_lock(*sharing_.changing);
    if (sharing_.stop.stop_requested())
        return false;
    changing_ = true;
    try {
        for (std::size_t l = leads._Find_first(); l < leads.size(); l = leads._Find_next(l))
            index_.present_[l] = present_[l];
        joinParts([&] {
            // Rows that bring no key add nothing to any line, and no line gains a key.
            if (newKeys() == 0)
                return;
            // A new line holds kept keys at its own " [", which start as the new rows do, and
            // at any other " [" it has.
            Firsts more = followingOtherBrackets();
            more.bytes &= ~firsts.bytes;
            more.wide = more.wide && !firsts.wide;
            takeKeptKeys(more);
            finishKeys();
            collectContained();
        });
        finishRuns();
        index_.coverage_.add(fresh);
    } catch (...) {
        index_.halfGrown_ = true;
        throw;
    }
    return true;
}

void SpellbookIndex::Builder::finishRuns() {
    // A run of a key that a run before it holds the spelling of can never be listed: the
    // earlier one lets through every history this one does, and any that lets this one
    // through lets the earlier one's first gestures through too, so the index covers it.
    // Such runs came with this growth, or are kept runs that a new run before them holds.
    // Which runs go is as unforeseeable as their spellings, so none is a branch, and the
    // tables of the runs ahead are asked for while this one is looked at.
    InOrderVector<Run>& runs = index_.runs_;
    const LargeVector<ContainedAt>& containedFrom = index_.containedFrom_;
    constexpr std::size_t Ahead = 16;
    const auto containsOthers = [&](std::size_t key) {
        return containedFrom[key + 1] > containedFrom[key];
    };
    // The first growth's runs were each kept only when no run of its key before it held its
    // spelling (takeRuns), and a key's runs are all of one part: none goes, and the runs are
    // only told whether they contain keys, in two halves side by side when they are many.
    if (keptRuns_ == 0) {
        const auto note = [&](std::size_t from, std::size_t to) {
            for (std::size_t i = from; i < to; ++i) {
                if (i + Ahead < to)
                    __builtin_prefetch(&containedFrom[std::size_t(runs[i + Ahead].key)]);
                const auto key = std::size_t(runs[i].key);
                runs[i].containsOthers = containsOthers(key);
            }
        };
        constexpr std::size_t ManyRuns = 1 << 16;
        const std::size_t middle = runs.size() / 2;
        runBoth(
            runs.size() >= ManyRuns, [&] { note(0, middle); }, [&] { note(middle, runs.size()); });
        return;
    }
    LargeVector<std::uint64_t> spelt(std::size_t(index_.keyCount_), 0);
    std::size_t to = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i + Ahead < runs.size()) {
            const auto ahead = std::size_t(runs[i + Ahead].key);
            __builtin_prefetch(&spelt[ahead]);
            __builtin_prefetch(&containedFrom[ahead]);
        }
        Run run = runs[i];
        const auto key = std::size_t(run.key);
        const int s = spellingOf(run);
        const std::uint64_t held = spelt[key];
        // A spelling held already adds nothing when noted again.
        const bool dropped = s >= 0 && (held & Supersets[std::size_t(s)]) != 0;
        spelt[key] = held | (s >= 0 ? std::uint64_t(1) << s : 0);
        run.containsOthers = containsOthers(key);
        runs[to] = run;
        to += dropped ? 0 : 1;
    }
    runs.erase(runs.begin() + std::ptrdiff_t(to), runs.end());
}

bool SpellbookIndex::covers(const Tries& tries, const Leads& present) const {
    for (std::size_t t = 0; t < tries.count; ++t) {
        const Leads firsts = tries.firsts[t] & present & ~coverage_.wholeLeads();
        if (firsts.none())
            continue;
        if ((firsts & ~coverage_.leads()).any())
            return false;
        for (std::size_t f = firsts._Find_first(); f < firsts.size(); f = firsts._Find_next(f))
            if ((tries.seconds[t] & present_[f] & ~coverage_.seconds(static_cast<unsigned char>(f)))
                    .any())
                return false;
    }
    return true;
}

SpellbookIndex::Shape SpellbookIndex::shapeOf(QStringView name, QStringView gestures) {
    const int following = int(std::min<qsizetype>(MaxProgress, gestures.size() + 1));
    char16_t next[MaxProgress];
    for (int i = 0; i < following; ++i)
        next[i] = i < gestures.size() ? foldCase(gestures[i].unicode()) : u']';
    const Packed head = pack(next, following);
    // A line too long for these columns is left to the highlighting to read for itself.
    const bool fits = name.size() + 4 <= std::numeric_limits<std::int32_t>::max();
    // The line's texts are mostly a few characters: a plain loop looks through them faster
    // than a call to a general search.
    const auto holdsBracket = [](QStringView text) {
        return std::find(text.utf16(), text.utf16() + text.size(), u'[') !=
               text.utf16() + text.size();
    };
    return SpellbookIndex::Shape{head.low, head.high, fits ? std::int32_t(name.size() + 4) : 0,
                                 std::int16_t(following),
                                 fits && !holdsBracket(name) && !holdsBracket(gestures)};
}

SpellbookIndex::SpellbookIndex(const ItemList& gestureList, const ItemList& nameList)
    : rows_(std::min(gestureList.count(), nameList.count())) {
    containedFrom_.push_back(0);
}

SpellbookIndex::~SpellbookIndex() = default;

bool SpellbookIndex::grow(const ItemList& gestureList, const ItemList& nameList,
                          const Coverage& more, const Sharing& sharing) {
    const Coverage fresh = more.without(coverage_);
    if (fresh.leads().none())
        return true;
    // The keys are shared out between two parts once for the lists, when a growth first has
    // rows to take: a list none of whose rows a history lets through is not read for it.
    constexpr std::size_t ManyRows = 1 << 17;
    if (!keyParts_)
        keyParts_ = std::make_unique<KeyParts>(gestureList, rows_, ManyRows);
    return Builder(*this, *keyParts_, gestureList, nameList, sharing).grow(fresh);
}

} // namespace quorvane::combo::detail
