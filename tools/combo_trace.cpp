// combo-trace: prints what the combos pane holds for each move history read from standard
// input, one history a line, as the window would show it after typing that history. One
// engine answers all the histories of a run, as the window's does all its keystrokes, so
// what it works out of the lists is kept from one history to the next.

#include "ComboEngine.h"
#include "DefaultSpellbook.h"
#include "Error.h"
#include "TextSplit.h"

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cstdio>
#include <iostream>
#include <string>
#include <string_view>

using namespace quorvane;

namespace {

// Prints the usage text and ends the program with status 2; the option parser calls it for an
// unknown option, an unknown language or an option left without a value.
[[noreturn]] void usage() {
    std::cerr << "usage: combo-trace [--gestures FILE] [--names FILE] [--lang en|it|es]\n"
                 "Reads move histories from standard input, one a line, and prints what the\n"
                 "combos pane holds after each. One engine answers all the histories of a run,\n"
                 "as the window's answers all its keystrokes: what it works out of the lists\n"
                 "for one history is kept for the next.\n";
    std::exit(2);
}

// Each history, line and error is printed on one line with tab-separated fields, so backslashes
// are doubled, tabs become \t and other control characters become \x with two hex digits. For
// example, a line feed (10) is formatted as "0a", upper-cased to "\X0A", and the X is turned back
// to give "\x0A".
QString escaped(QStringView text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == u'\\')
            out += u"\\\\";
        else if (c == u'\t')
            out += u"\\t";
        else if (c.unicode() < 32)
            out += QStringLiteral("\\x%1")
                       .arg(c.unicode(), 2, 16, QChar(u'0'))
                       .toUpper()
                       .replace(u'X', u'x');
        else
            out += c;
    }
    return out;
}

// One mark per character: '.' for no colour, 'b' for blue, 'r' for red, '?' for any other colour.
char colourMark(const CharFormat& f) {
    if (!f.colour)
        return '.';
    if (*f.colour == clBlue)
        return 'b';
    if (*f.colour == clRed)
        return 'r';
    return '?';
}

void print(std::string& out, const QString& text) {
    out += text.toStdString();
}

struct Options {
    QString gesturesFile;
    QString namesFile;
    spellbook::Language language = spellbook::Language::English;
};

// Every argument is read as an option followed by its value, so an option in last place has no
// value and ends in usage(). A repeated option keeps its last value.
Options parseOptions(int argc, char* argv[]) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i + 1 >= argc)
            usage();
        const QString value = QString::fromLocal8Bit(argv[++i]);
        if (arg == "--gestures")
            options.gesturesFile = value;
        else if (arg == "--names")
            options.namesFile = value;
        else if (arg == "--lang" && value == u"en")
            options.language = spellbook::Language::English;
        else if (arg == "--lang" && value == u"it")
            options.language = spellbook::Language::Italian;
        else if (arg == "--lang" && value == u"es")
            options.language = spellbook::Language::Spanish;
        else
            usage();
    }
    return options;
}

// One history's record: its lines with their colour and bold masks, the selection, the error.
void trace(std::string& out, combo::ComboEngine& engine, const QString& history,
           const ItemList& gestures, const ItemList& names) {
    // A fresh pane for each history, while the engine is shared across all of them.
    TextPane pane;
    QString error;
    try {
        // An Error from recompute is caught, so the lines the pane holds are still printed,
        // followed by the message.
        engine.recompute(history, gestures, names, pane);
    } catch (const Error& e) {
        error = e.message();
    }
    out += "history ";
    print(out, escaped(history));
    out += '\n';
    for (qsizetype i = 0; i < pane.lineCount(); ++i) {
        const QString& line = pane.line(i);
        std::string colours, bold;
        // The colour and bold masks get one mark per character of the line, so both are as long as
        // the line.
        for (qsizetype c = 0; c < line.size(); ++c) {
            const CharFormat f = pane.format(i, c);
            colours += colourMark(f);
            bold += f.bold ? 'B' : '.';
        }
        out += "line\t";
        print(out, escaped(line));
        out += '\t';
        out += colours;
        out += '\t';
        out += bold;
        out += '\n';
    }
    out += "selection " + std::to_string(pane.selectionStart()) + ' ' +
           std::to_string(pane.selectionLength()) + '\n';
    if (!error.isNull()) {
        out += "error ";
        print(out, escaped(error));
        out += '\n';
    }
    out += "end\n";
}

} // namespace

// Both lists start from the built-in defaults and load a file only when one is given; a failing
// load ends the program with status 1 before any input is read.
int main(int argc, char* argv[]) {
    const Options options = parseOptions(argc, argv);
    ItemList gestures(spellbook::defaultGesturesText());
    ItemList names(spellbook::defaultNamesText(options.language));
    try {
        if (!options.gesturesFile.isEmpty())
            gestures.loadFromFile(options.gesturesFile);
        if (!options.namesFile.isEmpty())
            names.loadFromFile(options.namesFile);
    } catch (const Error& e) {
        std::cerr << "combo-trace: " << e.what() << '\n';
        return 1;
    }

    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly))
        return 1;
    // Splitting "a\nb\n" gives "a", "b" and "", so the trailing empty item is dropped to leave two
    // histories. An empty line between two others is still traced, as an empty history.
    QList<QByteArray> inputs = in.readAll().split('\n');
    if (!inputs.isEmpty() && inputs.back().isEmpty())
        inputs.removeLast(); // the break after the last history ends it, it starts none

    std::string out;
    combo::ComboEngine engine;
    for (const QByteArray& input : inputs) {
        trace(out, engine, fieldUpperCase(QString::fromUtf8(input)), gestures, names);
        // The output is written out each time it passes 1 MiB (1 << 20 = 1048576 bytes), so a long
        // run does not hold all of it in memory.
        if (out.size() > (1 << 20)) {
            std::fwrite(out.data(), 1, out.size(), stdout);
            out.clear();
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
