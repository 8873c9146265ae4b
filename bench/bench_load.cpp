// Loading a 100 MiB spellbook list of short lines from a file, and the first keystroke after
// it: the time of the load, its peak memory against the file's size, and the time of the
// keystroke's recompute with the loaded gestures and the default names. Then a file of the
// same size whose rows mostly differ, loaded as both lists: the first keystroke, the later
// ones with the engine kept, and the peak memory against the two files.

#include "ComboEngine.h"
#include "DefaultSpellbook.h"
#include "Error.h"
#include "ItemList.h"
#include "ShortLinesFile.h"
#include "TextPane.h"
#include "TextSplit.h"

#include <QFile>
#include <QString>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace quorvane;

namespace {

using bench::distinctLinesFile;
using bench::shortLinesFile;
constexpr qint64 FileSize = bench::ShortLinesFileSize;

// The process's peak resident size so far, in KiB.
long peakKiB() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// What `work` adds to the peak resident size, in KiB, measured in a child process so that
// no heap that this process grew before is reused; and the figure that `work` returns.
struct ChildPeak {
    long grownKiB = -1;
    long reported = -1;
};
template <typename Work> ChildPeak peakInChild(Work work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ChildPeak peak;
        const long before = peakKiB();
        peak.reported = work();
        peak.grownKiB = peakKiB() - before;
        (void)!::write(pipeFds[1], &peak, sizeof peak);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    ChildPeak peak;
    (void)!::read(pipeFds[0], &peak, sizeof peak);
    ::close(pipeFds[0]);
    ::waitpid(child, nullptr, 0);
    return peak;
}

// The load's peak memory, measured first (before any large heap exists to be reused), as
// the peak growth of the resident size over the file's size.
void BM_LoadPeakMemory(benchmark::State& state) {
    const QString& path = shortLinesFile();
    ChildPeak peak;
    for (auto _ : state) {
        peak = peakInChild([&] {
            ItemList list;
            list.loadFromFile(path);
            return long(list.count());
        });
    }
    state.counters["peak MiB"] = double(peak.grownKiB) / 1024;
    state.counters["x file size"] = double(peak.grownKiB) * 1024 / double(FileSize);
}
BENCHMARK(BM_LoadPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

// The file loaded twice, as the gestures and as the names, as the window loads each list
// from its own file, and then the first keystroke: the peak of the two loads and the
// keystroke together over the two files' size, and what the keystroke adds to the peak.
void BM_BothListsPeakMemory(benchmark::State& state) {
    const QString& path = shortLinesFile();
    ChildPeak peak;
    for (auto _ : state) {
        peak = peakInChild([&] {
            ItemList gestures, names;
            gestures.loadFromFile(path);
            names.loadFromFile(path);
            const long loaded = peakKiB();
            combo::ComboEngine engine;
            TextPane pane;
            engine.recompute(QStringLiteral("SD"), gestures, names, pane);
            return peakKiB() - loaded;
        });
    }
    state.counters["peak MiB"] = double(peak.grownKiB) / 1024;
    state.counters["x files' size"] = double(peak.grownKiB) * 1024 / double(2 * FileSize);
    state.counters["keystroke MiB"] = double(peak.reported) / 1024;
}
BENCHMARK(BM_BothListsPeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LoadFromFile(benchmark::State& state) {
    const QString& path = shortLinesFile();
    qsizetype rows = 0;
    for (auto _ : state) {
        ItemList list;
        list.loadFromFile(path);
        rows = list.count();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["file MiB"] = double(FileSize) / (1 << 20);
}
BENCHMARK(BM_LoadFromFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor of any load: reading the file's bytes in the same pieces, keeping nothing.
void BM_ReadOnly(benchmark::State& state) {
    std::vector<char> piece(std::size_t(1) << 20);
    for (auto _ : state) {
        QFile file(shortLinesFile());
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("cannot open");
            return;
        }
        qint64 total = 0;
        for (qint64 got; (got = file.read(piece.data(), qint64(piece.size()))) > 0;)
            total += got;
        benchmark::DoNotOptimize(total);
    }
}
BENCHMARK(BM_ReadOnly)->Unit(benchmark::kMillisecond)->Iterations(3);

// The first keystroke after the load: the engine's index of the spellbook is built anew for
// the new lists, then the recompute runs. With the file as the gestures, a matching row
// beyond the default names raises the out-of-bounds error, as the window's error box would
// show it; without a match every row is tried. "?S" and "??S" let a wildcard pass most rows'
// first gesture, so those rows are read in full. With the file as both lists every row has
// a name, so the engine indexes all of them: one run of 15 million alike rows and the short
// last row.
const char* const Histories[] = {"Q", "SD", "?S", "??S"};
enum class Loaded { AsGestures, AsNames, AsBoth };

void BM_FirstKeystrokeAfterLoad(benchmark::State& state) {
    const auto loaded = Loaded(state.range(0));
    const QString history = QString::fromLatin1(Histories[state.range(1)]);
    ItemList file;
    file.loadFromFile(shortLinesFile());
    const ItemList gestures =
        loaded != Loaded::AsNames ? file : ItemList(spellbook::defaultGesturesText());
    const ItemList names =
        loaded != Loaded::AsGestures
            ? file
            : ItemList(spellbook::defaultNamesText(spellbook::Language::English));
    qsizetype lines = 0;
    bool raised = false;
    for (auto _ : state) {
        combo::ComboEngine engine; // a fresh one has no index yet, as after a load
        TextPane pane;
        try {
            engine.recompute(history, gestures, names, pane);
        } catch (const Error&) {
            raised = true;
        }
        lines = pane.lineCount();
    }
    state.counters["pane lines"] = double(lines);
    state.counters["raised"] = raised ? 1 : 0;
    const std::string as[] = {"as gestures, ", "as names, ", "as both lists, "};
    state.SetLabel(as[int(loaded)] + history.toStdString());
}
BENCHMARK(BM_FirstKeystrokeAfterLoad)
    ->ArgsProduct({{int(Loaded::AsGestures)}, {0, 1, 2, 3}})
    ->Args({int(Loaded::AsNames), 1})
    ->Args({int(Loaded::AsBoth), 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The keystrokes after that, with the index kept.
void BM_LaterKeystroke(benchmark::State& state) {
    ItemList gestures;
    gestures.loadFromFile(shortLinesFile());
    const ItemList names(spellbook::defaultNamesText(spellbook::Language::English));
    combo::ComboEngine engine;
    TextPane pane;
    try {
        engine.recompute(QStringLiteral("S"), gestures, names, pane);
    } catch (const Error&) {
    }
    for (auto _ : state) {
        try {
            engine.recompute(QStringLiteral("SD"), gestures, names, pane);
        } catch (const Error&) {
        }
    }
}
BENCHMARK(BM_LaterKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first keystroke after loading one line of 50 MiB as the gestures: the line matches,
// so the pane gets a line of that length.
void BM_FirstKeystrokeOneLongLine(benchmark::State& state) {
    const ItemList gestures(QString(50 * 1024 * 1024, QLatin1Char('D')));
    const ItemList names(spellbook::defaultNamesText(spellbook::Language::English));
    for (auto _ : state) {
        combo::ComboEngine engine;
        TextPane pane;
        engine.recompute(QStringLiteral("SD"), gestures, names, pane);
        benchmark::DoNotOptimize(pane.lineCount());
    }
}
BENCHMARK(BM_FirstKeystrokeOneLongLine)->Unit(benchmark::kMillisecond)->Iterations(1);

// The file of different rows as both lists.

struct BothLists {
    ItemList gestures, names;
    explicit BothLists(const QString& path) {
        gestures.loadFromFile(path);
        names.loadFromFile(path);
    }
};

// One pair for the keystroke benchmarks, loaded when the first of them runs.
const BothLists& distinctLists() {
    static const BothLists lists(distinctLinesFile());
    return lists;
}

qsizetype recompute(combo::ComboEngine& engine, const BothLists& lists, const QString& history,
                    TextPane& pane) {
    engine.recompute(history, lists.gestures, lists.names, pane);
    return pane.lineCount();
}

// "Q" matches no row; "SD" lets the rows led by D, d, S and s through (two in five), "?"
// every row led by a capital (one in two).
const char* const DistinctHistories[] = {"Q", "SD", "WFPSFW", "?", "??????"};

// The peak of the two loads and the keystrokes together over the two files' size: after the
// loads and the first keystroke "Q", after every history above typed in turn, and after
// those once the engine has indexed every row ahead of the keystrokes.
void BM_DistinctBothListsPeakMemory(benchmark::State& state) {
    const int upTo = int(state.range(0));
    // The file is made here: one made in the child would be left behind when it ends.
    const QString& path = distinctLinesFile();
    ChildPeak peak;
    for (auto _ : state) {
        peak = peakInChild([&] {
            BothLists lists(path);
            combo::ComboEngine engine;
            TextPane pane;
            for (const char* history : DistinctHistories) {
                recompute(engine, lists, QString::fromLatin1(history), pane);
                if (upTo == 0)
                    break;
            }
            if (upTo == 2)
                engine.finishIndexingAhead();
            return long(pane.lineCount());
        });
    }
    state.counters["peak MiB"] = double(peak.grownKiB) / 1024;
    state.counters["x files' size"] = double(peak.grownKiB) * 1024 / double(2 * FileSize);
    state.SetLabel(upTo == 0   ? "after the first keystroke, Q"
                   : upTo == 1 ? "after every history"
                               : "after every history and every row indexed");
}
BENCHMARK(BM_DistinctBothListsPeakMemory)
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The first keystroke after the two loads, with a fresh engine as after a load: typed at
// once, and typed once the engine has indexed the lists ahead, as the window has them
// indexed while the user is idle after a load (how long that took is a counter).
void BM_DistinctFirstKeystroke(benchmark::State& state) {
    const QString history = QString::fromLatin1(DistinctHistories[state.range(0)]);
    const bool indexed = state.range(1) != 0;
    const BothLists& lists = distinctLists();
    // One keystroke (the benchmark runs once): the engine is made, and goes with its
    // indexing ahead, outside the time taken.
    combo::ComboEngine engine;
    TextPane pane;
    double indexing = 0;
    if (indexed) {
        const auto start = std::chrono::steady_clock::now();
        engine.prepare(lists.gestures, lists.names);
        engine.finishIndexingAhead();
        indexing = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    qsizetype lines = 0;
    for (auto _ : state)
        lines = recompute(engine, lists, history, pane);
    state.counters["pane lines"] = double(lines);
    if (indexed)
        state.counters["indexed ahead in s"] = indexing;
    state.SetLabel(history.toStdString() + (indexed ? ", once indexed ahead" : ""));
}
BENCHMARK(BM_DistinctFirstKeystroke)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A later keystroke: the engine has answered every history above once, as when they were
// typed before, and has indexed the rest of the rows ahead; it answers this one again into
// the same pane, as the window's.
void BM_DistinctLaterKeystroke(benchmark::State& state) {
    const QString history = QString::fromLatin1(DistinctHistories[state.range(0)]);
    const BothLists& lists = distinctLists();
    static combo::ComboEngine engine;
    static TextPane pane;
    for (const char* h : DistinctHistories)
        recompute(engine, lists, QString::fromLatin1(h), pane);
    engine.finishIndexingAhead();
    qsizetype lines = 0;
    for (auto _ : state)
        lines = recompute(engine, lists, history, pane);
    state.counters["pane lines"] = double(lines);
    state.SetLabel(history.toStdString());
}
BENCHMARK(BM_DistinctLaterKeystroke)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Typing one move at a time into a fresh engine, as in the window after the loads: the
// keystroke timed is the one that ends these moves. Typed without a pause, the first move
// grows the index over every row, and the moves after it, each bringing first gestures no
// move before it brought (W, F, P, S, then D) or none, find their rows indexed; typed with
// pauses, each move after the engine has indexed ahead all it would.
void BM_DistinctTypedMove(benchmark::State& state) {
    const QString moves = QString::fromLatin1("WFPSFWSD").left(qsizetype(state.range(0)));
    const bool pauses = state.range(1) != 0;
    const BothLists& lists = distinctLists();
    // One keystroke timed (the benchmark runs once), after the moves before it.
    combo::ComboEngine engine;
    TextPane pane;
    for (qsizetype typed = 1; typed < moves.size(); ++typed) {
        recompute(engine, lists, moves.left(typed), pane);
        if (pauses)
            engine.finishIndexingAhead();
    }
    qsizetype lines = 0;
    for (auto _ : state)
        lines = recompute(engine, lists, moves, pane);
    state.counters["pane lines"] = double(lines);
    state.SetLabel(moves.toStdString() + (pauses ? ", with pauses" : ""));
}
BENCHMARK(BM_DistinctTypedMove)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 8, 1), {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

BENCHMARK_MAIN();
