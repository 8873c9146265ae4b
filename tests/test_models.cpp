// The text pane and list models: text layout and positions, the case-blind windowed Find,
// selection formatting, the splitting of texts into items, whole and in pieces, item reads out
// of range and loading lists from files in the 8-bit character set, through every file reader
// that the build holds, and a file that another program has open for writing.

#include "CaseFolding.h"
#include "Error.h"
#include "ItemList.h"
#include "LineSplitter.h"
#include "TextPane.h"
#include "TextSplit.h"
#include "files/FileReader.h"
#include "support/AddressSpace.h"
#include "support/PaneLines.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace quorvane {
namespace {

// The message of the Error that `f` raises, or an empty string when it raises none.
template <typename F> QString errorOf(F&& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.message();
    }
    return {};
}

const CharFormat plain{};
const CharFormat blue{clBlue, false};
const CharFormat red{clRed, false};

const char* readerName(FileReaderKind reader) {
    return reader == FileReaderKind::Posix ? "POSIX" : "QFile";
}

QString reason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The items of a text that reaches the splitter in two pieces cut at `cut`, gathered as a
// list gathers them.
QStringList splitInTwo(QStringView text, qsizetype cut) {
    QString chars(text.size(), Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(chars.data());
    const char16_t* begin = out;
    QStringList items;
    const auto endItem = [&](const char16_t* end) {
        items.append(QString(reinterpret_cast<const QChar*>(begin), end - begin));
        begin = end;
        return true;
    };
    const auto same = [](QChar c) { return c.unicode(); };
    LineSplitter splitter;
    if (splitter.split(text.data(), cut, same, out, endItem) == LineSplitter::Outcome::More)
        splitter.split(text.data() + cut, text.size() - cut, same, out, endItem);
    if (out > begin)
        items.append(QString(reinterpret_cast<const QChar*>(begin), out - begin));
    return items;
}

// A child process that holds a file open for writing, as an editor or a download would,
// until it is ended.
class Writer {
public:
    explicit Writer(const QString& path) {
        const QByteArray name = QFile::encodeName(path);
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            const char opened = ::open(name.constData(), O_WRONLY | O_APPEND) >= 0 ? 'y' : 'n';
            (void)!::write(ready[1], &opened, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char opened = 'n';
        holding_ = pid_ > 0 && ::read(ready[0], &opened, 1) == 1 && opened == 'y';
        ::close(ready[0]);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { end(); }

    bool holding() const { return holding_; }
    void end() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool holding_ = false;
};

// What another process meets when it opens a file for writing without waiting: 0 when the
// open succeeds, else its errno.
int openForWritingElsewhere(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    const pid_t child = ::fork();
    if (child == 0) {
        const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK);
        ::_exit(fd >= 0 ? 0 : errno);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace

class ModelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void paneTextAndPositions();
    void find_data();
    void onlySpaceAndBracketFoldToThemselves();
    void find();
    void paneSetTextEqualKeepsSelection();
    void selectionFormats();
    void newLinesArrivePlain();
    void splitting_data();
    void splitting();
    void itemOutOfRange_data();
    void itemOutOfRange();
    void writingItemsSelectsNoRow();
    void loadFromFile_data();
    void loadFromFile();
    void leadBytesAndViews();
    void copyKeepsItsItems();
    void loadFailureLeavesList_data();
    void loadFailureLeavesList();
    void loadUnderMemoryLimit_data();
    void loadUnderMemoryLimit();
    void fileOpenForWriting_data();
    void fileOpenForWriting();
    void writerWaitsForTheLoad();

private:
    // Writes the bytes as a file; a size beyond them leaves a hole.
    static bool writeFile(const QString& path, const QByteArray& bytes, qint64 size = -1) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size() && (size < 0 || file.resize(size));
    }

    QTemporaryDir dir_;
};

// What the failing loads read: a folder, a named pipe, a link to a device and a link loop.
void ModelsTest::initTestCase() {
    QVERIFY(dir_.isValid());
    const QDir dir(dir_.path());
    QVERIFY(dir.mkpath(u"folder"_s));
    const auto at = [&](const QString& name) { return QFile::encodeName(dir.filePath(name)); };
    QCOMPARE(::mkfifo(at(u"pipe"_s).constData(), 0600), 0);
    QCOMPARE(::symlink("/dev/zero", at(u"zero"_s).constData()), 0);
    QCOMPARE(::symlink(at(u"loop"_s).constData(), at(u"loop"_s).constData()), 0);
}

void ModelsTest::paneTextAndPositions() {
    const TextPane pane = paneOf({u"a"_s, u"bc"_s});
    QCOMPARE(pane.text(), u"a\r\nbc\r\n"_s);
    QCOMPARE(pane.textLength(), 7);
    QCOMPARE(pane.lineCount(), 2);
    QCOMPARE(pane.lineStart(1), 3);
    QCOMPARE(pane.find(u"BC", 0, 7), 3);
    QCOMPARE(pane.lineAt(4), std::make_pair(qsizetype(1), qsizetype(1)));

    const TextPane empty;
    QCOMPARE(empty.text(), QString());
    QCOMPARE(empty.lineCount(), 0);
    QCOMPARE(empty.find(u"a", 0, 10), -1);
}

void ModelsTest::find_data() {
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("s");
    QTest::addColumn<qsizetype>("p");
    QTest::addColumn<qsizetype>("n");
    QTest::addColumn<qsizetype>("found");

    const QStringList abc{u"a"_s, u"bc"_s};
    QTest::newRow("only occurrence before P")
        << abc << u"a"_s << qsizetype(1) << qsizetype(10) << qsizetype(-1);
    QTest::newRow("occurrence at P")
        << abc << u"bc"_s << qsizetype(3) << qsizetype(2) << qsizetype(3);
    QTest::newRow("occurrence ending at P + N")
        << abc << u"bc"_s << qsizetype(0) << qsizetype(5) << qsizetype(3);
    QTest::newRow("occurrence ending after P + N")
        << abc << u"bc"_s << qsizetype(0) << qsizetype(4) << qsizetype(-1);
    QTest::newRow("N past the end")
        << abc << u"c"_s << qsizetype(2) << qsizetype(1000) << qsizetype(4);
    QTest::newRow("first of several from P") << QStringList{u"[P] [P]"_s, u"[p]"_s} << u"[P"_s
                                             << qsizetype(1) << qsizetype(12) << qsizetype(4);
    QTest::newRow("letter case ignored")
        << QStringList{u"1: Magic Missile [sd]"_s} << u"magic MISSILE [SD"_s << qsizetype(0)
        << qsizetype(21) << qsizetype(3);
    QTest::newRow("accented letter case ignored")
        << QStringList{u"x"_s, u"Espejo Mágico"_s} << u"MÁGICO"_s << qsizetype(0) << qsizetype(100)
        << qsizetype(10);
    QTest::newRow("accent is not its base letter")
        << QStringList{u"Espejo Mágico"_s} << u"magico"_s << qsizetype(0) << qsizetype(100)
        << qsizetype(-1);
}

void ModelsTest::find() {
    QFETCH(QStringList, lines);
    QFETCH(QString, s);
    QFETCH(qsizetype, p);
    QFETCH(qsizetype, n);
    QFETCH(qsizetype, found);
    QCOMPARE(paneOf(lines).find(s, p, n), found);
}

// The combo engine looks for " [" in lines as they stand, before folding them.
void ModelsTest::onlySpaceAndBracketFoldToThemselves() {
    for (char32_t c = 0; c <= 0xFFFF; ++c) {
        const char16_t folded = foldCase(char16_t(c));
        if (folded == u' ' || folded == u'[')
            QCOMPARE(char16_t(c), folded);
    }
}

void ModelsTest::paneSetTextEqualKeepsSelection() {
    TextPane pane;
    pane.setText(u"Alpha\r\nBeta\r\n");
    QCOMPARE(linesOf(pane), (QStringList{u"Alpha"_s, u"Beta"_s}));
    pane.setSelection(2, 5);

    pane.setText(u"Alpha\r\nBeta\r\n");
    QCOMPARE(pane.selectionStart(), 2);
    QCOMPARE(pane.selectionLength(), 5);

    // Letter case counts for equality: this is a new text.
    pane.setText(u"ALPHA\r\nBeta\r\n");
    QCOMPARE(linesOf(pane), (QStringList{u"ALPHA"_s, u"Beta"_s}));
}

// Colour and bold reach exactly the selected characters of the lines, never the line breaks,
// and are independent of each other.
void ModelsTest::selectionFormats() {
    TextPane pane = paneOf({u"abc"_s, u"de"_s});

    pane.setSelectionStart(1);
    pane.setSelectionLength(5); // b, c, CR, LF, d
    QCOMPARE(pane.selectionStart(), 1);
    QCOMPARE(pane.selectionLength(), 5);
    pane.setSelectionColour(clBlue);
    QCOMPARE(pane.format(0, 0), plain);
    QCOMPARE(pane.format(0, 1), blue);
    QCOMPARE(pane.format(0, 2), blue);
    QCOMPARE(pane.format(1, 0), blue);
    QCOMPARE(pane.format(1, 1), plain);

    // A new start is an empty selection.
    pane.setSelectionStart(2);
    QCOMPARE(pane.selectionLength(), 0);
    pane.setSelectionColour(clRed);
    QCOMPARE(pane.format(0, 2), blue);

    pane.setSelectionLength(4); // c, CR, LF, d
    pane.setSelectionBold();
    QCOMPARE(pane.format(0, 1), blue);
    QCOMPARE(pane.format(0, 2), (CharFormat{clBlue, true}));
    QCOMPARE(pane.format(1, 0), (CharFormat{clBlue, true}));
    QCOMPARE(pane.format(1, 1), plain);

    // Colouring again keeps the bold mark.
    pane.setSelectionColour(clRed);
    QCOMPARE(pane.format(0, 2), (CharFormat{clRed, true}));
    QCOMPARE(pane.format(0, 1), blue);
}

// Added and written lines come in the default appearance, and clearing forgets formats.
void ModelsTest::newLinesArrivePlain() {
    TextPane pane = paneOf({u"abc"_s, u"de"_s});
    pane.setSelection(0, 9);
    pane.setSelectionColour(clRed);
    pane.setSelectionBold();

    pane.addLine(u"fg"_s);
    QCOMPARE(pane.format(2, 0), plain);
    pane.setLine(0, u"xyz"_s);
    QCOMPARE(pane.format(0, 0), plain);
    QCOMPARE(pane.format(1, 1), (CharFormat{clRed, true}));

    pane.clear();
    QCOMPARE(pane.lineCount(), 0);
    pane.addLine(u"de"_s);
    QCOMPARE(pane.format(0, 0), plain);
    QCOMPARE(pane.text(), u"de\r\n"_s);
}

void ModelsTest::splitting_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");

    QTest::newRow("CR LF") << u"A\r\nB\r\n"_s << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("lone CR") << u"A\rB"_s << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("lone LF") << u"A\nB"_s << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("LF CR is two breaks") << u"A\n\rB"_s << QStringList{u"A"_s, QString(), u"B"_s};
    QTest::newRow("LF CR at the end") << u"A\n\r"_s << QStringList{u"A"_s, QString()};
    QTest::newRow("CR CR LF") << u"A\r\r\nB"_s << QStringList{u"A"_s, QString(), u"B"_s};
    QTest::newRow("CR CR") << u"A\r\rB\r"_s << QStringList{u"A"_s, QString(), u"B"_s};
    QTest::newRow("LF LF") << u"A\n\nB"_s << QStringList{u"A"_s, QString(), u"B"_s};
    QTest::newRow("CR LF CR LF") << u"A\r\n\r\nB"_s << QStringList{u"A"_s, QString(), u"B"_s};
    QTest::newRow("zero character ends the text")
        << u"A\r\nB\0C\r\nD"_s << QStringList{u"A"_s, u"B"_s};
    QTest::newRow("zero character first") << u"\0A"_s << QStringList();
    QTest::newRow("final break adds no item") << u"A\r"_s << QStringList{u"A"_s};
    QTest::newRow("single break is one empty item") << u"\r\n"_s << QStringList{QString()};
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("blanks and case kept") << u" dfw \tX\n"_s << QStringList{u" dfw \tX"_s};
}

// Lists, panes and splitItems split a whole text the same way, and a text cut anywhere into
// two pieces splits as it does whole.
void ModelsTest::splitting() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);

    QCOMPARE(splitItems(text), items);
    for (qsizetype cut = 0; cut <= text.size(); ++cut)
        QVERIFY2(splitInTwo(text, cut) == items, qPrintable(u"cut at %1"_s.arg(cut)));

    ItemList list;
    list.setText(text);
    QCOMPARE(list.items(), items);
    QString joined;
    for (const QString& item : items)
        joined += item + u"\r\n"_s;
    QCOMPARE(list.text(), joined);

    TextPane pane = paneOf({u"old"_s});
    pane.setText(text);
    QCOMPARE(linesOf(pane), items);
}

void ModelsTest::itemOutOfRange_data() {
    QTest::addColumn<qsizetype>("row");
    QTest::newRow("-1") << qsizetype(-1);
    QTest::newRow("count") << qsizetype(3);
    QTest::newRow("far beyond") << qsizetype(300);
}

void ModelsTest::itemOutOfRange() {
    QFETCH(qsizetype, row);
    ItemList list(u"a\r\nb\r\nc\r\n");
    list.setSelectedRow(1);
    QCOMPARE(errorOf([&] { (void)list.item(row); }), u"List index out of bounds (%1)"_s.arg(row));
    QCOMPARE(list.items(), (QStringList{u"a"_s, u"b"_s, u"c"_s}));
    QCOMPARE(list.selectedRow(), 1);
    QCOMPARE(list.item(2), u"c"_s);
}

void ModelsTest::writingItemsSelectsNoRow() {
    ItemList list(u"a\r\nb\r\n");
    list.setSelectedRow(1);
    QCOMPARE(list.selectedRow(), 1);
    list.setText(list.text()); // the same items again
    QCOMPARE(list.selectedRow(), -1);
    QCOMPARE(list.items(), (QStringList{u"a"_s, u"b"_s}));

    list.setSelectedRow(5);
    QCOMPARE(list.selectedRow(), -1);

    list.setText(QString());
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.text(), QString());
}

void ModelsTest::loadFromFile_data() {
    QTest::addColumn<FileReaderKind>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("items");

    struct Row {
        QByteArray name;
        QByteArray bytes;
        QStringList items;
    };
    QList<Row> rows{
        {"gesture file", "DFW\r\nSD\r\n", {u"DFW"_s, u"SD"_s}},
        {"LF LF, no final break", "A\n\nB", {u"A"_s, QString(), u"B"_s}},
        {"LF CR", "A\n\rB", {u"A"_s, QString(), u"B"_s}},
        {"CR CR LF", "A\r\r\nB", {u"A"_s, QString(), u"B"_s}},
        {"CR LF CR LF", "A\r\n\r\nB", {u"A"_s, QString(), u"B"_s}},
        {"zero byte", QByteArray("A\r\nB\0C", 6), {u"A"_s, u"B"_s}},
        {"blank and lower case kept", " DFW\r\nsd\r\n", {u" DFW"_s, u"sd"_s}},
        {"empty file", QByteArray(), {}},
        {"UTF-16 text is one item",
         QByteArray("\xFF\xFE"
                    "A\0B\0\r\0\n\0",
                    10),
         {u"\u00FF\u00FE"
          "A"_s}},
        {"byte-order mark kept",
         "\xEF\xBB\xBF"
         "DFW",
         {u"\u00EF\u00BB\u00BF"
          "DFW"_s}},
        {"UTF-8 letter as two characters", "M\xC3\xA1gico", {u"M\u00C3\u00A1gico"_s}},
        {"Windows-1252 80 to 9F",
         "\x80\x8A\x8C\x8E\x99\x9A\x9C\x9E\x9F",
         {u"\u20AC\u0160\u0152\u017D\u2122\u0161\u0153\u017E\u0178"_s}},
        {"unassigned bytes keep their value",
         "\x81\x8D\x8F\x90\x9D",
         {u"\u0081\u008D\u008F\u0090\u009D"_s}},
        {"A0 to FF as Latin-1", "\xA0\xC9\xE9\xDF\xFF", {u"\u00A0\u00C9\u00E9\u00DF\u00FF"_s}},
    };

    // Files of a few megabytes are read a piece at a time: breaks and zero bytes that fall
    // on any side of a piece's end split as they would anywhere else.
    constexpr qsizetype MiB = 1 << 20;
    for (const qsizetype at : {MiB - 2, MiB - 1, MiB, MiB + 1, 2 * MiB - 1}) {
        const QByteArray lead(at, 'D');
        const QString item = QString::fromLatin1(lead);
        const auto name = [&](const char* what) {
            return QByteArray(what) + " at " + QByteArray::number(at);
        };
        rows.append({name("CR LF"), lead + "\r\nS", {item, u"S"_s}});
        rows.append({name("CR CR"), lead + "\r\rS", {item, QString(), u"S"_s}});
        rows.append({name("LF CR"), lead + "\n\rS", {item, QString(), u"S"_s}});
        rows.append(
            {name("zero byte"), lead + QByteArray("\0\r\nS", 4) + QByteArray(MiB, 'W'), {item}});
    }

    for (const FileReaderKind reader : fileReaders())
        for (const Row& row : rows)
            QTest::addRow("%s: %s", readerName(reader), row.name.constData())
                << reader << row.bytes << row.items;
}

void ModelsTest::loadFromFile() {
    QFETCH(FileReaderKind, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, items);
    QVERIFY(dir_.isValid());

    const QString path = dir_.filePath(u"spells.txt"_s);
    QVERIFY(writeFile(path, bytes));
    ItemList list(u"old\r\nrows\r\n");
    list.setSelectedRow(1);
    list.loadFromFile(path, reader);
    QCOMPARE(list.items(), items);
    QCOMPARE(list.selectedRow(), -1);
}

// The byte each row shows of its first character, the view of each row, and both after a
// copy and a move.
void ModelsTest::leadBytesAndViews() {
    const QString text = u"\r\nDFW\r\n\u00E9t\r\n\u20AC\r\n\u00FFs\r\n\u00FE"_s;
    const QStringList items{QString(),   u"DFW"_s,     u"\u00E9t"_s,
                            u"\u20AC"_s, u"\u00FFs"_s, u"\u00FE"_s};
    const QByteArray leads("\0D\xE9\xFF\xFF\xFE", 6);

    ItemList list(text);
    const ItemList copy = list;
    const ItemList moved = std::move(list);
    for (const ItemList* l : {&copy, &moved}) {
        QCOMPARE(l->leadBytes(), QByteArrayView(leads));
        QCOMPARE(l->count(), items.size());
        for (qsizetype row = 0; row < l->count(); ++row)
            QCOMPARE(l->at(row).toString(), items[row]);
    }
    QCOMPARE(copy.revision(), moved.revision());
    QCOMPARE(list.count(), 0); // NOLINT(bugprone-use-after-move): a moved list is left empty
    QVERIFY(list.leadBytes().isEmpty());
    QVERIFY(list.revision() != moved.revision());
}

// A copy shares the list's items and keeps them, and the views into them, while the list is
// written again, by text or by a file: the combo engine reads such a copy on another thread.
void ModelsTest::copyKeepsItsItems() {
    const QString path = dir_.filePath(u"later.txt"_s);
    QVERIFY(writeFile(path, "W\r\nPP\r\n"));
    ItemList list(u"DFW\r\nSD\r\n"_s);
    const ItemList copy = list;
    const QStringView view = copy.at(1);
    // Shared, not copied: a copy of millions of rows costs nothing.
    QCOMPARE(view.data(), list.at(1).data());
    QVERIFY(copy.leadBytes().data() == list.leadBytes().data()); // the places, not the bytes
    list.setText(u"P\r\n");
    QCOMPARE(list.items(), QStringList{u"P"_s});
    list.loadFromFile(path);
    QCOMPARE(list.items(), (QStringList{u"W"_s, u"PP"_s}));
    QCOMPARE(view.toString(), u"SD"_s);
    QCOMPARE(copy.items(), (QStringList{u"DFW"_s, u"SD"_s}));
    QCOMPARE(copy.leadBytes(), QByteArrayView("DS"));
}

// Nothing but a regular file is read, and none of these blocks: a pipe without a writer and a
// device are refused before a byte is read. On Linux both readers give the same reasons.
void ModelsTest::loadFailureLeavesList_data() {
    QTest::addColumn<FileReaderKind>("reader");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    const QString notRegular = u"Not a regular file"_s;
    const std::pair<const char*, std::pair<QString, QString>> rows[] = {
        {"missing file", {u"missing.txt"_s, reason(ENOENT)}},
        {"folder", {u"folder"_s, reason(EISDIR)}},
        {"named pipe without a writer", {u"pipe"_s, notRegular}},
        {"device", {u"/dev/zero"_s, notRegular}},
        {"link to a device", {u"zero"_s, notRegular}},
        {"link loop", {u"loop"_s, reason(ELOOP)}},
        // A regular file whose reading fails.
        {"process memory", {u"/proc/self/mem"_s, reason(EIO)}},
    };
    for (const FileReaderKind reader : fileReaders())
        for (const auto& [row, file] : rows)
            QTest::addRow("%s: %s", readerName(reader), row) << reader << file.first << file.second;
}

void ModelsTest::loadFailureLeavesList() {
    QFETCH(FileReaderKind, reader);
    QFETCH(QString, name);
    QFETCH(QString, reason);
    const QString path = QDir(dir_.path()).absoluteFilePath(name);
    ItemList list(u"DFW\r\nSD\r\n");
    list.setSelectedRow(1);
    const QString message = errorOf([&] { list.loadFromFile(path, reader); });

    QCOMPARE(message, u"Cannot open file \"%1\". %2"_s.arg(path, reason));
    QCOMPARE(list.items(), (QStringList{u"DFW"_s, u"SD"_s}));
    QCOMPARE(list.selectedRow(), 1);
}

// Loads in a child process whose address space is limited to what it uses plus 64 MiB. A
// file with more text than that gives the error and leaves the list as it was, instead of
// ending the program; a sparse file that claims far more than that but holds a few lines
// before its first zero byte loads them.
void ModelsTest::loadUnderMemoryLimit_data() {
    QTest::addColumn<FileReaderKind>("reader");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("size"); // the file's size, a hole after the bytes
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<bool>("fails");

    constexpr qint64 MiB = 1 << 20;
    const QByteArray text(48 * MiB, 'D');
    const QByteArray shortLines = QByteArray("DFW\r\n").repeated(48 * MiB / 5);
    const QByteArray lines = QByteArray("DFW\r\nSD\r\n").repeated(20000);
    QStringList items;
    for (int i = 0; i < 20000; ++i)
        items << u"DFW"_s << u"SD"_s;
    for (const FileReaderKind reader : fileReaders()) {
        const auto row = [&](const char* name) -> QTestData& {
            return QTest::addRow("%s: %s", readerName(reader), name) << reader;
        };
        row("48 MiB of text: 96 MiB of characters") << text << 48 * MiB << QStringList() << true;
        row("48 MiB of short lines") << shortLines << 48 * MiB << QStringList() << true;
        row("a few lines, then a hole up to 64 GiB")
            << lines << (qint64(64) << 30) << items << false;
    }
}

void ModelsTest::loadUnderMemoryLimit() {
#if defined(__SANITIZE_ADDRESS__)
    QSKIP("AddressSanitizer reserves far more address space than the limit leaves");
#endif
    QFETCH(FileReaderKind, reader);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, size);
    QFETCH(QStringList, items);
    QFETCH(bool, fails);
    QVERIFY(dir_.isValid());
    const QString path = dir_.filePath(u"big.txt"_s);
    QVERIFY(writeFile(path, bytes, size));
    bytes.clear();
    const pid_t child = ::fork();
    if (child == 0) {
        // The child never returns into Qt Test: whatever happens, it ends here.
        if (!testing::limitAddressSpace(64 * 1024))
            ::_exit(2);
        try {
            ItemList list(u"old\r\nrows\r\n");
            list.setSelectedRow(1);
            const QString message = errorOf([&] { list.loadFromFile(path, reader); });
            const QString expected =
                fails ? u"Cannot open file \"%1\". Cannot allocate memory"_s.arg(path) : QString();
            const bool right = message == expected &&
                               list.items() == (fails ? QStringList{u"old"_s, u"rows"_s} : items) &&
                               list.selectedRow() == (fails ? 1 : -1);
            if (!right)
                std::fprintf(stderr, "child: \"%s\", %lld rows\n", qPrintable(message),
                             static_cast<long long>(list.count()));
            ::_exit(right ? 0 : 1);
        } catch (...) {
            std::fprintf(stderr, "child: the load let an exception out\n");
            ::_exit(3);
        }
    }
    int status = 0;
    QCOMPARE(::waitpid(child, &status, 0), child);
    QVERIFY2(WIFEXITED(status), "the load ended the process");
    QCOMPARE(WEXITSTATUS(status), 0);
}

// A file that another program has open for writing may be half written. The POSIX reader
// refuses it with a reason a user understands, and the list stays as it was; the portable
// reader cannot tell and reads it as it stands. Once the writer is gone, both load it.
void ModelsTest::fileOpenForWriting_data() {
    QTest::addColumn<FileReaderKind>("reader");
    for (const FileReaderKind reader : fileReaders())
        QTest::addRow("%s", readerName(reader)) << reader;
}

void ModelsTest::fileOpenForWriting() {
    QFETCH(FileReaderKind, reader);
    const QString path = dir_.filePath(u"being written.txt"_s);
    QVERIFY(writeFile(path, "DFW\r\nSD\r\n"_ba));
    const QStringList items{u"DFW"_s, u"SD"_s};
    {
        ItemList list(u"old\r\nrows\r\n");
        list.setSelectedRow(1);
        Writer writer(path);
        QVERIFY(writer.holding());
        const QString message = errorOf([&] { list.loadFromFile(path, reader); });
        if (reader == FileReaderKind::Posix) {
            QCOMPARE(
                message,
                u"Cannot open file \"%1\". Another program has the file open for writing"_s.arg(
                    path));
            QCOMPARE(list.items(), (QStringList{u"old"_s, u"rows"_s}));
            QCOMPARE(list.selectedRow(), 1);
        } else {
            QCOMPARE(message, QString());
            QCOMPARE(list.items(), items);
        }
    }
    ItemList list(u"old\r\nrows\r\n");
    QCOMPARE(errorOf([&] { list.loadFromFile(path, reader); }), QString());
    QCOMPARE(list.items(), items);
}

// While the POSIX reader has a file open, another program cannot open it for writing; the
// attempt does not end this program, which the kernel tells of it. When the reader is gone, the
// other program can.
void ModelsTest::writerWaitsForTheLoad() {
    if (!fileReaders().contains(FileReaderKind::Posix))
        QSKIP("This build has no POSIX reader");
    const QString path = dir_.filePath(u"loading.txt"_s);
    QVERIFY(writeFile(path, "DFW\r\nSD\r\n"_ba));
    std::unique_ptr<FileReader> reader = FileReader::open(path, FileReaderKind::Posix);
    QCOMPARE(openForWritingElsewhere(path), EWOULDBLOCK);
    char piece[64];
    QCOMPARE(reader->read(piece, sizeof piece), 9);
    reader.reset();
    QCOMPARE(openForWritingElsewhere(path), 0);
}

} // namespace quorvane

QTEST_APPLESS_MAIN(quorvane::ModelsTest)
#include "test_models.moc"
