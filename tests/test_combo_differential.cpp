// The fast combo engine against the step-by-step oracle on many generated spellbooks and
// histories, the same spellbooks with their rows repeated as in a file of repeated lines,
// and a few hand-made spellbooks whose keys turn up inside other lines at odd places. Both
// must leave the same lines, the same format on every character, the same selection, and
// raise the same error or none.
//
// Every generated case comes from its own generator seeded with kSeed + case index, so a
// failing case can be rebuilt alone from the index printed with the failure.

#include "ComboEngine.h"
#include "Error.h"
#include "ItemList.h"
#include "TextPane.h"
#include "TextSplit.h"
#include "oracle/ComboOracle.h"

#include <QRandomGenerator>
#include <QStringList>
#include <QTest>

#include <array>
#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

constexpr quint32 kSeed = 0x51A7E5u;
constexpr int kCases = 20000;

struct Case {
    QStringList gestures;
    QStringList names;
    QString history;
};

struct Outcome {
    TextPane pane;
    QString error;
};

// The pane as a previous history left it: lines, formats and a selection.
TextPane stalePane() {
    TextPane pane;
    pane.addLine(u"2: Leftover [SD]"_s);
    pane.addLine(u"1: Shield [P]"_s);
    pane.setSelection(3, 12);
    pane.setSelectionColour(clBlue);
    pane.setSelectionBold();
    return pane;
}

Outcome run(const std::function<void(TextPane&)>& step) {
    Outcome outcome{stalePane(), {}};
    try {
        step(outcome.pane);
    } catch (const Error& e) {
        outcome.error = e.message();
    }
    return outcome;
}

QString quoteList(const QStringList& items) {
    QStringList quoted;
    for (const QString& item : items)
        quoted << u'"' + item + u'"';
    return u'{' + quoted.join(u", "_s) + u'}';
}

QString describeCase(const Case& c) {
    return u"gestures "_s + quoteList(c.gestures) + u"\nnames    "_s + quoteList(c.names) +
           u"\nhistory  \""_s + c.history + u'"';
}

QString differenceOf(const Outcome& engine, const Outcome& oracle) {
    if (engine.error != oracle.error)
        return u"error: expected \""_s + oracle.error + u"\", got \""_s + engine.error + u'"';
    return oracle::paneDifference(oracle.pane, engine.pane);
}

QString report(const QString& difference, const Case& c, const QString& history,
               const Outcome& engine, const Outcome& oracle) {
    return difference + u'\n' + describeCase(c) + u"\nrecomputed for \""_s + history +
           u"\"\nengine:\n"_s + oracle::describePane(engine.pane) + u"oracle:\n"_s +
           oracle::describePane(oracle.pane);
}

// What the expected panes show, to make sure that the generated cases reach every rule.
struct Coverage {
    int errors = 0;
    int ordered = 0;   // two lines or more
    int bold = 0;      // some line bold
    int red = 0;       // some character red
    int longLists = 0; // more than 256 rows

    void add(const Case& c, const Outcome& o) {
        errors += o.error.isEmpty() ? 0 : 1;
        ordered += o.pane.lineCount() >= 2 ? 1 : 0;
        longLists += c.gestures.size() > 256 ? 1 : 0;
        bool anyBold = false, anyRed = false;
        for (qsizetype j = 0; j < o.pane.lineCount(); ++j) {
            for (qsizetype k = 0; k < o.pane.line(j).size(); ++k) {
                const CharFormat f = o.pane.format(j, k);
                anyBold = anyBold || f.bold;
                anyRed = anyRed || f.colour == clRed;
            }
        }
        bold += anyBold ? 1 : 0;
        red += anyRed ? 1 : 0;
    }
};

// Empty when the engine agrees with the oracle on the case, else what differs. The case goes
// through a fresh engine, through the three steps called one by one, then through `kept`, an engine
// that lives across cases, for the case's history and for the history one move shorter, as after a
// backspace, which reuses what the kept engine worked out for these lists.
QString compareOnCase(const Case& c, const ItemList& gestures, const ItemList& names,
                      combo::ComboEngine& kept, Coverage* coverage = nullptr) {
    const auto oracleFor = [&](const QString& history) {
        return run([&](TextPane& p) { oracle::RecomputeCombos(history, gestures, names, p); });
    };
    const auto keptFor = [&](const QString& history) {
        return run([&](TextPane& p) { kept.recompute(history, gestures, names, p); });
    };

    const Outcome oracle = oracleFor(c.history);
    if (coverage)
        coverage->add(c, oracle);
    const Outcome fresh =
        run([&](TextPane& p) { combo::RecomputeCombos(c.history, gestures, names, p); });
    if (const QString d = differenceOf(fresh, oracle); !d.isEmpty())
        return report(d, c, c.history, fresh, oracle);

    // The three steps one by one, as a caller without the engine object runs them: the
    // ordering and highlighting then read the pane itself.
    const Outcome stepwise = run([&](TextPane& p) {
        combo::SearchCombos(c.history, gestures, names, p);
        if (p.lineCount() >= 2) {
            combo::OrderCombos(p);
            combo::HighlightCombos(c.history, p);
        }
    });
    if (const QString d = differenceOf(stepwise, oracle); !d.isEmpty())
        return u"step by step: "_s + report(d, c, c.history, stepwise, oracle);

    const Outcome again = keptFor(c.history);
    if (const QString d = differenceOf(again, oracle); !d.isEmpty())
        return u"kept engine: "_s + report(d, c, c.history, again, oracle);
    const QString shorter = c.history.chopped(c.history.isEmpty() ? 0 : 1);
    const Outcome shorterOracle = oracleFor(shorter);
    const Outcome shorterKept = keptFor(shorter);
    if (const QString d = differenceOf(shorterKept, shorterOracle); !d.isEmpty())
        return u"kept engine: "_s + report(d, c, shorter, shorterKept, shorterOracle);
    return {};
}

QString compareOnCase(const Case& c, combo::ComboEngine& kept, Coverage* coverage = nullptr) {
    return compareOnCase(c, ItemList(joinItems(c.gestures)), ItemList(joinItems(c.names)), kept,
                         coverage);
}

// Generation of cases.

const QString kGestureLetters = u"DFPSWcdpsw"_s;
const std::array<QString, 23> kOddCharacters{u"["_s, u"]"_s, u" "_s,  u":"_s,  u"?"_s, u"*"_s,
                                             u"x"_s, u"X"_s, u"0"_s,  u"1"_s,  u"2"_s, u"6"_s,
                                             u"9"_s, u"é"_s, u"É"_s,  u"ß"_s,  u"a"_s, u"Z"_s,
                                             u"["_s, u"]"_s, u" ["_s, u"[["_s, u"C"_s};
const std::array<QString, 34> kNamePool{u"Missile"_s,
                                        u"Magic Missile"_s,
                                        u"magic missile"_s,
                                        u"MAGIC MISSILE"_s,
                                        u"Fear"_s,
                                        u"fear"_s,
                                        u"Élan"_s,
                                        u"élan"_s,
                                        u"ÉLAN"_s,
                                        u"Straße"_s,
                                        u"STRASSE"_s,
                                        u"Shield"_s,
                                        u"1: X"_s,
                                        u": X"_s,
                                        u" X"_s,
                                        u"X"_s,
                                        QString(),
                                        u" "_s,
                                        u"["_s,
                                        u"]"_s,
                                        u" ["_s,
                                        u"[["_s,
                                        u"a [[["_s,
                                        u"Odd]"_s,
                                        u"Odd ["_s,
                                        u"Odd [D"_s,
                                        u"x [SD"_s,
                                        u"Fear [SW"_s,
                                        u"Trap [WWP]"_s,
                                        u"ß"_s,
                                        u"é [é"_s,
                                        u"2: Fear"_s,
                                        u"]: ["_s,
                                        u"Fear ["_s};

class Generator {
public:
    explicit Generator(quint32 seed) : rng_(seed) {}

    Case next() {
        Case c;
        chooseAlphabet();
        const int rows = rowCount();
        for (int i = 0; i < rows; ++i)
            c.gestures << gestureString(c.gestures);
        for (int i = 0; i < rows; ++i)
            c.names << name(c.names, c.gestures);
        const int pick = below(100);
        if (pick < 12)
            c.names = c.names.mid(0, below(rows + 1)); // shorter: the search may fail
        else if (pick < 24)
            for (int extra = 1 + below(3); extra > 0; --extra)
                c.names << name(c.names, c.gestures);
        c.history = history(c.gestures);
        return c;
    }

private:
    int below(int n) { return n <= 0 ? 0 : int(rng_.bounded(n)); }
    bool chance(int percent) { return below(100) < percent; }

    // A per-case gesture alphabet: a narrow one makes long matches frequent.
    void chooseAlphabet() {
        alphabet_.clear();
        if (chance(50)) {
            for (int k = 2 + below(2); k > 0; --k)
                alphabet_ += kGestureLetters[below(int(kGestureLetters.size()))];
        } else {
            alphabet_ = kGestureLetters;
        }
        oddPercent_ = std::array{0, 4, 15}[std::size_t(below(3))];
    }

    int rowCount() {
        const int pick = below(100);
        if (pick < 70)
            return below(13);
        if (pick < 96)
            return 13 + below(48);
        return 61 + below(240);
    }

    QString oddCharacter() {
        return kOddCharacters[std::size_t(below(int(kOddCharacters.size())))];
    }

    QString gestureCharacter() {
        if (chance(oddPercent_))
            return oddCharacter().left(1);
        return QString(alphabet_[below(int(alphabet_.size()))]);
    }

    QString randomGestures(int length) {
        QString g;
        while (g.size() < length)
            g += gestureCharacter();
        return g;
    }

    QString gestureString(const QStringList& earlier) {
        if (!earlier.isEmpty() && chance(20)) {
            // A copy, a prefix, an extension or a case-swapped copy of an earlier row.
            QString g = earlier[below(int(earlier.size()))];
            switch (below(4)) {
            case 0:
                return g;
            case 1:
                return g.left(below(int(g.size()) + 1));
            case 2:
                return g + randomGestures(1 + below(3));
            default:
                for (QChar& ch : g)
                    ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
                return g;
            }
        }
        if (chance(1)) // past the lengths that a key index may treat specially
            return randomGestures(60 + below(10));
        static constexpr std::array<int, 10> lengthWeights{3, 14, 14, 14, 12, 10, 10, 8, 8, 7};
        int pick = below(100);
        int length = 0;
        while (pick >= lengthWeights[std::size_t(length)])
            pick -= lengthWeights[std::size_t(length++)];
        return randomGestures(length);
    }

    QString name(const QStringList& earlier, const QStringList& gestures) {
        const int pick = below(100);
        if (pick < 35 || earlier.isEmpty())
            return kNamePool[std::size_t(below(int(kNamePool.size())))];
        const QString& other = earlier[below(int(earlier.size()))];
        if (pick < 55)
            return other; // a repeated name
        if (pick < 70) {
            // A name that holds another row's key: its name, " [" and some of its gestures.
            const QString g =
                gestures.isEmpty() ? QString() : gestures[below(int(gestures.size()))];
            return other + u" ["_s + g.left(below(int(g.size()) + 1));
        }
        if (pick < 80)
            return other.right(below(int(other.size()) + 1)); // the end of another name
        if (pick < 85)
            return other.toUpper();
        QString s;
        for (int n = below(7); n > 0; --n)
            s += chance(50) ? gestureCharacter() : oddCharacter();
        return s;
    }

    QString move() {
        const int pick = below(100);
        if (pick < 55)
            return QString(alphabet_[below(int(alphabet_.size()))]).toUpper();
        if (pick < 75)
            return std::array{u"X"_s, u"x"_s, u"?"_s, u"*"_s}[std::size_t(below(4))];
        if (pick < 90)
            return oddCharacter().left(1);
        return QString(alphabet_[below(int(alphabet_.size()))]); // in its stored case
    }

    QString history(const QStringList& gestures) {
        QString h;
        if (gestures.isEmpty() || chance(40)) {
            for (int n = below(11); n > 0; --n)
                h += move();
            return h;
        }
        // Moves that make some row's gestures: whole, or a start of them after other moves,
        // now and then with one move turned into a wildcard.
        const QString& g = gestures[below(int(gestures.size()))];
        QString made = chance(25) ? g : g.left(1 + below(int(g.size())));
        if (chance(85))
            made = made.toUpper();
        if (!made.isEmpty() && chance(20))
            made[below(int(made.size()))] = std::array{u'X', u'?', u'*'}[std::size_t(below(3))];
        for (int n = below(5); n > 0; --n)
            h += move();
        h += made;
        return h.right(10);
    }

    QRandomGenerator rng_;
    QString alphabet_;
    int oddPercent_ = 0;
};

// The same case with its rows repeated in place, as in a file of repeated lines: every row
// comes one to four times, now and then many more, with its name beside it, and some of the
// repeats differ from their row in letter case only, so that they have its key but not
// always its progress.
Case withRepeatedRows(const Case& c, quint32 seed) {
    QRandomGenerator rng(seed);
    const auto below = [&](int n) { return int(rng.bounded(n)); };
    const auto swapCase = [](QString text) {
        for (QChar& ch : text)
            ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
        return text;
    };
    Case out{{}, {}, c.history};
    const qsizetype rows = std::max(c.gestures.size(), c.names.size());
    for (qsizetype i = 0; i < rows; ++i) {
        const int times = below(10) == 0 ? 5 + below(40) : 1 + below(4);
        for (int t = 0; t < times; ++t) {
            const int variant = t == 0 ? 0 : below(8);
            if (i < c.gestures.size())
                out.gestures << (variant == 1 ? swapCase(c.gestures[i]) : c.gestures[i]);
            if (i < c.names.size())
                out.names << (variant == 2 ? swapCase(c.names[i]) : c.names[i]);
        }
    }
    return out;
}

// How the names of a spellbook of many different rows are made.
enum class Names {
    SameAsGestures, // one file loaded as both lists
    FromPool,       // names that repeat, end one another and hold brackets and keys
    SwappedCase,    // the gestures with their letter case swapped
    ShortList,      // the gestures, but the list ends before the last rows
};

// Thousands of random rows of one to eight characters of `letters`, most unlike the row
// before, as in a big file of gesture lines.
Case differentRowsCase(int rows, const QString& letters, Names names, quint32 seed) {
    QRandomGenerator rng(seed);
    const auto below = [&](int n) { return int(rng.bounded(n)); };
    Case c;
    for (int i = 0; i < rows; ++i) {
        QString g;
        for (int n = 1 + below(8); n > 0; --n)
            g += letters[below(int(letters.size()))];
        c.gestures << g;
        switch (names) {
        case Names::SameAsGestures:
        case Names::ShortList:
            c.names << g;
            break;
        case Names::FromPool:
            c.names << kNamePool[std::size_t(below(int(kNamePool.size())))] +
                           (below(3) == 0 ? QString() : u" ["_s + g.left(below(int(g.size()) + 1)));
            break;
        case Names::SwappedCase:
            for (QChar& ch : g)
                ch = ch.isUpper() ? ch.toLower() : ch.toUpper();
            c.names << g;
            break;
        }
    }
    if (names == Names::ShortList)
        c.names = c.names.mid(0, rows - rows / 8);
    return c;
}

} // namespace

class ComboDifferentialTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handmade_data();
    void handmade();
    void generated();
    void generatedWithRepeatedRows();
    void manyDifferentRows_data();
    void manyDifferentRows();
    void everyFirstCharacter();
    void rowsEnoughForTwoThreads();
    void keysComingInTurn_data();
    void keysComingInTurn();
    void indexedAhead_data();
    void indexedAhead();
};

void ComboDifferentialTest::handmade_data() {
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("history");

    QTest::newRow("name ending with a bracket and gestures")
        << QStringList{u"SD"_s, u"D"_s, u"SD"_s} << QStringList{u"Foo [D"_s, u"Foo"_s, u"Foo [D"_s}
        << u"SD"_s;
    QTest::newRow("name ending with a bracket, rows reversed")
        << QStringList{u"D"_s, u"SD"_s} << QStringList{u"Foo"_s, u"Foo [D"_s} << u"SD"_s;
    QTest::newRow("gestures holding a blank and a bracket")
        << QStringList{u"S [D"_s, u"D"_s, u" [D"_s} << QStringList{u"A"_s, u"B"_s, u"A [S"_s}
        << u"S [D"_s;
    QTest::newRow("key starting at a line's progress digit")
        << QStringList{u"D"_s, u"D"_s, u"SD"_s} << QStringList{u"Foo"_s, u"1: Foo"_s, u"2: Foo"_s}
        << u"SD"_s;
    QTest::newRow("names 1: X, : X, blank X")
        << QStringList{u"D"_s, u"D"_s, u"D"_s, u"W"_s}
        << QStringList{u"1: X"_s, u": X"_s, u" X"_s, u"W"_s} << u"?"_s;
    QTest::newRow("names blank X, : X, 1: X")
        << QStringList{u"D"_s, u"D"_s, u"D"_s, u"W"_s}
        << QStringList{u" X"_s, u": X"_s, u"1: X"_s, u"W"_s} << u"?"_s;
    QTest::newRow("runs of brackets")
        << QStringList{u"[[["_s, u"[["_s, u"["_s, u"[D"_s}
        << QStringList{u"a [[["_s, u"[[ [["_s, u"["_s, u"[[[[ [[["_s} << u"[[["_s;
    QTest::newRow("closing bracket in gestures and history")
        << QStringList{u"D]"_s, u"]"_s, u"D"_s} << QStringList{u"Z"_s, u"Z [D"_s, u"[D]]"_s}
        << u"D]"_s;
    QTest::newRow("key ending inside another line's gestures")
        << QStringList{u"SDW"_s, u"SD"_s, u"DW"_s}
        << QStringList{u"Fear"_s, u"fEAR"_s, u"Fear [S"_s} << u"SDW"_s;
    QTest::newRow("accented names equal but for case")
        << QStringList{u"é"_s, u"É"_s, u"D"_s} << QStringList{u"Élan"_s, u"élan"_s, u"ÉLAN [É"_s}
        << u"?D"_s;
    QTest::newRow("bold text inside names only")
        << QStringList{u"P"_s, u"W"_s, u"WWP"_s}
        << QStringList{u"Odd [WWP]"_s, u"[wwp] Odd"_s, u"Protection"_s} << u"WWP"_s;
    QTest::newRow("seven moves, longer history bold")
        << QStringList{u"DDDDDDD"_s, u"DDDDDD"_s, u"D"_s}
        << QStringList{u"Seven [DDDDDDD]"_s, u"Six"_s, u"One"_s} << u"DDDDDDD"_s;
    QTest::newRow("progress digit decides whether a key occurs")
        << QStringList{u"D"_s, u"D"_s, u"SD"_s, u"SD"_s, u"SD"_s}
        << QStringList{u"Foo"_s, u"2: Foo"_s, u"Bar"_s, u"2: Bar"_s, u"1: Bar"_s} << u"SD"_s;
    QTest::newRow("repeated rows one letter case apart")
        << QStringList{u"p"_s, u"p"_s, u"P"_s, u"P"_s, u"p"_s, u"D"_s, u"D"_s}
        << QStringList{u"shield"_s, u"shield"_s, u"Shield"_s, u"Shield"_s,
                       u"shield"_s, u"Other"_s,  u"Other"_s}
        << u"S?"_s;
    QTest::newRow("repeated rows whose key an earlier line holds")
        << QStringList{u"SWD"_s, u"SWD"_s, u"SW"_s, u"SW"_s, u"SW"_s, u"sw"_s, u"D"_s}
        << QStringList{u"Fear"_s, u"Fear"_s, u"Fear"_s,    u"Fear"_s,
                       u"FEAR"_s, u"Fear"_s, u"Fear [SW"_s}
        << u"SW"_s;
    QTest::newRow("repeated rows whose names reach back to the digit")
        << QStringList{u"D"_s, u"D"_s, u"D"_s, u"D"_s, u"SD"_s, u"SD"_s, u"SD"_s, u"SD"_s}
        << QStringList{u"Foo"_s, u"Foo"_s,    u"1: Foo"_s, u"1: Foo"_s,
                       u"Bar"_s, u"2: Bar"_s, u"2: Bar"_s, u"1: Bar"_s}
        << u"SD"_s;
    QTest::newRow("repeated rows coming back after others")
        << QStringList{u"SD"_s, u"SD"_s, u"D"_s, u"SD"_s, u"SD"_s, u"D"_s, u"SDF"_s}
        << QStringList{u"Missile"_s,      u"Missile"_s,       u"Magic Missile [SD]"_s,
                       u"Missile"_s,      u"Magic Missile"_s, u"Magic Missile [SD]"_s,
                       u"Magic Missile"_s}
        << u"SD"_s;
    QTest::newRow("repeated rows that the name list ends")
        << QStringList(12, u"D"_s) << QStringList(7, u"Drop"_s) << u"SD"_s;
    QTest::newRow("repeated rows that the name list ends, the rest not matching")
        << (QStringList(6, u"D"_s) << QStringList(4, u"W"_s) << u"D"_s) << QStringList(4, u"Drop"_s)
        << u"SD"_s;
    // Rows of one key whose first gestures are spelt apart: a spelling that fails must not
    // hide a later one that matches, whichever characters fold alike.
    QTest::newRow("one key spelt apart, long s")
        << QStringList{u"\u017FD"_s, u"\u017FD"_s, u"SD"_s, u"sD"_s}
        << QStringList{u"Ess"_s, u"ess"_s, u"ESS"_s, u"Ess"_s} << u"SD"_s;
    QTest::newRow("one key spelt apart, Kelvin sign")
        << QStringList{u"\u212AD"_s, u"KD"_s, u"kD"_s} << QStringList{u"Kay"_s, u"KAY"_s, u"kay"_s}
        << u"KD"_s;
    QTest::newRow("one key spelt apart, wildcard")
        << QStringList{u"sD"_s, u"sD"_s, u"\u017FD"_s, u"SD"_s}
        << QStringList{u"Ess"_s, u"ess"_s, u"ESS"_s, u"Ess"_s} << u"?D"_s;
    // A key of up to 23 characters with codes below 256 is told by its bytes, a longer one
    // or one with a wider character by its characters.
    QTest::newRow("keys around 23 characters, case and last letter apart")
        << QStringList(8, u"SD"_s)
        << QStringList{u"abcdefghijklmnopqrstu"_s,      u"ABCDEFGHIJKLMNOPQRSTU"_s,
                       u"abcdefghijklmnopqrstv"_s,      u"abcdefghijklmnopqrstuv"_s,
                       u"ABCDEFGHIJKLMNOPQRSTUV"_s,     u"abcdefghijklmnopqrstuw"_s,
                       u"abcdefghijklmnopqrst\u00DF"_s, u"abcdefghijklmnopqrst\u1E9E"_s}
        << u"SD"_s;
    QTest::newRow("keys with a character beyond a byte")
        << QStringList{u"SD"_s, u"SD"_s, u"SD"_s, u"SD"_s}
        << QStringList{u"\u03A9mega"_s, u"\u03C9MEGA"_s, u"\u03A9megb"_s, u"omega"_s} << u"SD"_s;
    QTest::newRow("repeated empty rows")
        << QStringList{QString(), QString(), u"D"_s, u"D"_s, QString()}
        << QStringList{QString(), QString(), QString(), QString(), QString()} << u"?D"_s;
    QTest::newRow("error after lines that the ordering would move")
        << QStringList{u"D"_s, u"SD"_s, u"D"_s} << QStringList{u"A"_s, u"B"_s} << u"SD"_s;
}

void ComboDifferentialTest::handmade() {
    QFETCH(QStringList, gestures);
    QFETCH(QStringList, names);
    QFETCH(QString, history);
    combo::ComboEngine kept;
    const QString difference = compareOnCase({gestures, names, history}, kept);
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
}

namespace {

// Runs `count` cases made by `make` from their seeds and fails with the first three that
// differ, or when the cases drift into trivial ones that would prove nothing.
void compareOnGeneratedCases(int count, const std::function<Case(quint32 seed)>& make) {
    int failures = 0;
    QString firstFailures;
    Coverage coverage;
    combo::ComboEngine kept;
    for (int index = 0; index < count; ++index) {
        const quint32 seed = kSeed + quint32(index);
        const QString difference = compareOnCase(make(seed), kept, &coverage);
        if (difference.isEmpty())
            continue;
        if (++failures <= 3)
            firstFailures +=
                u"\n--- case %1 (seed 0x%2): "_s.arg(index).arg(seed, 0, 16) + difference;
    }
    QVERIFY2(failures == 0,
             qPrintable(u"%1 of %2 cases differ"_s.arg(failures).arg(count) + firstFailures));

    const int enough = count / 50;
    QVERIFY2(
        coverage.errors >= enough && coverage.ordered >= enough && coverage.bold >= enough &&
            coverage.red >= enough && coverage.longLists >= 20,
        qPrintable(u"errors %1, ordered %2, bold %3, red %4, long lists %5"_s.arg(coverage.errors)
                       .arg(coverage.ordered)
                       .arg(coverage.bold)
                       .arg(coverage.red)
                       .arg(coverage.longLists)));
}

} // namespace

void ComboDifferentialTest::generated() {
    compareOnGeneratedCases(kCases, [](quint32 seed) { return Generator(seed).next(); });
}

// The engine takes rows that repeat the row before them together; repeats that differ in
// letter case, keys found in other lines and lists of different lengths must still come out
// as the step-by-step procedures give them.
void ComboDifferentialTest::generatedWithRepeatedRows() {
    compareOnGeneratedCases(
        kCases / 4, [](quint32 seed) { return withRepeatedRows(Generator(seed).next(), ~seed); });
}

// Spellbooks of thousands of different rows, each typed into one engine history after
// history, as in the window: the engine works out what it needs of the lists as the
// histories let more first gestures through, and must give every pane as a fresh one would.
void ComboDifferentialTest::manyDifferentRows_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("names");

    QTest::newRow("one file as both lists")
        << 3000 << kGestureLetters << int(Names::SameAsGestures);
    QTest::newRow("few letters: keys inside other lines")
        << 2000 << u"DSd"_s << int(Names::SameAsGestures);
    QTest::newRow("names that repeat and hold keys")
        << 2000 << kGestureLetters << int(Names::FromPool);
    QTest::newRow("names in the other letter case")
        << 2000 << u"DFSdfs"_s << int(Names::SwappedCase);
    QTest::newRow("brackets, blanks and accents among the gestures")
        << 2000 << u"DSdW [é]É?"_s << int(Names::SameAsGestures);
    QTest::newRow("name list ending early") << 2000 << kGestureLetters << int(Names::ShortList);
}

void ComboDifferentialTest::manyDifferentRows() {
    QFETCH(int, rows);
    QFETCH(QString, letters);
    QFETCH(int, names);
    Case c = differentRowsCase(rows, letters, Names(names), kSeed + quint32(rows));
    const ItemList gestures(joinItems(c.gestures));
    const ItemList nameList(joinItems(c.names));
    combo::ComboEngine kept;
    // First moves that match nothing, then one first gesture at a time, then wildcards that
    // let most rows through, then narrow histories again.
    for (const QString& history : {u"Q"_s, u"SD"_s, u"X"_s, u"D"_s, u"WFPSFW"_s, u"C"_s, u"?"_s,
                                   u"SX"_s, u"??????"_s, u"*D"_s, u"DS[D"_s, u"É?"_s, u"DDS"_s}) {
        c.history = history;
        const QString difference = compareOnCase(c, gestures, nameList, kept);
        QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
    }
}

// The engine tries only the rows whose first character a move could match: rows led by each
// character of the first code page and of a few beyond it, and holding it second and third,
// each single move among the same characters, each again before an "X" and after a "D", all
// typed into one engine.
void ComboDifferentialTest::everyFirstCharacter() {
    QList<char16_t> characters;
    for (char16_t c = 1; c < 0x180; ++c)
        if (c != u'\r' && c != u'\n')
            characters << c;
    characters << u'\u212A' << u'\u017F' << u'\uFFFD';
    // Each character also second and third, so that the rows are enough for the engine to
    // try them by tables of gesture bytes.
    Case c;
    for (char16_t ch : characters) {
        const QString one(QChar{ch});
        for (const QString& g : {one + u"Dd"_s, u"D"_s + one + one}) {
            c.gestures << g;
            c.names << u"Row"_s + QString::number(c.names.size());
        }
    }
    const ItemList gestures(joinItems(c.gestures));
    const ItemList names(joinItems(c.names));
    combo::ComboEngine kept;
    for (char16_t move : characters)
        for (const QString& around : {u"%1"_s, u"%1X"_s, u"D%1"_s}) {
            c.history = around.arg(QChar{move});
            const QString difference = compareOnCase(c, gestures, names, kept);
            QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
        }
}

// A list long enough for the engine to tell its keys apart on two threads, one for the rows
// led by D and one for those led by S: a few hundred different rows over and over, with
// names whose brackets hold the other part's gestures, so that a line of one part contains
// keys of the other.
void ComboDifferentialTest::rowsEnoughForTwoThreads() {
    const Case base = differentRowsCase(300, u"DSdsW"_s, Names::SameAsGestures, kSeed);
    Case c;
    for (int i = 0; i < 200'000; ++i) {
        const int k = i % int(base.gestures.size());
        c.gestures << base.gestures[k];
        c.names << (i % 3 == 0
                        ? base.names[(k * 7 + 3) % int(base.names.size())].left(2) + u" ["_s +
                              base.gestures[(k * 11 + 5) % int(base.gestures.size())]
                        : base.names[k]);
    }
    const ItemList gestures(joinItems(c.gestures));
    const ItemList names(joinItems(c.names));
    combo::ComboEngine kept;
    for (const QString& history : {u"SD"_s, u"?"_s, u"DS"_s}) {
        c.history = history;
        const QString difference = compareOnCase(c, gestures, names, kept);
        QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
    }
}

// The engine takes in the rows of each first gesture when a history first lets them through,
// and a row must then find the key that rows taken in before it have, and a line the keys
// taken in before it that it holds. Each case is typed into one engine, history after
// history; the rows come in the later history on the earlier row, so that its line is listed
// first and must put the earlier history's key in the pane.
void ComboDifferentialTest::keysComingInTurn_data() {
    QTest::addColumn<QStringList>("gestures");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("histories");

    // One key spelt with a character beyond a byte (long s, Kelvin sign, Greek mu) and in
    // ASCII or Latin-1 (micro sign).
    QTest::newRow("one key spelt beyond a byte")
        << QStringList{u"\u017FD"_s, u"\u212AD"_s, u"\u00B5D"_s, u"SD"_s, u"KD"_s, u"\u03BCD"_s}
        << QStringList{u"RUNE"_s, u"ward"_s, u"spell"_s, u"Rune"_s, u"Ward"_s, u"Spell"_s}
        << QStringList{u"S"_s, u"K"_s, u"\u017F"_s, u"\u00B5"_s, u"?"_s};
    // A line led by S that holds a key led by P after a " [" of its own: the ": " before its
    // name and a "[", a blank and a "[" inside its name, and inside its gestures.
    const QStringList histories{u"P"_s, u"S"_s, u"?"_s};
    QTest::newRow("a key after the blank before a later name")
        << QStringList{u"SD"_s, u"PS"_s} << QStringList{u"[PS"_s, QString()} << histories;
    QTest::newRow("a key after a bracket inside a later name")
        << QStringList{u"SW"_s, u"PW"_s} << QStringList{u"Ward [PW"_s, u"Ward"_s} << histories;
    QTest::newRow("a key after a bracket inside later gestures")
        << QStringList{u"S [PS"_s, u"PS"_s} << QStringList{u"Rune"_s, u"S"_s} << histories;
}

void ComboDifferentialTest::keysComingInTurn() {
    QFETCH(QStringList, gestures);
    QFETCH(QStringList, names);
    QFETCH(QStringList, histories);
    Case c{gestures, names, {}};
    const ItemList gestureList(joinItems(gestures));
    const ItemList nameList(joinItems(names));
    combo::ComboEngine kept;
    for (const QString& history : std::as_const(histories)) {
        c.history = history;
        const QString difference = compareOnCase(c, gestureList, nameList, kept);
        QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
    }
}

// After a keystroke the engine goes on indexing, on a thread of its own, the rows that no
// history has let through yet. A later keystroke searches beside it, or waits for it when it
// needs rows that the index does not cover yet, and must still give the pane that the
// line-by-line procedures give: typed once the index has caught up, and typed move by move, one
// keystroke right after the other, from an engine that has dropped its index and begun indexing
// the lists as after a load. At the end a list is written while the engine indexes it.
void ComboDifferentialTest::indexedAhead_data() {
    QTest::addColumn<QString>("letters");
    QTest::addColumn<int>("names");
    QTest::addColumn<bool>("waiting");

    QTest::newRow("one file as both lists, once indexed")
        << kGestureLetters << int(Names::SameAsGestures) << true;
    QTest::newRow("one file as both lists, while indexing")
        << kGestureLetters << int(Names::SameAsGestures) << false;
    QTest::newRow("names that repeat and hold keys, once indexed")
        << kGestureLetters << int(Names::FromPool) << true;
    QTest::newRow("brackets, blanks and accents, while indexing")
        << u"DSdW [é]É?"_s << int(Names::SameAsGestures) << false;
}

void ComboDifferentialTest::indexedAhead() {
    QFETCH(QString, letters);
    QFETCH(int, names);
    QFETCH(bool, waiting);
    Case c = differentRowsCase(3000, letters, Names(names), kSeed + 5);
    ItemList gestures(joinItems(c.gestures));
    const ItemList nameList(joinItems(c.names));
    combo::ComboEngine ahead(1);
    ahead.prepare(gestures, nameList);
    for (const QString& history : {u"Q"_s, u"SD"_s, u"D"_s, u"WFPSFW"_s, u"C"_s, u"?"_s,
                                   u"??????"_s, u"DS[D"_s, u"É?"_s, u"DDS"_s}) {
        c.history = history;
        if (waiting) {
            ahead.finishIndexingAhead();
            const QString difference = compareOnCase(c, gestures, nameList, ahead);
            QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
            continue;
        }
        ahead.release();
        ahead.prepare(gestures, nameList);
        std::vector<Outcome> typed;
        for (qsizetype moves = 1; moves <= history.size(); ++moves)
            typed.push_back(run([&](TextPane& p) {
                ahead.recompute(history.first(moves), gestures, nameList, p);
            }));
        for (qsizetype moves = 1; moves <= history.size(); ++moves) {
            const QString prefix = history.first(moves);
            const Outcome oracle =
                run([&](TextPane& p) { oracle::RecomputeCombos(prefix, gestures, nameList, p); });
            const Outcome& engine = typed[std::size_t(moves - 1)];
            const QString difference = differenceOf(engine, oracle);
            QVERIFY2(difference.isEmpty(),
                     qPrintable(report(difference, c, prefix, engine, oracle).left(4000)));
        }
    }

    TextPane pane;
    ahead.recompute(u"S"_s, gestures, nameList, pane);
    c.gestures = differentRowsCase(3000, letters, Names(names), kSeed + 6).gestures;
    gestures.setText(joinItems(c.gestures));
    c.history = u"?S"_s;
    const QString difference = compareOnCase(c, gestures, nameList, ahead);
    QVERIFY2(difference.isEmpty(), qPrintable(difference.left(4000)));
}

} // namespace quorvane

QTEST_APPLESS_MAIN(quorvane::ComboDifferentialTest)
#include "test_combo_differential.moc"
