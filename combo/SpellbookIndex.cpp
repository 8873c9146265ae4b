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
    void prepareText(const Row& row) const {
        if (const int k = keyByParts_.first(row.keyHash); k >= 0) {
            const Key& key = keys_[std::size_t(k)];
            __builtin_prefetch(key.gestures.data());
            __builtin_prefetch(&groups_[std::size_t(key.group)]);
        }
    }

    // The row's key, found or numbered anew. A key that came before is found by one lookup
    // of its name and gestures together, most rows of a big list repeating an earlier key.
    int keyOf(const Row& row) {
        const QStringView name = row.name, gestures = row.gestures;
        const std::uint64_t nameHash = row.nameHash, h = row.keyHash;
        int found = -1;
        keyByParts_.forEach(h, [&](int k) {
            const Key& key = keys_[std::size_t(k)];
            const QStringView keyName = groups_[std::size_t(key.group)].name;
            if (key.gestures.size() == gestures.size() && keyName.size() == name.size() &&
                equalFolded(key.gestures, gestures) && equalFolded(keyName, name))
                found = k;
            return found >= 0;
        });
        if (found < 0) {
            const int group = groupOf(name, nameHash);
            found = index_.keyCount_++;
            keys_.push_back({group, gestures});
            keyByParts_.insert(h, found);
            groups_[std::size_t(group)].gestureLengths.add(gestures.size());
        }
        return found;
    }

    // Looks at the row's line as written with progress 1 and notes every other key in it.
    void collectContained(int own, QStringView name, QStringView gestures) {
        line_.assign(name, gestures);
        // The row's own key starts at its own bracket and is never noted; not reading what
        // follows there spares hashing the whole of a very long gesture string.
        const OwnPlace ownPlace{std::size_t(name.size()) + 3, keys_[std::size_t(own)].group,
                                gestures.size()};
        line_.forEachBracket([&](std::size_t b) {
            line_.reach(b);
            const std::u16string& f = line_.folded();
            for (const NameLength& nl : lengths_) {
                const std::size_t a = std::size_t(nl.length);
                if (a > b)
                    break;
                if (a < b) {
                    const std::size_t from = b - a;
                    if (a == 0 || nl.mayMatch(f[from], f[b - 1]))
                        noteNameAt(from, b, hashOf(from, b), AllDigits, own, ownPlace);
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
                    noteNameAt(0, b, h, 1u << digit, own, ownPlace);
                    line_.folded()[0] = kept;
                }
            }
        });
    }

private:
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
        auto at = std::lower_bound(lengths_.begin(), lengths_.end(), name.size(),
                                   [](const NameLength& l, qsizetype n) { return l.length < n; });
        if (at == lengths_.end() || at->length != name.size())
            at = lengths_.insert(at, NameLength{name.size()});
        if (!name.isEmpty()) {
            const char16_t first = foldCase(name.front().unicode());
            const char16_t last = foldCase(name.back().unicode());
            at->edges[first & 63] |= std::uint64_t(1) << (last & 63);
        }
        return found;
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
    struct Key {
        int group;
        QStringView gestures;
    };
    // The lengths that names come in, each with a quick filter on the folded first and last
    // characters of the names of that length, which rules out most places without hashing.
    struct NameLength {
        qsizetype length;
        std::array<std::uint64_t, 64> edges{};
        bool mayMatch(char16_t first, char16_t last) const {
            return (edges[first & 63] >> (last & 63)) & 1;
        }
    };
    struct OwnPlace {
        std::size_t bracket;
        int group;
        qsizetype gestures;
    };

    // The hash of the line's folded characters [from, to), which must have been reached.
    std::uint64_t hashOf(std::size_t from, std::size_t to) {
        return line_.prefix(to) - line_.prefix(from) * pow_(to - from);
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
                if (b == ownPlace.bracket && g == ownPlace.group && glen == ownPlace.gestures)
                    return; // the row's own gestures: its own key
                line_.reach(end);
                const char16_t* const folded = line_.folded().data();
                keyByParts_.forEach(mix(hashOf(start, end), std::size_t(glen), groupHash),
                                    [&](int k) {
                                        const Key& key = keys_[std::size_t(k)];
                                        if (key.group != g || key.gestures.size() != glen ||
                                            !equalFolded(folded + start, key.gestures))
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
        std::vector<Contained>& contained = index_.contained_;
        for (std::size_t i = index_.containedFrom_.back(); i < contained.size(); ++i)
            if (contained[i].key == key) {
                contained[i].digits |= digits;
                return;
            }
        contained.push_back({key, digits});
    }

    SpellbookIndex& index_;
    std::vector<NameGroup> groups_;
    std::vector<Key> keys_;
    std::vector<NameLength> lengths_; // ascending
    FlatMultiMap groupByName_;        // mix(name hash, length) -> group
    FlatMultiMap keyByParts_;         // mix(gestures hash, length, group's hash) -> key
    FoldedLine line_;
    Powers pow_;
};

namespace {

// Every run of consecutive covered rows with the same name and the same gestures, by its
// first row, its key left for later. The rows between two covered rows are never tried, so
// they do not end a run. Room is made at once for every covered row being a run of its own:
// memory that is never written takes none, and the runs do not grow step by step.
void findRuns(const ItemList& gestureList, const ItemList& nameList, qsizetype rows,
              const SpellbookIndex::Leads& leads, std::vector<SpellbookIndex::Run>& runs) {
    if (leads.none())
        return;
    const auto* lead = reinterpret_cast<const unsigned char*>(gestureList.leadBytes().data());
    std::size_t covered = 0;
    for (qsizetype row = 0; row < rows; ++row)
        covered += leads[lead[row]] ? 1 : 0;
    runs.reserve(covered);
    QStringView lastName, lastGestures;
    for (qsizetype row = 0; row < rows; ++row) {
        if (!leads[lead[row]])
            continue;
        const QStringView name = nameList.at(row), gestures = gestureList.at(row);
        if (!runs.empty() && sameText(name, lastName) && sameText(gestures, lastGestures))
            continue;
        const char16_t second = gestures.size() < 2 ? u'\0' : gestures[1].unicode();
        runs.emplace_back(
            row, -1, lead[row],
            static_cast<unsigned char>(std::min<char16_t>(second, ItemList::OtherLead)));
        lastName = name;
        lastGestures = gestures;
    }
    if (runs.capacity() > 2 * runs.size() + 4096)
        runs.shrink_to_fit(); // a list of many alike rows: its few runs need little room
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
    findRuns(gestureList, nameList, rows_, leads_, runs_);

    Builder builder(*this);
    // The rows are hashed some way ahead of their lookups, and what each lookup will read is
    // asked for in steps as it comes nearer.
    constexpr std::size_t Ahead = 16, Ring = 32;
    std::array<Builder::Row, Ring> ahead;
    const std::size_t count = runs_.size();
    const auto hashedRow = [&](std::size_t i) {
        return Builder::hashed(nameList.at(runs_[i].row()), gestureList.at(runs_[i].row()));
    };
    for (std::size_t i = 0; i < std::min(Ahead, count); ++i) {
        ahead[i % Ring] = hashedRow(i);
        builder.prepareSlot(ahead[i % Ring]);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (const std::size_t j = i + Ahead; j < count) {
            ahead[j % Ring] = hashedRow(j);
            builder.prepareSlot(ahead[j % Ring]);
        }
        if (const std::size_t j = i + Ahead / 2; j < count)
            builder.prepareKey(ahead[j % Ring]);
        if (const std::size_t j = i + Ahead / 4; j < count)
            builder.prepareText(ahead[j % Ring]);
        runs_[i].key = builder.keyOf(ahead[i % Ring]);
    }
    // Keys are numbered in the order of their first rows, and every key must be known before
    // any line is looked at; each key's folded line is then looked at once, at its first row.
    containedFrom_.reserve(std::size_t(keyCount_) + 1);
    constexpr int KeptShapes = 1 << 18;
    if (keyCount_ <= KeptShapes)
        shapes_.reserve(std::size_t(keyCount_));
    for (const Run& run : runs_) {
        if (std::size_t(run.key) < containedFrom_.size())
            continue;
        containedFrom_.push_back(contained_.size());
        const QStringView name = nameList.at(run.row()), gestures = gestureList.at(run.row());
        builder.collectContained(run.key, name, gestures);
        if (keyCount_ <= KeptShapes)
            shapes_.push_back(shapeOf(name, gestures));
    }
    containedFrom_.push_back(contained_.size());
}

} // namespace quorvane::combo::detail
