// Drawing the combos pane of a very large spellbook at the window's size: a refresh of the
// view and a repaint, with the pane scrolled to its top and to its middle, a page of
// scrolling, and a whole keystroke (recompute of the pane, refresh, repaint). A keystroke
// has to fit well inside one frame of the display.

#include "ComboEngine.h"
#include "GeneratedSpellbook.h"
#include "ItemList.h"
#include "TextPane.h"
#include "TextPaneView.h"
#include "support/PaintCounter.h"

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QImage>
#include <QScrollBar>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <cstdio>

using namespace quorvane;
using namespace Qt::StringLiterals;

namespace {

constexpr int SpellbookRows = 100000;

// Holds everything a measurement touches, built once in main and reached through `scene`. `view`
// is declared after `pane`, so it is destroyed first and never outlives the model it was given.
struct Scene {
    // Fills both lists from one generated book, gives the view a fixed font and size, and shows
    // it. It then waits at most 1000 rounds of up to 10 ms each for the window to be exposed.
    Scene() {
        const bench::GeneratedSpellbook book = bench::generateSpellbook(SpellbookRows);
        gestures.setText(book.gestures);
        names.setText(book.names);
        QFont font(u"MS Sans Serif"_s);
        font.setPixelSize(13);
        view.setFont(font);
        view.setHideSelection(true);
        view.setModel(&pane);
        view.resize(257, 289);
        view.show();
        // Until the window is exposed a repaint draws nothing.
        for (int i = 0; i < 1000 && !(view.windowHandle() && view.windowHandle()->isExposed()); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // One more unbounded pass handles whatever exposure left pending, before any timing
        // starts.
        QCoreApplication::processEvents();
    }
    // Rebuilds the pane's lines from the history through the engine. No painting happens here.
    void recompute(const QString& history) { engine.recompute(history, gestures, names, pane); }
    // Refresh before repaint: this pair is what the redraw and keystroke measurements time.
    void redraw() {
        view.refresh();
        view.repaint();
    }

    ItemList gestures;
    ItemList names;
    TextPane pane;
    combo::ComboEngine engine;
    TextPaneView view;
};

// Points at the Scene living in main's frame. Every benchmark function dereferences it, so they
// may run only after main sets it and before it is nulled.
Scene* scene = nullptr;

enum class Place { Top, Middle };

// Recompute, refresh and scrolling are all done before the loop, so only redraw is timed. For
// Middle, a scroll bar maximum of 1000 gives a value of 500.
void refreshRepaint(benchmark::State& state, const QString& history, Place place) {
    scene->recompute(history);
    // Refresh comes before the scroll position is set, so the maximum read below is taken after
    // the view has seen the recomputed pane.
    scene->view.refresh();
    QScrollBar* v = scene->view.verticalScrollBar();
    v->setValue(place == Place::Top ? 0 : v->maximum() / 2);
    for (auto _ : state)
        scene->redraw();
    state.counters["lines"] = double(scene->pane.lineCount());
}

// Renders into an offscreen image of the view's size instead of painting the viewport.
// DoNotOptimize on the bits keeps the rendered result in use.
void refreshRender(benchmark::State& state, const QString& history) {
    scene->recompute(history);
    scene->view.verticalScrollBar()->setValue(0);
    QImage image(scene->view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        scene->view.refresh();
        scene->view.render(&image);
        benchmark::DoNotOptimize(image.constBits());
    }
    state.counters["lines"] = double(scene->pane.lineCount());
}

// Each iteration steps down one page and repaints. On reaching the maximum it wraps to 0, so the
// steps keep moving. If the pane fits the view, the maximum is 0 and every step resets.
void scrollPage(benchmark::State& state, const QString& history) {
    scene->recompute(history);
    scene->view.refresh();
    QScrollBar* v = scene->view.verticalScrollBar();
    v->setValue(0);
    for (auto _ : state) {
        v->triggerAction(QAbstractSlider::SliderPageStepAdd);
        if (v->value() == v->maximum())
            v->setValue(0);
        scene->view.repaint();
    }
}

void keystroke(benchmark::State& state, const QString& history) {
    scene->view.verticalScrollBar()->setValue(0);
    for (auto _ : state) {
        scene->recompute(history);
        scene->redraw();
    }
    state.counters["lines"] = double(scene->pane.lineCount());
}

// Times the engine alone, without refresh or paint.
void recomputeOnly(benchmark::State& state, const QString& history) {
    for (auto _ : state)
        scene->recompute(history);
    state.counters["lines"] = double(scene->pane.lineCount());
}

} // namespace

int main(int argc, char** argv) {
    // Set before QApplication is constructed, since the platform plugin is chosen then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Scene s;
    scene = &s;
    {
        // Counts viewport paints across one recompute and redraw. With none, every repaint
        // measured later would draw nothing, so the program exits with 1.
        PaintCounter counter;
        s.view.viewport()->installEventFilter(&counter);
        s.recompute(u"SD"_s);
        s.redraw();
        s.view.viewport()->removeEventFilter(&counter);
        if (counter.paints == 0) {
            std::fprintf(stderr, "the view was not painted\n");
            return 1;
        }
    }

    // Each history registers six benchmarks, named with a suffix tag such as
    // "refresh+repaint/top/SD".
    for (const char* h : {"SD", "?"}) {
        const QString history = QString::fromLatin1(h);
        const std::string tag = std::string("/") + h;
        benchmark::RegisterBenchmark(("refresh+repaint/top" + tag).c_str(), refreshRepaint, history,
                                     Place::Top)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("refresh+repaint/middle" + tag).c_str(), refreshRepaint,
                                     history, Place::Middle)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("refresh+render/top" + tag).c_str(), refreshRender, history)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("scroll page+repaint" + tag).c_str(), scrollPage, history)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("recompute" + tag).c_str(), recomputeOnly, history)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark(("recompute+refresh+repaint" + tag).c_str(), keystroke,
                                     history)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Cleared before `s` leaves scope, so the pointer never dangles.
    scene = nullptr;
    return 0;
}
