#include "SpellbookIndex.h"

#include "FlatMultiMap.h"
#include "FoldedLine.h"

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
    return a.size() == b.size() &&
           (a.isEmpty() ||
            std::memcmp(a.data(), b.data(), std::size_t(a.size()) * sizeof(QChar)) == 0);
}

} // namespace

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

private:
    std::size_t word(std::uint64_t hash) const { return std::size_t(hash >> shift_); }
    static std::uint64_t bits(std::uint64_t hash) {
        return (std::uint64_t(1) << (hash & 63)) | (std::uint64_t(1) << ((hash >> 6) & 63)) |
               (std::uint64_t(1) << ((hash >> 12) & 63));
    }
    LargeVector<std::uint64_t> words_;
    int shift_ = 58;
};

// Tells the rows' keys apart and finds the keys that each key's line contains. Its tables
// serve the building only and go when the index is built.
class SpellbookIndex::Builder {
public:
    explicit Builder(SpellbookIndex& index) : index_(index) {}

    // A row's parts and the hashes its key is looked up by.
    struct Row {
        QStringView name, gestures;
        std::uint64_t nameHash = 0, keyHash = 0;
    };
    static Row hashed(QStringView name, QStringView gestures) {
        const std::uint64_t nameHash = mix(hashFolded(name), std::uint64_t(name.size()));
        return {name, gestures, nameHash,
                mix(hashFolded(gestures), std::uint64_t(gestures.size()), nameHash)};
    }

    // What looking up a row's key will read, asked of the memory ahead of the lookup: the
    // tables are far bigger than the caches, and a lookup that waits for one place after
    // another spends most of its time waiting. Each step reads what the step before brought.
    void prepareSlot(const Row& row) const { keyByParts_.prefetch(row.keyHash); }
    void prepareKey(const Row& row) const {
        if (const int k = keyByParts_.first(row.keyHash); k >= 0)
            __builtin_prefetch(&keys_[std::size_t(k)]);
    }
    // Returns the key the lookup will most likely find, or -1.
    int prepareText(const Row& row) const {
        const int k = keyByParts_.first(row.keyHash);
        if (k >= 0) {
            const Key& key = keys_[std::size_t(k)];
            __builtin_prefetch(key.gestures);
            __builtin_prefetch(key.name);
        }
        return k;
    }

    // The row's key, found or numbered anew. A key that came before is found by one lookup
    // of its name and gestures together, most rows of a big list repeating an earlier key;
    // a key keeps its own spelling and hash, so that confirming it reads nothing else. The
    // key that prepareText found is tried first.
    int keyOf(const Row& row, int likely) {
        const QStringView name = row.name, gestures = row.gestures;
        const std::uint64_t h = row.keyHash;
        const auto matches = [&](int k) {
            const Key& key = keys_[std::size_t(k)];
            return key.hash == h && key.gesturesView().size() == gestures.size() &&
                   key.nameView().size() == name.size() &&
                   equalFolded(key.gesturesView(), gestures) && equalFolded(key.nameView(), name);
        };
        if (likely >= 0 && matches(likely))
            return likely;
        int found = -1;
        keyByParts_.forEach(h, [&](int k) {
            if (matches(k))
                found = k;
            return found >= 0;
        });
        if (found < 0) {
            found = index_.keyCount_++;
            keys_.push_back(Key(name, gestures, h));
            keyByParts_.insert(h, found);
            NameLength& length = lengthOf(name.size());
            length.gestureLengths.add(gestures.size());
            if (!name.isEmpty()) {
                const char16_t first = foldCase(name.front().unicode());
                const char16_t last = foldCase(name.back().unicode());
                length.edges[first & 63] |= std::uint64_t(1) << (last & 63);
            }
        }
        return found;
    }

    // Called once every key is known, before any line is looked at: the filter over all keys,
    // and the names of the lengths that come with many gesture lengths in groups, each with
    // the gesture lengths of its own keys.
    void finishKeys() {
        filter_ = KeyFilter(keys_.size());
        for (const Key& key : keys_) {
            filter_.add(key.hash);
            const QStringView name = key.nameView();
            if (lengthOf(name.size()).gestureLengths.count() > FewLengths) {
                const int g = groupOf(name, mix(hashFolded(name), std::uint64_t(name.size())));
                groups_[std::size_t(g)].gestureLengths.add(qsizetype(key.gesturesSize));
            }
        }
    }

    // Looks at the row's line as written with progress 1 and notes every other key in it.
    void collectContained(int own, QStringView name, QStringView gestures) {
        line_.assign(name, gestures);
        // The row's own key starts at its own bracket and is never noted; not reading what
        // follows there spares hashing the whole of a very long gesture string.
        const OwnPlace ownPlace{std::size_t(name.size()) + 3, name.size(), gestures.size()};
        line_.forEachBracket([&](std::size_t b) {
            line_.reach(b);
            const std::u16string& f = line_.folded();
            for (const NameLength& nl : lengths_) {
                const std::size_t a = std::size_t(nl.length);
                if (a > b)
                    break;
                if (a < b) {
                    const std::size_t from = b - a;
                    if (a != 0 && !nl.mayMatch(f[from], f[b - 1]))
                        continue;
                    noteNamesAt(from, b, hashOf(from, b), AllDigits, nl, own, ownPlace);
                    continue;
                }
                // The name would start with the progress digit: try each digit in its place.
                for (int digit = 1; digit <= MaxProgress; ++digit) {
                    const char16_t d = foldCase(char16_t(u'0' + digit));
                    if (!nl.mayMatch(d, line_.folded()[b - 1]))
                        continue;
                    const char16_t kept = line_.folded()[0];
                    const std::uint64_t h = hashOf(0, b) + (std::uint64_t(d) - kept) * pow_(b - 1);
                    line_.folded()[0] = d;
                    noteNamesAt(0, b, h, 1u << digit, nl, own, ownPlace);
                    line_.folded()[0] = kept;
                }
            }
        });
    }

private:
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
    // A key's first spelling and its hash, in half a cache line: every row's lookup reads
    // one, and one that straddled two lines would wait for both.
    struct alignas(32) Key {
        Key(QStringView name, QStringView gestures, std::uint64_t hash)
            : hash(hash), name(reinterpret_cast<const char16_t*>(name.data())),
              gestures(reinterpret_cast<const char16_t*>(gestures.data())),
              nameSize(std::uint32_t(name.size())), gesturesSize(std::uint32_t(gestures.size())) {}
        QStringView nameView() const { return {name, qsizetype(nameSize)}; }
        QStringView gesturesView() const { return {gestures, qsizetype(gesturesSize)}; }
        std::uint64_t hash;
        const char16_t* name;
        const char16_t* gestures;
        // A list holds at most ItemList::MaxCharacters characters, so sizes fit in 32 bits.
        std::uint32_t nameSize, gesturesSize;
    };
    // The lengths that names come in, each with a quick filter on the folded first and last
    // characters of the names of that length, which rules out most places without hashing,
    // and the lengths of the gesture strings that come with such names.
    struct NameLength {
        qsizetype length;
        std::array<std::uint64_t, 64> edges{};
        LengthSet gestureLengths;
        bool mayMatch(char16_t first, char16_t last) const {
            return (edges[first & 63] >> (last & 63)) & 1;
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

    NameLength& lengthOf(qsizetype n) {
        auto at = std::lower_bound(lengths_.begin(), lengths_.end(), n,
                                   [](const NameLength& l, qsizetype m) { return l.length < m; });
        if (at == lengths_.end() || at->length != n)
            at = lengths_.insert(at, NameLength{n, {}, {}});
        return *at;
    }

    // Names of a length that comes with many gesture lengths are looked up first, so that
    // only their own gesture lengths are tried; the others key by key through the filter.
    void noteNamesAt(std::size_t from, std::size_t b, std::uint64_t nameHash, unsigned digits,
                     const NameLength& nl, int own, const OwnPlace& ownPlace) {
        if (nl.gestureLengths.count() <= FewLengths)
            noteKeysAt(from, b, mix(nameHash, b - from), digits, nl.gestureLengths, own, ownPlace);
        else
            noteNameAt(from, b, nameHash, digits, own, ownPlace);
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

    // The hash of the line's folded characters [from, to), which must have been reached.
    std::uint64_t hashOf(std::size_t from, std::size_t to) {
        return line_.prefix(to) - line_.prefix(from) * pow_(to - from);
    }

    // A name of the given length may end at b, with few gesture lengths to follow it: each
    // possible key there is asked of the filter, and only a "maybe" reaches the key table.
    void noteKeysAt(std::size_t from, std::size_t b, std::uint64_t groupHash, unsigned digits,
                    const LengthSet& gestureLengths, int own, const OwnPlace& ownPlace) {
        const std::size_t a = b - from;
        gestureLengths.forEach([&](qsizetype glen) {
            const std::size_t start = b + 2, end = start + std::size_t(glen);
            if (end > line_.size())
                return;
            if (b == ownPlace.bracket && qsizetype(a) == ownPlace.name && glen == ownPlace.gestures)
                return; // the row's own key
            line_.reach(end);
            const std::uint64_t h = mix(hashOf(start, end), std::size_t(glen), groupHash);
            if (!filter_.mayHold(h))
                return;
            const char16_t* const folded = line_.folded().data();
            keyByParts_.forEach(h, [&](int k) {
                const Key& key = keys_[std::size_t(k)];
                if (key.hash != h || key.nameView().size() != qsizetype(a) ||
                    key.gesturesView().size() != glen ||
                    !equalFolded(folded + from, key.nameView()) ||
                    !equalFolded(folded + start, key.gesturesView()))
                    return false;
                if (k != own)
                    note(k, digits);
                return true;
            });
        });
    }

    // A name of some group may end at b: note the keys of that group whose gestures follow.
    void noteNameAt(std::size_t from, std::size_t b, std::uint64_t nameHash, unsigned digits,
                    int own, const OwnPlace& ownPlace) {
        const std::size_t a = b - from;
        const std::uint64_t groupHash = mix(nameHash, a);
        groupByName_.forEach(groupHash, [&](int g) {
            const NameGroup& group = groups_[std::size_t(g)];
            if (group.name.size() != qsizetype(a) ||
                !equalFolded(line_.folded().data() + from, group.name))
                return false;
            group.gestureLengths.forEach([&](qsizetype glen) {
                const std::size_t start = b + 2, end = start + std::size_t(glen);
                if (end > line_.size())
                    return;
                if (b == ownPlace.bracket && qsizetype(a) == ownPlace.name &&
                    glen == ownPlace.gestures)
                    return; // the row's own key
                line_.reach(end);
                const char16_t* const folded = line_.folded().data();
                keyByParts_.forEach(mix(hashOf(start, end), std::size_t(glen), groupHash),
                                    [&](int k) {
                                        const Key& key = keys_[std::size_t(k)];
                                        if (key.nameView().size() != qsizetype(a) ||
                                            key.gesturesView().size() != glen ||
                                            !equalFolded(folded + from, key.nameView()) ||
                                            !equalFolded(folded + start, key.gesturesView()))
                                            return false;
                                        if (k != own)
                                            note(k, digits);
                                        return true;
                                    });
            });
            return true;
        });
    }

    void note(int key, unsigned digits) {
        LargeVector<Contained>& contained = index_.contained_;
        for (std::size_t i = index_.containedFrom_.back(); i < contained.size(); ++i)
            if (contained[i].key == key) {
                contained[i].digits |= digits;
                return;
            }
        contained.push_back({key, digits});
    }

    SpellbookIndex& index_;
    LargeVector<NameGroup> groups_;
    LargeVector<Key> keys_;
    std::vector<NameLength> lengths_; // ascending
    FlatMultiMap groupByName_;        // mix(name hash, length) -> group
    FlatMultiMap keyByParts_;         // mix(gestures hash, length, group's hash) -> key
    KeyFilter filter_{0};
    FoldedLine line_;
    Powers pow_;
};

namespace {

// How a run's first six gestures are spelt beside the folded gestures its key already
// tells: bit k is set when gesture k differs from its folded form. Two runs of one key with
// the same spelling there have the same progress for every history. A gesture whose folded
// form more than one character shares besides it (an ASCII capital has only its small
// letter) is not told apart by one bit, and such a run has no spelling here (-1).
int headSpelling(QStringView gestures) {
    int spelling = 0;
    const qsizetype head = std::min(MaxProgress, gestures.size());
    for (qsizetype k = 0; k < head; ++k) {
        const char16_t c = gestures[k].unicode();
        if (foldCase(c) == c)
            continue;
        if (c < u'A' || c > u'Z')
            return -1;
        spelling |= 1 << k;
    }
    return spelling;
}

} // namespace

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

SpellbookIndex::SpellbookIndex(const ItemList& gestureList, const ItemList& nameList,
                               const Leads& leads)
    : rows_(std::min(gestureList.count(), nameList.count())), leads_(leads) {
    Builder builder(*this);
    takeRuns(gestureList, nameList, builder);
    builder.finishKeys();
    // Keys are numbered in the order of their first rows, and every key must be known before
    // any line is looked at; each key's folded line is then looked at once, at its first row.
    containedFrom_.reserve(std::size_t(keyCount_) + 1);
    constexpr int KeptShapes = 1 << 18;
    if (keyCount_ <= KeptShapes)
        shapes_.reserve(std::size_t(keyCount_));
    std::vector<bool> containsOthers; // by key
    containsOthers.reserve(std::size_t(keyCount_));
    for (Run& run : runs_) {
        if (std::size_t(run.key) < containedFrom_.size()) {
            run.containsOthers = containsOthers[std::size_t(run.key)];
            continue;
        }
        containedFrom_.push_back(contained_.size());
        const QStringView name = nameList.at(run.row()), gestures = gestureList.at(run.row());
        builder.collectContained(run.key, name, gestures);
        run.containsOthers = contained_.size() > containedFrom_.back();
        containsOthers.push_back(run.containsOthers);
        if (keyCount_ <= KeptShapes)
            shapes_.push_back(shapeOf(name, gestures));
    }
    containedFrom_.push_back(contained_.size());
}

void SpellbookIndex::takeRuns(const ItemList& gestureList, const ItemList& nameList,
                              Builder& builder) {
    // The covered rows in order, taken in runs of consecutive rows with the same name and
    // the same gestures (the rows between two covered rows are never tried, so they do not
    // end a run). A run is kept only when no run before it has its key and the same spelling
    // of its first gestures: it would find its key in the pane whenever it matched.
    //
    // The rows are hashed some way ahead of their lookups, and what each lookup will read is
    // asked for in steps as it comes nearer.
    struct Pending {
        Builder::Row row;
        qsizetype at;
        int likely; // the key prepareText found
    };
    constexpr std::size_t Ahead = 32, Ring = 64;
    std::array<Pending, Ring> ring{};
    std::size_t produced = 0, consumed = 0;
    const auto* lead = reinterpret_cast<const unsigned char*>(gestureList.leadBytes().data());
    qsizetype next = 0;
    QStringView lastName, lastGestures;
    bool any = false;
    const auto produce = [&] {
        for (; next < rows_; ++next) {
            if (!leads_[lead[next]])
                continue;
            const QStringView name = nameList.at(next), gestures = gestureList.at(next);
            if (any && sameText(name, lastName) && sameText(gestures, lastGestures))
                continue;
            any = true;
            lastName = name;
            lastGestures = gestures;
            Pending& p = ring[produced++ % Ring];
            p = {Builder::hashed(name, gestures), next++, -1};
            builder.prepareSlot(p.row);
            return true;
        }
        return false;
    };
    // Room for every covered row being a run of its own: memory that is never written takes
    // none, and the runs do not move as they grow.
    std::size_t covered = 0;
    for (qsizetype row = 0; row < rows_; ++row)
        covered += leads_[lead[row]] ? 1 : 0;
    runs_.reserve(covered);
    LargeVector<std::uint64_t> spellings; // by key: bit s for a run spelt s kept
    while (true) {
        while (produced < consumed + Ahead && produce()) {
        }
        if (consumed == produced)
            break;
        if (consumed + Ahead / 2 < produced)
            builder.prepareKey(ring[(consumed + Ahead / 2) % Ring].row);
        if (consumed + Ahead / 4 < produced) {
            Pending& soon = ring[(consumed + Ahead / 4) % Ring];
            soon.likely = builder.prepareText(soon.row);
        }
        const Pending& p = ring[consumed++ % Ring];
        const int key = builder.keyOf(p.row, p.likely);
        if (std::size_t(key) == spellings.size())
            spellings.push_back(0);
        if (const int s = headSpelling(p.row.gestures); s >= 0) {
            std::uint64_t& kept = spellings[std::size_t(key)];
            if (kept & (std::uint64_t(1) << s))
                continue;
            kept |= std::uint64_t(1) << s;
        }
        const QStringView g = p.row.gestures;
        const char16_t second = g.size() < 2 ? u'\0' : g[1].unicode();
        runs_.emplace_back(
            p.at, key, lead[p.at],
            static_cast<unsigned char>(std::min<char16_t>(second, ItemList::OtherLead)));
    }
    if (runs_.capacity() > 2 * runs_.size() + 4096)
        runs_.shrink_to_fit(); // many rows alike: the few runs they make need little room
}

} // namespace quorvane::combo::detail
