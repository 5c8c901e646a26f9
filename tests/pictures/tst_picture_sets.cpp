// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "library_fixture.h"
#include "pictures/picture_library.h"

#include <QDir>
#include <QFile>
#include <QtTest>

#include <sys/stat.h>

#include <stdexcept>

using slydra::pictures::PictureLibrary;
using slydra::pictures::test::LibraryFixture;

namespace {

// Checks which files count as picture set pages, how a page name becomes a tile prefix and a tile
// path, and where the player's own library lies. Tests that need files build a throwaway folder,
// ask a PictureLibrary about it and compare the answer with the row's expectation; the name and
// path tests touch no files. The kinds listed here drive the listing test: makeEntry puts one
// entry of the given kind into an otherwise empty pages folder, so the listing must hold either
// that one name or nothing.
enum class Entry { RegularFile, Directory, Fifo, LinkToFile, LinkToDirectory, DanglingLink };

// Makes one entry named `name` in the pages folder.
bool makeEntry(const LibraryFixture& fixture, Entry kind, const QString& name) {
    const QString path = fixture.pagesFolder() + name;
    switch (kind) {
        case Entry::RegularFile:
            return fixture.writePage(name);
        case Entry::Directory:
            return QDir().mkdir(path);
        case Entry::Fifo:
            // The FIFO has no writer, so a listing that opened it for reading in the usual
            // blocking way would hang instead of failing.
            return ::mkfifo(QFile::encodeName(path).constData(), 0644) == 0;
        case Entry::LinkToFile:
            // The target lies in the pages folder too, but its .txt extension keeps it out of the
            // listing, so only the link can be listed.
            return fixture.writePage(QStringLiteral("target.txt")) &&
                   QFile::link(fixture.pagesFolder() + QStringLiteral("target.txt"), path);
        case Entry::LinkToDirectory:
            // The folder the link leads to stands outside the pages folder, which leaves the link
            // as the only entry there.
            return QDir().mkdir(fixture.folder() + QStringLiteral("/elsewhere")) &&
                   QFile::link(fixture.folder() + QStringLiteral("/elsewhere"), path);
        case Entry::DanglingLink:
            // Nothing is ever made at gone.html; creating a link does not need its target to
            // exist.
            return QFile::link(fixture.folder() + QStringLiteral("/gone.html"), path);
    }
    return false;
}

}  // namespace

// Columns of a Qt test table are passed through Qt's meta-type system, so Entry is registered with
// it. The macro has to stand at global scope, after the type and before addColumn uses it.
Q_DECLARE_METATYPE(Entry)

class TestPictureSets : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, so renaming one without the other cuts the test off from its rows.
    void listsOnlyPageFiles_data();
    void listsOnlyPageFiles();
    void listingIsSortedByName();
    void listingOfAbsentOrEmptyFolderIsEmpty_data();
    void listingOfAbsentOrEmptyFolderIsEmpty();
    void prefixDropsEveryHtmlAndAddsUnderscore_data();
    void prefixDropsEveryHtmlAndAddsUnderscore();
    void tileFileNameHasTwoDigits_data();
    void tileFileNameHasTwoDigits();
    void tileNumberOutsideSetIsRefused_data();
    void tileNumberOutsideSetIsRefused();
    void playerFolderIsInTheDataHome_data();
    void playerFolderIsInTheDataHome();
};

void TestPictureSets::listsOnlyPageFiles_data() {
    QTest::addColumn<Entry>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("listed");

    // The rules the rows pin down: the text after the last dot must begin with htm in either case,
    // a leading dot hides the entry, and the entry must be a regular file once links are followed.
    // So h.txt.html is listed, g.html.txt is not, and k.xhtml fails because htm comes one letter
    // late.
    const auto file = Entry::RegularFile;
    QTest::newRow(".htm") << file << "a.htm" << true;
    QTest::newRow(".html") << file << "b.html" << true;
    QTest::newRow("upper case") << file << "C.HTML" << true;
    QTest::newRow("mixed case") << file << "j.Htm" << true;
    QTest::newRow("extension only begins with htm") << file << "d.htmx" << true;
    QTest::newRow("upper-case page name") << file << "BIRD.HTML" << true;
    QTest::newRow("space in name") << file << "two birds.html" << true;
    QTest::newRow("non-ASCII name") << file << QStringLiteral("vögel.html") << true;
    QTest::newRow("last extension counts") << file << "h.txt.html" << true;
    QTest::newRow("other extension") << file << "e.txt" << false;
    QTest::newRow("htm without a dot") << file << "htm" << false;
    QTest::newRow("html without a dot") << file << "pagehtml" << false;
    QTest::newRow("ht is too short") << file << "f.ht" << false;
    QTest::newRow("htm not at the start of the extension") << file << "k.xhtml" << false;
    QTest::newRow("html then another extension") << file << "g.html.txt" << false;
    QTest::newRow("trailing dot") << file << "i." << false;
    QTest::newRow("hidden") << file << ".hidden.html" << false;
    QTest::newRow("hidden, name is only the extension") << file << ".html" << false;
    QTest::newRow("directory") << Entry::Directory << "dir.html" << false;
    QTest::newRow("FIFO") << Entry::Fifo << "pipe.html" << false;
    QTest::newRow("symlink to a regular file") << Entry::LinkToFile << "link.html" << true;
    QTest::newRow("symlink to a directory") << Entry::LinkToDirectory << "dirlink.html" << false;
    QTest::newRow("dangling symlink") << Entry::DanglingLink << "dangling.html" << false;
}

void TestPictureSets::listsOnlyPageFiles() {
    QFETCH(Entry, kind);
    QFETCH(QString, name);
    QFETCH(bool, listed);
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    QVERIFY(makeEntry(fixture, kind, name));

    // Comparing the whole list, not just looking for the name, also catches anything extra that
    // gets listed.
    const QStringList expected = listed ? QStringList{name} : QStringList{};
    QCOMPARE(fixture.library().ListPictureSets(), expected);
}

void TestPictureSets::listingIsSortedByName() {
    // Plain code-unit order, whatever order the folder returns: digits, then upper case, then
    // lower case, then non-ASCII.
    const LibraryFixture fixture;
    QVERIFY(fixture.isValid());
    // Written out of order on purpose. The names are compared as text, not as numbers, so 10.html
    // comes before 9.html because 1 sorts before 9.
    for (const QString& name :
         {QStringLiteral("b.html"), QStringLiteral("ä.html"), QStringLiteral("a.html"),
          QStringLiteral("9.html"), QStringLiteral("B.html"), QStringLiteral("10.html")}) {
        QVERIFY(fixture.writePage(name));
    }
    const QStringList expected{QStringLiteral("10.html"), QStringLiteral("9.html"),
                               QStringLiteral("B.html"),  QStringLiteral("a.html"),
                               QStringLiteral("b.html"),  QStringLiteral("ä.html")};
    QCOMPARE(fixture.library().ListPictureSets(), expected);
}

void TestPictureSets::listingOfAbsentOrEmptyFolderIsEmpty_data() {
    QTest::addColumn<QString>("layout");
    QTest::newRow("no program folder") << "none";
    QTest::newRow("no images folder") << "bare";
    QTest::newRow("images is a file") << "file";
    QTest::newRow("empty images folder") << "empty";
    QTest::newRow("only tiles, no pages") << "tiles";
}

void TestPictureSets::listingOfAbsentOrEmptyFolderIsEmpty() {
    QFETCH(QString, layout);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString folder = dir.path();
    // The layout "bare" has no branch: the temporary folder is used as it stands, without an
    // images folder in it.
    if (layout == QLatin1String("none")) {
        folder += QStringLiteral("/not-there");
    } else if (layout == QLatin1String("file")) {
        QFile file(folder + QStringLiteral("/images"));
        QVERIFY(file.open(QIODevice::WriteOnly));
    } else if (layout == QLatin1String("empty")) {
        QVERIFY(QDir(folder).mkpath(QStringLiteral("images")));
    } else if (layout == QLatin1String("tiles")) {
        // The images folder then has one entry, a directory also called images, which must not be
        // taken for a page.
        QVERIFY(QDir(folder).mkpath(QStringLiteral("images/images")));
    }
    QCOMPARE(PictureLibrary(folder).ListPictureSets(), QStringList{});
}

void TestPictureSets::prefixDropsEveryHtmlAndAddsUnderscore_data() {
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("prefix");
    QTest::newRow("plain page") << "bird.html"
                                << "bird_";
    QTest::newRow(".htm is kept") << "x.htm"
                                  << "x.htm_";
    QTest::newRow("upper case is kept") << "X.HTML"
                                        << "X.HTML_";
    // The text .html is removed wherever it stands, not just at the end: a.html.html loses both
    // and leaves a, then the underscore is added. Different pages can therefore share a prefix,
    // here with a.html.
    QTest::newRow("every occurrence goes") << "a.html.html"
                                           << "a_";
    QTest::newRow("occurrence inside the name") << "a.htmlhtml"
                                                << "ahtml_";
    QTest::newRow("occurrence before more text") << "a.htmlx"
                                                 << "ax_";
    // One left-to-right pass: the text that closes up around a removal is not scanned again.
    QTest::newRow("no second pass") << "a.h.htmltml"
                                    << "a.html_";
    QTest::newRow("name is only .html") << ".html"
                                        << "_";
    // The match starts at the second dot: a. stays, .html goes, the last l stays, which gives a.l
    // and then the underscore.
    QTest::newRow("overlapping dots") << "a..htmll"
                                      << "a.l_";
    QTest::newRow("spaces and non-ASCII")
        << QStringLiteral("zwei vögel.html") << QStringLiteral("zwei vögel_");
}

void TestPictureSets::prefixDropsEveryHtmlAndAddsUnderscore() {
    QFETCH(QString, entry);
    QFETCH(QString, prefix);
    QCOMPARE(PictureLibrary::prefixFor(entry), prefix);
}

void TestPictureSets::tileFileNameHasTwoDigits_data() {
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<int>("k");
    QTest::addColumn<QString>("name");
    // The tile number is padded with a zero to two digits, so 9 gives 09 while 10 and 25 stay as
    // they are. The rows sit on both sides of that change and at both ends of the set.
    QTest::newRow("first") << "bird_" << 1 << "bird_01.gif";
    QTest::newRow("last single digit") << "bird_" << 9 << "bird_09.gif";
    QTest::newRow("first two digits") << "bird_" << 10 << "bird_10.gif";
    QTest::newRow("last") << "bird_" << 25 << "bird_25.gif";
    QTest::newRow("prefix keeping its extension") << "X.HTML_" << 7 << "X.HTML_07.gif";
    QTest::newRow("non-ASCII prefix")
        << QStringLiteral("vögel_") << 3 << QStringLiteral("vögel_03.gif");
}

void TestPictureSets::tileFileNameHasTwoDigits() {
    QFETCH(QString, prefix);
    QFETCH(int, k);
    QFETCH(QString, name);
    // The path is put together from the folder, the prefix and the number, so the expectation
    // holds without this test creating the folder or a tile.
    const PictureLibrary library(QStringLiteral("/opt/slydra"));
    QCOMPARE(library.tileFileName(prefix, k), QStringLiteral("/opt/slydra/images/images/") + name);
}

void TestPictureSets::tileNumberOutsideSetIsRefused_data() {
    QTest::addColumn<int>("k");
    // Tiles count from 1 to 25, so 0 and 26 are the nearest numbers outside the set on either
    // side.
    QTest::newRow("zero") << 0;
    QTest::newRow("26") << 26;
    QTest::newRow("negative") << -1;
}

void TestPictureSets::tileNumberOutsideSetIsRefused() {
    QFETCH(int, k);
    const PictureLibrary library(QStringLiteral("/opt/slydra"));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, library.tileFileName(QStringLiteral("bird_"), k));
}

void TestPictureSets::playerFolderIsInTheDataHome_data() {
    QTest::addColumn<QByteArray>("dataHome");
    QTest::addColumn<QString>("expected");
    QTest::newRow("absolute") << QByteArray("/scratch/data") << "/scratch/data/slydra";
    // The game started from another folder would never see sets made relative to this one.
    QTest::newRow("relative counts as unset")
        << QByteArray("rel/data") << "/scratch/home/.local/share/slydra";
    QTest::newRow("empty counts as unset") << QByteArray() << "/scratch/home/.local/share/slydra";
}

void TestPictureSets::playerFolderIsInTheDataHome() {
    QFETCH(QByteArray, dataHome);
    QFETCH(QString, expected);
    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    // QCOMPARE returns from the function when it fails, so the variables are put back by a guard
    // and not by lines at the end. Otherwise the made-up home would leak into later rows.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", data);
    });
    // HOME is fixed as well, because the rows with a relative or empty data home fall back to
    // .local/share below it.
    qputenv("HOME", "/scratch/home");
    qputenv("XDG_DATA_HOME", dataHome);
    QCOMPARE(PictureLibrary::playerFolder(), expected);
}

QTEST_GUILESS_MAIN(TestPictureSets)
#include "tst_picture_sets.moc"
