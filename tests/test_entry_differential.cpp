// The move-history field against Qt's own line edit holding the same history (with the same
// rule that whatever enters is stored in capitals): seeded random scripts of keys, clicks, drags,
// context-menu commands, input-method commits and drops go to both, and after every step the
// text, the caret, the selection, and whether undo and redo are available must agree. Short
// histories, where both lay out everything, and histories of 20,000 moves, of which the field
// lays out only those around the caret.

#include "EntryField.h"
#include "TextSplit.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QValidator>

#include <functional>

using namespace Qt::StringLiterals;

namespace quorvane {
// A key as a script presses it; the text is for the failure message.
struct Key {
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
};
} // namespace quorvane
Q_DECLARE_METATYPE(quorvane::Key)

namespace quorvane {

namespace {

// The validator that the field's rule amounts to for a line edit.
class UpperCaseValidator : public QValidator {
public:
    explicit UpperCaseValidator(QObject* parent) : QValidator(parent) {}
    State validate(QString& input, int&) const override {
        fixup(input);
        return Acceptable;
    }
    void fixup(QString& input) const override {
        QString upper = fieldUpperCase(input);
        if (upper != input)
            input = std::move(upper);
    }
};

// Side by side in one window, neither taking the focus, so that a click on one never moves the
// focus away from the other (a line edit drops its selection when the focus leaves it) and no
// window is activated in between; keys go to each directly.
struct Pair {
    QWidget window;
    QLineEdit* reference = new QLineEdit(&window);
    EntryField* field = new EntryField(&window);

    Pair() {
        reference->setValidator(new UpperCaseValidator(reference));
        reference->setMaxLength(std::numeric_limits<int>::max());
        reference->setFrame(false);
        field->setHoverFrame(false);
        QFont font(u"DejaVu Sans"_s);
        font.setPixelSize(16);
        reference->setFont(font);
        field->setFont(font);
        reference->setGeometry(0, 0, 185, 28);
        field->setGeometry(0, 40, 185, 28);
        reference->setFocusPolicy(Qt::NoFocus);
        field->setFocusPolicy(Qt::NoFocus);
        window.resize(185, 68);
    }

    bool show() {
        window.show();
        return QTest::qWaitForWindowExposed(&window);
    }
};

// What a script compares after each step besides the text: the line edit and the field answer
// the same questions by the same names.
template <class Edit> QString state(const Edit& e) {
    return u"caret %1, selection %2+%3 \"%4\", undo %5, redo %6"_s.arg(e.cursorPosition())
        .arg(e.hasSelectedText() ? e.selectionStart() : -1)
        .arg(e.selectedText().size())
        .arg(e.selectedText().left(20))
        .arg(e.isUndoAvailable())
        .arg(e.isRedoAvailable());
}

QStringList menuOf(QWidget* w, QMenu* menu) {
    Q_UNUSED(w);
    QStringList out;
    for (QAction* a : menu->actions())
        out << (a->isSeparator() ? u"--"_s : a->text() + (a->isEnabled() ? u""_s : u" (off)"_s));
    return out;
}

const Key Keys[] = {
    {Qt::Key_Left, Qt::NoModifier, {}},
    {Qt::Key_Right, Qt::NoModifier, {}},
    {Qt::Key_Left, Qt::ShiftModifier, {}},
    {Qt::Key_Right, Qt::ShiftModifier, {}},
    {Qt::Key_Left, Qt::ControlModifier, {}},
    {Qt::Key_Right, Qt::ControlModifier, {}},
    {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier, {}},
    {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {}},
    {Qt::Key_Home, Qt::NoModifier, {}},
    {Qt::Key_End, Qt::NoModifier, {}},
    {Qt::Key_Home, Qt::ShiftModifier, {}},
    {Qt::Key_End, Qt::ShiftModifier, {}},
    {Qt::Key_Backspace, Qt::NoModifier, {}},
    {Qt::Key_Delete, Qt::NoModifier, {}},
    {Qt::Key_Backspace, Qt::ControlModifier, {}},
    {Qt::Key_Delete, Qt::ControlModifier, {}},
    {Qt::Key_K, Qt::ControlModifier, {}},
    {Qt::Key_A, Qt::ControlModifier, {}},
    {Qt::Key_C, Qt::ControlModifier, {}},
    {Qt::Key_X, Qt::ControlModifier, {}},
    {Qt::Key_V, Qt::ControlModifier, {}},
    {Qt::Key_Z, Qt::ControlModifier, {}},
    {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}},
    {Qt::Key_Y, Qt::ControlModifier, {}},
    {Qt::Key_1, Qt::ControlModifier, u"1"_s},
    {Qt::Key_Minus, Qt::ControlModifier, u"-"_s},
    {Qt::Key_Plus, Qt::ControlModifier, u"+"_s},
    {Qt::Key_Period, Qt::ControlModifier, u"."_s},
    {Qt::Key_Shift, Qt::ShiftModifier, {}},
    {Qt::Key_F5, Qt::NoModifier, {}},
    {Qt::Key_D, Qt::NoModifier, u"d"_s},
    {Qt::Key_S, Qt::ShiftModifier, u"S"_s},
    {Qt::Key_W, Qt::ShiftModifier, u"W"_s},
    {Qt::Key_P, Qt::ShiftModifier, u"P"_s},
    {Qt::Key_Question, Qt::ShiftModifier, u"?"_s},
    {Qt::Key_Asterisk, Qt::ShiftModifier, u"*"_s},
    {Qt::Key_Space, Qt::NoModifier, u" "_s},
    {Qt::Key_Period, Qt::NoModifier, u"."_s},
};

// A history of `length` moves, some in lower case, with blanks and punctuation now and then
// so that word moves have somewhere to stop.
QString history(QRandomGenerator& random, int length) {
    const QString moves = u"DFPSWcdpswX?* .-"_s;
    QString out;
    for (int i = 0; i < length; ++i)
        out += moves[random.bounded(int(moves.size()))];
    return out;
}

} // namespace

class EntryDifferentialTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scripts_data();
    void scripts();
    void cases_data();
    void cases();
    void wordClicks_data();
    void wordClicks();
};

void EntryDifferentialTest::scripts_data() {
    QTest::addColumn<int>("length");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("mouse");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u})
        QTest::addRow("short, seed %u", seed) << 12 << seed << true;
    for (quint32 seed : {11u, 12u, 13u})
        QTest::addRow("empty, seed %u", seed) << 0 << seed << true;
    for (quint32 seed : {21u, 22u, 23u})
        QTest::addRow("20000 moves, seed %u", seed) << 20000 << seed << false;
}

// Clicks, drops and double clicks land on pixels, which the two lay out alike only while the
// whole history fits the field, so long histories leave them out.
void EntryDifferentialTest::scripts() {
    QFETCH(int, length);
    QFETCH(quint32, seed);
    QFETCH(bool, mouse);
    QRandomGenerator random(seed);
    Pair p;
    QVERIFY(p.show());
    const QString start = history(random, length);
    p.reference->setText(start);
    p.field->setText(start);
    QGuiApplication::clipboard()->setText(u"sw?"_s);

    const int steps = length > 1000 ? 250 : 600;
    for (int step = 0; step < steps; ++step) {
        QString what;
        const int kind = random.bounded(mouse ? 11 : 8);
        if (kind < 6) {
            const Key& k = Keys[random.bounded(int(std::size(Keys)))];
            what = QKeySequence(k.key | k.modifiers).toString() + u" "_s + k.text;
            QTest::keyClick(p.reference, Qt::Key(k.key), k.modifiers);
            QTest::keyClick(p.field, Qt::Key(k.key), k.modifiers);
        } else if (kind == 6) {
            // The context menu: the same commands, enabled alike, and one of them chosen.
            std::unique_ptr<QMenu> a(p.reference->createStandardContextMenu());
            std::unique_ptr<QMenu> b(p.field->createStandardContextMenu());
            QStringList items = menuOf(p.reference, a.get());
            QCOMPARE(menuOf(p.field, b.get()), items);
            const int i = random.bounded(int(items.size()));
            what = u"menu "_s + items[i];
            if (a->actions()[i]->isEnabled() && !a->actions()[i]->isSeparator()) {
                a->actions()[i]->trigger();
                b->actions()[i]->trigger();
            }
        } else if (kind == 7) {
            const QString commit = random.bounded(2) ? u"w"_s : u"Dc"_s;
            what = u"input method commit "_s + commit;
            QInputMethodEvent ea(QString(), {});
            ea.setCommitString(commit);
            QInputMethodEvent eb(QString(), {});
            eb.setCommitString(commit);
            QApplication::sendEvent(p.reference, &ea);
            QApplication::sendEvent(p.field, &eb);
        } else if (kind == 8) {
            const int x = random.bounded(180);
            const bool shift = random.bounded(3) == 0;
            what = u"click at %1%2"_s.arg(x).arg(shift ? u" with Shift"_s : u""_s);
            for (QWidget* w : {static_cast<QWidget*>(p.reference), static_cast<QWidget*>(p.field)})
                QTest::mouseClick(w, Qt::LeftButton,
                                  shift ? Qt::ShiftModifier : Qt::KeyboardModifiers{},
                                  QPoint(x, 14));
        } else if (kind == 9) {
            // A selection dragged with the mouse, over the field's edge too.
            const int from = random.bounded(180);
            const int to = random.bounded(-20, 200);
            what = u"drag from %1 to %2"_s.arg(from).arg(to);
            for (QWidget* w :
                 {static_cast<QWidget*>(p.reference), static_cast<QWidget*>(p.field)}) {
                QTest::mousePress(w, Qt::LeftButton, {}, QPoint(from, 14));
                for (const int x : {(from + to) / 2, to}) {
                    QMouseEvent move(QEvent::MouseMove, QPointF(x, 14),
                                     w->mapToGlobal(QPointF(x, 14)), Qt::NoButton, Qt::LeftButton,
                                     {});
                    QApplication::sendEvent(w, &move);
                }
                QTest::mouseRelease(w, Qt::LeftButton, {}, QPoint(to, 14));
            }
        } else {
            const int x = random.bounded(180);
            what = u"drop at %1"_s.arg(x);
            for (QWidget* w :
                 {static_cast<QWidget*>(p.reference), static_cast<QWidget*>(p.field)}) {
                QMimeData data;
                data.setText(u"ps"_s);
                QDragEnterEvent enter(QPoint(x, 14), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(w, &enter);
                QDropEvent drop(QPointF(x, 14), Qt::CopyAction, &data, Qt::LeftButton, {});
                QApplication::sendEvent(w, &drop);
            }
        }
        const QString context =
            u"step %1 (%2): line edit %3 \"%5\"; field %4 \"%6\""_s.arg(step).arg(
                what, state(*p.reference), state(*p.field), p.reference->text().left(40),
                p.field->text().left(40));
        QVERIFY2(p.field->text() == p.reference->text(),
                 qPrintable(u"text differs after "_s + context));
        QVERIFY2(state(*p.field) == state(*p.reference), qPrintable(context));
    }
}

// The cases that once lost moves, at 20,000 moves: each a short key sequence, compared with the
// line edit after every key.
void EntryDifferentialTest::cases_data() {
    QTest::addColumn<QList<Key>>("keys");
    const Key selectAll{Qt::Key_A, Qt::ControlModifier, {}};
    const Key undo{Qt::Key_Z, Qt::ControlModifier, {}};
    const Key redo{Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, {}};
    const Key home{Qt::Key_Home, Qt::NoModifier, {}};
    const Key end{Qt::Key_End, Qt::NoModifier, {}};
    QTest::addRow("select all, a move, undo")
        << QList<Key>{selectAll, {Qt::Key_S, Qt::ShiftModifier, u"S"_s}, undo, redo};
    QTest::addRow("select all, Delete, undo")
        << QList<Key>{selectAll, {Qt::Key_Delete, {}, {}}, undo, redo, undo};
    QTest::addRow("select all, cut, undo") << QList<Key>{selectAll,
                                                         {Qt::Key_X, Qt::ControlModifier, {}},
                                                         undo,
                                                         {Qt::Key_V, Qt::ControlModifier, {}}};
    for (const Key& nothing : {Key{Qt::Key_1, Qt::ControlModifier, u"1"_s},
                               Key{Qt::Key_Minus, Qt::ControlModifier, u"-"_s},
                               Key{Qt::Key_Plus, Qt::ControlModifier, u"+"_s},
                               Key{Qt::Key_Period, Qt::ControlModifier, u"."_s}})
        QTest::addRow("select all, Ctrl+%s", qPrintable(nothing.text))
            << QList<Key>{selectAll, nothing, {Qt::Key_D, {}, u"d"_s}};
    QTest::addRow("select all, Ctrl+Backspace")
        << QList<Key>{selectAll, {Qt::Key_Backspace, Qt::ControlModifier, {}}, undo};
    QTest::addRow("Home, Backspace, Delete, Ctrl+K")
        << QList<Key>{home,
                      {Qt::Key_Backspace, {}, {}},
                      {Qt::Key_Delete, {}, {}},
                      {Qt::Key_K, Qt::ControlModifier, {}},
                      undo};
    QTest::addRow("Home, Shift+End, Shift alone")
        << QList<Key>{home,
                      {Qt::Key_End, Qt::ShiftModifier, {}},
                      {Qt::Key_Shift, Qt::ShiftModifier, {}},
                      {Qt::Key_Right, Qt::ShiftModifier, {}}};
    QTest::addRow("Home, End, undo") << QList<Key>{{Qt::Key_Backspace, {}, {}}, home, end, undo};
    QTest::addRow("Home, word moves, word deletes")
        << QList<Key>{home,
                      {Qt::Key_Right, Qt::ControlModifier, {}},
                      {Qt::Key_Delete, Qt::ControlModifier, {}},
                      {Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier, {}},
                      {Qt::Key_Backspace, {}, {}},
                      undo,
                      undo,
                      redo};
    QTest::addRow("select all, paste the whole history, a move")
        << QList<Key>{selectAll,
                      {Qt::Key_C, Qt::ControlModifier, {}},
                      end,
                      {Qt::Key_V, Qt::ControlModifier, {}},
                      {Qt::Key_W, Qt::ShiftModifier, u"W"_s},
                      undo};
}

void EntryDifferentialTest::cases() {
    QFETCH(QList<Key>, keys);
    QRandomGenerator random(7);
    Pair p;
    QVERIFY(p.show());
    const QString start = history(random, 20000);
    p.reference->setText(start);
    p.field->setText(start);
    for (const Key& k : keys) {
        QTest::keyClick(p.reference, Qt::Key(k.key), k.modifiers);
        QTest::keyClick(p.field, Qt::Key(k.key), k.modifiers);
        QCOMPARE(p.field->text().size(), p.reference->text().size());
        QCOMPARE(p.field->text(), p.reference->text());
        QCOMPARE(state(*p.field), state(*p.reference));
    }
}

// A double click selects the word under the pointer, blanks after it left out, and a third
// click soon after selects everything, as in the line edit.
void EntryDifferentialTest::wordClicks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("third");
    const QString texts[] = {u"DCPSPPSS?WPSS"_s, u"..* FF--SWPSD PW"_s, u"W? PS?PSW*?PSS.DCDC"_s,
                             u" PSWDCSW?"_s, u"W"_s};
    for (const QString& text : texts) {
        QTest::addRow("%s", qPrintable(text)) << text << false;
        QTest::addRow("%s, third click", qPrintable(text)) << text << true;
    }
}

void EntryDifferentialTest::wordClicks() {
    QFETCH(QString, text);
    QFETCH(bool, third);
    for (int x = 0; x < 180; x += 7) {
        Pair p;
        QVERIFY(p.show());
        p.reference->setText(text);
        p.field->setText(text);
        for (QWidget* w : {static_cast<QWidget*>(p.reference), static_cast<QWidget*>(p.field)}) {
            QTest::mouseDClick(w, Qt::LeftButton, {}, QPoint(x, 14));
            if (third)
                QTest::mousePress(w, Qt::LeftButton, {}, QPoint(x, 14));
        }
        QVERIFY2(state(*p.field) == state(*p.reference),
                 qPrintable(u"at x %1: line edit %2; field %3"_s.arg(x).arg(state(*p.reference),
                                                                            state(*p.field))));
    }
}

} // namespace quorvane

QTEST_MAIN(quorvane::EntryDifferentialTest)
#include "test_entry_differential.moc"
