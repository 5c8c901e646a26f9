// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The built slydra-makeset as a player runs it: its exit codes, its one-line complaints, and the
// library it writes into when it is given none.

#include "library_state.h"
#include "setmaker/gif_writer.h"

#include "pictures/picture_library.h"
#include "pictures/tile_picture.h"
#include "support/fixture_library.h"

#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

using slydra::pictures::PictureLibrary;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// The tool's home and data folders are scratch folders of the test: the player's library of a
// run is <home>/data/slydra.
Run runTool(const QString& program, const QStringList& args, const QString& home,
            const QString& outputFile = QString()) {
    QProcess process;
    if (!outputFile.isEmpty()) {
        process.setStandardOutputFile(outputFile);
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/data");
    process.setProcessEnvironment(env);
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QImage gradientPicture(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient g(0, 0, width, height);
    g.setColorAt(0, QColor(10, 80, 200));
    g.setColorAt(1, QColor(240, 200, 40));
    p.fillRect(image.rect(), g);
    return image;
}

// A picture of three bands along its length, so the square a crop chooses shows in its first
// and last tiles: red, green and blue across a wide one, down a tall one.
QImage bands(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    const bool wide = width > height;
    const int band = (wide ? width : height) / 3;
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        p.fillRect(wide ? QRect(i * band, 0, band, height) : QRect(0, i * band, width, band),
                   colours[i]);
    }
    return image;
}

// The colour of tile k of a set, as the game loads it.
QRgb tileColour(const QString& library, const QString& name, int k) {
    const PictureLibrary game(library);
    slydra::board::ImageList tiles;
    if (game.loadWholeSet(tiles, name + "_")) {
        return 0;
    }
    return dynamic_cast<const slydra::pictures::TilePicture&>(*tiles.ListImages(k).Picture)
        .image()
        .pixel(35, 35);
}

}  // namespace

class TestMakeSetProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void helpAndVersion();
    void commandLine_data();
    void commandLine();
    void defaultLibraryIsThePlayers_data();
    void defaultLibraryIsThePlayers();
    void withoutAHomeALibraryIsAskedFor_data();
    void withoutAHomeALibraryIsAskedFor();
    void failedRunsLeaveNoLibraryBehind_data();
    void failedRunsLeaveNoLibraryBehind();
    void listAndRemove();
    void crops_data();
    void crops();
    void tilesAlikeAreWarnedOf();
    void aPictureThePlayerMayNotReadSaysSo();
    void outputThatCannotBeWrittenFails_data();
    void outputThatCannotBeWrittenFails();
    void freeNames_data();
    void freeNames();
    void listShowsEveryPageOnOneLine();

private:
    QString home() const { return m_home->path(); }
    QString playerLibrary() const { return home() + "/data/slydra"; }

    QTemporaryDir m_pictures;
    std::unique_ptr<QTemporaryDir> m_home;
};

void TestMakeSetProgram::initTestCase() {
    QVERIFY(m_pictures.isValid());
    // Qt reads GIF but cannot write it; the game's own writer makes that one.
    QVERIFY(!slydra::gif::writeGif(gradientPicture(500, 400), m_pictures.filePath("photo.gif")));
    for (const char* format : {"png", "jpg", "bmp"}) {
        QImageWriter writer(m_pictures.filePath(QStringLiteral("photo.") + format), format);
        QVERIFY2(writer.write(gradientPicture(500, 400)), qPrintable(writer.errorString()));
    }
    QVERIFY(gradientPicture(60, 2000).save(m_pictures.filePath("thin.png")));
    QVERIFY(bands(600, 200).save(m_pictures.filePath("wide.png")));
    QVERIFY(bands(200, 600).save(m_pictures.filePath("tall.png")));
    QImage flat(300, 300, QImage::Format_RGB32);
    flat.fill(QColor(90, 140, 200));
    QVERIFY(flat.save(m_pictures.filePath("flat.png")));
    QFile text(m_pictures.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
}

void TestMakeSetProgram::init() {
    // A home of its own for every test function and row: no run sees another's sets.
    m_home = std::make_unique<QTemporaryDir>();
    QVERIFY(m_home->isValid());
}

void TestMakeSetProgram::helpAndVersion() {
    const Run help = runTool(SLYDRA_MAKESET, {"--help"}, home());
    QCOMPARE(help.exitCode, 0);
    for (const char* word :
         {"PICTURE", "NAME", "--library", "--force", "--crop", "--list", "--remove", "--version"}) {
        QVERIFY2(help.out.contains(word), word);
    }
    // Where the sets go, as this player's environment says.
    QVERIFY2(help.out.contains(playerLibrary()), qPrintable(help.out));
    // Nothing a player cannot use: Qt's own options are not offered.
    QVERIFY2(!help.out.contains("Qt specific") && !help.out.contains("--help-all"),
             qPrintable(help.out));
    QVERIFY(help.err.isEmpty());

    const Run version = runTool(SLYDRA_MAKESET, {"--version"}, home());
    QCOMPARE(version.exitCode, 0);
    QCOMPARE(version.out, QStringLiteral("slydra-makeset " SLYDRA_VERSION "\n"));
    QVERIFY(!QFileInfo::exists(playerLibrary()));
}

void TestMakeSetProgram::commandLine_data() {
    // In the arguments, {lib} is the library folder and {pic} the folder of the test pictures.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("existingSet");  // the library holds a set "bird" already
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");  // a text the one-line complaint must contain

    const QStringList lib{"--library", "{lib}"};
    QTest::newRow("PNG") << lib + QStringList{"{pic}/photo.png", "bird"} << false << 0 << "";
    QTest::newRow("JPEG") << lib + QStringList{"{pic}/photo.jpg", "bird"} << false << 0 << "";
    QTest::newRow("GIF") << lib + QStringList{"{pic}/photo.gif", "bird"} << false << 0 << "";
    QTest::newRow("BMP") << lib + QStringList{"{pic}/photo.bmp", "bird"} << false << 0 << "";
    QTest::newRow("replacing with --force")
        << lib + QStringList{"--force", "{pic}/photo.png", "bird"} << true << 0 << "";

    QTest::newRow("name with a space")
        << lib + QStringList{"{pic}/photo.png", "my bird"} << false << 2 << "name";
    QTest::newRow("name with a space says what to type")
        << lib + QStringList{"{pic}/photo.png", "my bird"} << false << 2
        << "type \"my-bird\" instead, or add --free-name";
    QTest::newRow("name that climbs out")
        << lib + QStringList{"{pic}/photo.png", "../bird"} << false << 2 << "name";
    QTest::newRow("bad name before a missing picture")
        << lib + QStringList{"{pic}/missing.png", "my bird"} << false << 2 << "name";
    // The name is shown as typed: a "%1" in it stays, a line break shows as \n, and a long
    // name keeps its two ends around an ellipsis.
    QTest::newRow("name holding %1, too long")
        << lib + QStringList{"{pic}/photo.png", "%1" + QString(70, 'x')} << false << 2 << "\"%1xxx";
    QTest::newRow("name holding a line break")
        << lib + QStringList{"{pic}/photo.png", "two\nlines"} << false << 2
        << "\"two\\nlines\" contains a line break";
    QTest::newRow("very long name")
        << lib + QStringList{"{pic}/photo.png", QString(300, 'y')} << false << 2
        << QString(29, 'y') + QChar(0x2026) + QString(10, 'y') + "\"";
    QTest::newRow("existing set without --force")
        << lib + QStringList{"{pic}/photo.png", "bird"} << true << 2 << "--force";
    QTest::newRow("no arguments") << QStringList() << false << 2 << "--help";
    QTest::newRow("name missing") << lib + QStringList{"{pic}/photo.png"} << false << 2 << "--help";
    QTest::newRow("one argument too many")
        << lib + QStringList{"{pic}/photo.png", "bird", "more"} << false << 2 << "--help";
    QTest::newRow("unknown option")
        << lib + QStringList{"--colour", "{pic}/photo.png", "bird"} << false << 2 << "colour";
    QTest::newRow("unknown crop") << lib +
                                         QStringList{"--crop", "middle", "{pic}/photo.png", "bird"}
                                  << false << 2 << "--crop";
    QTest::newRow("--list with a picture")
        << lib + QStringList{"--list", "{pic}/photo.png"} << false << 2 << "--list";
    QTest::newRow("--remove with --force")
        << lib + QStringList{"--remove", "bird", "--force"} << true << 2 << "--remove";
    // An option given twice would otherwise take its last value without a word.
    QTest::newRow("--remove given twice")
        << lib + QStringList{"--remove", "bird", "--remove", "crow"} << true << 2
        << "--remove is given 2 times";
    QTest::newRow("--crop given twice")
        << lib + QStringList{"--crop", "top", "--crop=left", "{pic}/photo.png", "bird"} << false
        << 2 << "--crop is given 2 times";
    QTest::newRow("--library given twice")
        << QStringList{"--library", "{lib}", "--library", "{lib}", "--list"} << false << 2
        << "--library is given 2 times";
    QTest::newRow("--force with --free-name")
        << lib + QStringList{"--force", "--free-name", "{pic}/photo.png", "bird"} << true << 2
        << "--free-name";
    QTest::newRow("--list with --free-name")
        << lib + QStringList{"--list", "--free-name"} << false << 2 << "--list";
    QTest::newRow("--remove of no such set")
        << lib + QStringList{"--remove", "crow"} << true << 2 << "no picture set \"crow\"";

    QTest::newRow("missing picture")
        << lib + QStringList{"{pic}/missing.png", "bird"} << false << 1 << "missing.png";
    QTest::newRow("not a picture")
        << lib + QStringList{"{pic}/notes.txt", "bird"} << false << 1 << "notes.txt";
    QTest::newRow("picture too small")
        << lib + QStringList{"{pic}/thin.png", "bird"} << false << 1 << "70 x 70";
    QTest::newRow("missing library")
        << QStringList{"--library", "{lib}/nowhere", "{pic}/photo.png", "bird"} << false << 1
        << "nowhere";
    // Listing a library that is not there fails as making a set in it does, rather than
    // printing an empty list.
    QTest::newRow("--list of a missing library")
        << QStringList{"--library", "{lib}/nowhere", "--list"} << false << 1
        << "the picture library folder " + QString("{lib}/nowhere") + " does not exist";
    QTest::newRow("--list of a library that is a file")
        << QStringList{"--library", "{pic}/photo.png", "--list"} << false << 1 << "not a folder";
}

void TestMakeSetProgram::commandLine() {
    QFETCH(QStringList, args);
    QFETCH(bool, existingSet);
    QFETCH(int, exitCode);
    QFETCH(QString, complaint);

    QTemporaryDir library;
    QVERIFY(library.isValid());
    if (existingSet) {
        // Made by the tool itself, so the replacement is checked against a genuine set.
        const Run first = runTool(
            SLYDRA_MAKESET, {"--library", library.path(), m_pictures.filePath("photo.jpg"), "bird"},
            home());
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    }
    for (QString& arg : args) {
        arg.replace("{lib}", library.path()).replace("{pic}", m_pictures.path());
    }
    const slydra::test::FolderState was = slydra::test::folderState(library.path());

    complaint.replace("{lib}", library.path());
    const Run run = runTool(SLYDRA_MAKESET, args, home());
    QCOMPARE(run.exitCode, exitCode);
    // --library keeps to its folder: the player's own library is never made.
    QVERIFY(!QFileInfo::exists(playerLibrary()));
    if (exitCode == 0) {
        QVERIFY2(run.err.isEmpty(), qPrintable(run.err));
        const PictureLibrary game(library.path());
        QCOMPARE(game.ListPictureSets(), QStringList{"bird.html"});
        slydra::board::ImageList tiles;
        QVERIFY(!game.loadWholeSet(tiles, PictureLibrary::prefixFor("bird.html")));
        QCOMPARE(tiles.ListImages.Count(), 25);
        return;
    }
    QVERIFY2(run.err.startsWith("slydra-makeset: "), qPrintable(run.err));
    QVERIFY2(run.err.endsWith('\n') && run.err.count('\n') == 1, qPrintable(run.err));
    QVERIFY2(run.err.contains(complaint), qPrintable(run.err));
    QVERIFY2(run.err.size() < 300, qPrintable(run.err));
    QCOMPARE(slydra::test::folderState(library.path()), was);
}

void TestMakeSetProgram::defaultLibraryIsThePlayers_data() {
    // XDG_DATA_HOME as given to the tool, "-" for unset; "home/..." stands for the scratch home.
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("expectedLibrary");
    QTest::newRow("XDG_DATA_HOME set") << "home/data"
                                       << "home/data/slydra";
    QTest::newRow("only HOME, so ~/.local/share") << "-"
                                                  << "home/.local/share/slydra";
    QTest::newRow("XDG_DATA_HOME empty") << ""
                                         << "home/.local/share/slydra";
    // Relative to wherever the tool was started, the game would never find the set.
    QTest::newRow("XDG_DATA_HOME relative") << "rel/data"
                                            << "home/.local/share/slydra";
}

void TestMakeSetProgram::defaultLibraryIsThePlayers() {
    // Installed, the tool sits in the game's program folder beside the game's own library,
    // which only root may change; the player's sets go to their own library, made on first use.
    QFETCH(QString, dataHome);
    QFETCH(QString, expectedLibrary);
    const auto inHome = [&](QString path) { return path.replace("home/", home() + "/"); };
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("bin"));
    const QString programFolder = root.filePath("lib/slydra");
    slydra::test::FixtureLibrary(programFolder).addSet("bird", 1);
    const QString program = programFolder + "/slydra-makeset";
    QVERIFY(QFile::copy(SLYDRA_MAKESET, program));
    QVERIFY(QFile::link("../lib/slydra/slydra-makeset", root.filePath("bin/slydra-makeset")));
    const slydra::test::FolderState programLibrary = slydra::test::folderState(programFolder);

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home());
    env.remove("XDG_DATA_HOME");
    if (dataHome != "-") {
        env.insert("XDG_DATA_HOME", inHome(dataHome));
    }
    process.setProcessEnvironment(env);
    QVERIFY(QDir(root.path()).mkpath("work"));
    process.setWorkingDirectory(root.filePath("work"));
    process.start(root.filePath("bin/slydra-makeset"), {m_pictures.filePath("photo.png"), "bird"});
    QVERIFY(process.waitForFinished(60000));
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    QVERIFY2(process.exitCode() == 0, process.readAllStandardError().constData());

    const QString player = inHome(expectedLibrary);
    QVERIFY(QDir(root.filePath("work")).isEmpty());
    QCOMPARE(PictureLibrary(player).ListPictureSets(), QStringList{"bird.html"});
    QCOMPARE(tileColour(player, "bird", 1) == 0, false);
    QCOMPARE(slydra::test::folderState(programFolder), programLibrary);
    // One line: where the set went and when the game shows it.
    QCOMPARE(out.count('\n'), 1);
    QVERIFY2(out.contains(player + "/images") && out.contains("next start"), qPrintable(out));
}

void TestMakeSetProgram::withoutAHomeALibraryIsAskedFor_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("make a set") << QStringList{"photo.png", "cat"};
    QTest::newRow("list") << QStringList{"--list"};
    QTest::newRow("remove") << QStringList{"--remove", "cat"};
}

void TestMakeSetProgram::withoutAHomeALibraryIsAskedFor() {
    // No HOME, and an account that the password database does not know: the library must not
    // be looked for at the root ("/images/") or anywhere else.
    QFETCH(QStringList, args);
    if (::geteuid() != 0) {
        QSKIP("only root can run the tool as an account without a home");
    }
    if (::getpwuid(54321) != nullptr) {
        QSKIP("this machine has an account of id 54321");
    }
    if (!args.contains("--list") && !args.contains("--remove")) {
        args[0] = m_pictures.filePath(args[0]);
    }
    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", "/usr/bin:/bin");
    process.setProcessEnvironment(env);
    process.setWorkingDirectory("/");
    process.setChildProcessModifier([] {
        // An id no account has; the child gives up root before it starts the tool.
        if (::setgid(54321) != 0 || ::setuid(54321) != 0) {
            ::_exit(99);
        }
    });
    process.start(SLYDRA_MAKESET, args);
    QVERIFY(process.waitForFinished(60000));
    const QString err = QString::fromUtf8(process.readAllStandardError());
    QCOMPARE(process.exitCode(), 1);
    QVERIFY2(err.contains("cannot find your own picture library") && err.contains("--library DIR"),
             qPrintable(err));
    QVERIFY(process.readAllStandardOutput().isEmpty());
}

void TestMakeSetProgram::failedRunsLeaveNoLibraryBehind_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("bad name") << QStringList{"photo.png", "my cat"} << 2;
    QTest::newRow("missing picture") << QStringList{"missing.png", "cat"} << 1;
    QTest::newRow("not a picture") << QStringList{"notes.txt", "cat"} << 1;
    QTest::newRow("picture too small") << QStringList{"thin.png", "cat"} << 1;
}

void TestMakeSetProgram::failedRunsLeaveNoLibraryBehind() {
    // The player's library is made on first use, and a run that fails has not used it.
    QFETCH(QStringList, args);
    QFETCH(int, exitCode);
    args[0] = m_pictures.filePath(args[0]);
    QCOMPARE(runTool(SLYDRA_MAKESET, args, home()).exitCode, exitCode);
    QVERIFY(!QFileInfo::exists(playerLibrary()));
    QVERIFY(!QFileInfo::exists(home() + "/.local"));
}

void TestMakeSetProgram::listAndRemove() {
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    slydra::test::FixtureLibrary(programFolder.path()).addSet("shipped", 1);
    const slydra::test::FolderState programLibrary =
        slydra::test::folderState(programFolder.path());
    auto run = [&](const QStringList& args) { return runTool(SLYDRA_MAKESET, args, home()); };

    // Nothing made yet: an empty list, not an error.
    Run list = run({"--list"});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out, QString());
    for (const char* name : {"owl", "bat", "shipped"}) {
        QCOMPARE(run({m_pictures.filePath("photo.png"), name}).exitCode, 0);
    }
    list = run({"--list"});
    QCOMPARE(list.exitCode, 0);
    QCOMPARE(list.out, QStringLiteral("bat\nowl\nshipped\n"));

    const slydra::test::FolderState before = slydra::test::folderState(playerLibrary());
    const Run removed = run({"--remove", "owl"});
    QVERIFY2(removed.exitCode == 0, qPrintable(removed.err));
    QCOMPARE(removed.out.count('\n'), 1);
    QCOMPARE(run({"--list"}).out, QStringLiteral("bat\nshipped\n"));
    // Every file of it went, tiles for dense screens too, and nothing else.
    const slydra::test::FolderState after = slydra::test::folderState(playerLibrary());
    for (auto it = before.begin(); it != before.end(); ++it) {
        QCOMPARE(after.contains(it.key()), !it.key().contains("owl"));
    }
    QCOMPARE(after.size(), before.size() - 51);

    // Removing the player's "shipped" leaves the program's; once it is gone, the name is not
    // the player's to remove, and --library is needed to reach the program's library.
    QCOMPARE(run({"--remove", "shipped"}).exitCode, 0);
    const Run again = run({"--remove", "shipped"});
    QCOMPARE(again.exitCode, 2);
    QVERIFY2(again.err.contains(playerLibrary()), qPrintable(again.err));
    QCOMPARE(slydra::test::folderState(programFolder.path()), programLibrary);
    QCOMPARE(run({"--library", programFolder.path(), "--list"}).out, QStringLiteral("shipped\n"));
    QCOMPARE(run({"--library", programFolder.path(), "--remove", "shipped"}).exitCode, 0);
    QCOMPARE(PictureLibrary(programFolder.path()).ListPictureSets(), QStringList());
}

void TestMakeSetProgram::crops_data() {
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("crop");
    QTest::addColumn<QColor>("first");  // tile 1, top left
    QTest::addColumn<QColor>("last");   // tile 25, bottom right
    QTest::newRow("wide, default")
        << "wide.png" << QStringList() << QColor(Qt::green) << QColor(Qt::green);
    QTest::newRow("wide, centre") << "wide.png" << QStringList{"--crop", "centre"}
                                  << QColor(Qt::green) << QColor(Qt::green);
    QTest::newRow("wide, left") << "wide.png" << QStringList{"--crop", "left"} << QColor(Qt::red)
                                << QColor(Qt::red);
    QTest::newRow("wide, right") << "wide.png" << QStringList{"--crop", "right"} << QColor(Qt::blue)
                                 << QColor(Qt::blue);
    QTest::newRow("tall, top") << "tall.png" << QStringList{"--crop", "top"} << QColor(Qt::red)
                               << QColor(Qt::red);
    QTest::newRow("tall, bottom") << "tall.png" << QStringList{"--crop", "bottom"}
                                  << QColor(Qt::blue) << QColor(Qt::blue);
}

void TestMakeSetProgram::crops() {
    QFETCH(QString, picture);
    QFETCH(QStringList, crop);
    QFETCH(QColor, first);
    QFETCH(QColor, last);
    const Run run =
        runTool(SLYDRA_MAKESET, crop + QStringList{m_pictures.filePath(picture), "band"}, home());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(QColor(tileColour(playerLibrary(), "band", 1)), first);
    QCOMPARE(QColor(tileColour(playerLibrary(), "band", 25)), last);
}

void TestMakeSetProgram::tilesAlikeAreWarnedOf() {
    const Run run = runTool(SLYDRA_MAKESET, {m_pictures.filePath("flat.png"), "sky"}, home());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(PictureLibrary(playerLibrary()).ListPictureSets(), QStringList{"sky.html"});
    QVERIFY2(run.err.startsWith("slydra-makeset: warning: ") && run.err.count('\n') == 1,
             qPrintable(run.err));
    QVERIFY2(run.err.contains("hard to read"), qPrintable(run.err));
    QCOMPARE(run.out.count('\n'), 1);
}

// Root reads any file, so there the tool runs as nobody; the picture's folder lets anyone in,
// the picture itself lets no one read it.
void TestMakeSetProgram::aPictureThePlayerMayNotReadSaysSo() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QFileDevice::Permissions open = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                          QFileDevice::ExeOwner | QFileDevice::ReadOther |
                                          QFileDevice::ExeOther;
    QVERIFY(QFile::setPermissions(folder.path(), open));
    QVERIFY(QFile::setPermissions(home(), open | QFileDevice::WriteOther));
    const QString picture = folder.filePath("locked.png");
    QVERIFY(gradientPicture(200, 200).save(picture));
    QVERIFY(QFile::setPermissions(picture, QFileDevice::WriteOwner));

    QString program = QStringLiteral(SLYDRA_MAKESET);
    QStringList args{picture, "cat"};
    if (::geteuid() == 0) {
        const QString setpriv = QStandardPaths::findExecutable("setpriv");
        if (setpriv.isEmpty()) {
            QSKIP("running as root, and setpriv is missing to run the tool as another user");
        }
        args = QStringList{"--reuid=65534", "--regid=65534", "--clear-groups", program} + args;
        program = setpriv;
    }
    const Run run = runTool(program, args, home());
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains("permission denied"), qPrintable(run.err));
    QVERIFY(!QFileInfo::exists(playerLibrary()));
}

void TestMakeSetProgram::outputThatCannotBeWrittenFails_data() {
    QTest::addColumn<QStringList>("args");
    QTest::newRow("--help") << QStringList{"--help"};
    QTest::newRow("--version") << QStringList{"--version"};
    QTest::newRow("--list") << QStringList{"--list"};
    QTest::newRow("a set made") << QStringList{"{pic}/photo.png", "owl"};
}

void TestMakeSetProgram::outputThatCannotBeWrittenFails() {
    // A full disk takes nothing: output that is lost must not pass for success.
    QFETCH(QStringList, args);
    if (!QFileInfo::exists("/dev/full")) {
        QSKIP("this system has no /dev/full");
    }
    QCOMPARE(runTool(SLYDRA_MAKESET, {m_pictures.filePath("photo.png"), "bat"}, home()).exitCode,
             0);
    for (QString& arg : args) {
        arg.replace("{pic}", m_pictures.path());
    }
    const Run run = runTool(SLYDRA_MAKESET, args, home(), "/dev/full");
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(
        run.err.startsWith("slydra-makeset: cannot write the output: ") && run.err.count('\n') == 1,
        qPrintable(run.err));
}

void TestMakeSetProgram::freeNames_data() {
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QStringList>("playerSets");   // already in the player's library
    QTest::addColumn<QStringList>("programSets");  // in the game's library beside the tool
    QTest::addColumn<QString>("made");
    QTest::newRow("valid and free, as typed") << "owl" << QStringList() << QStringList() << "owl";
    QTest::newRow("a space") << "my cat" << QStringList() << QStringList() << "my-cat";
    QTest::newRow("letters outside ASCII, one '-' each")
        << QString::fromUtf8("Été à Nice.2024") << QStringList() << QStringList()
        << "-t----Nice-2024";
    QTest::newRow("a line break") << "two\nlines" << QStringList() << QStringList() << "two-lines";
    QTest::newRow("starting with a dash") << "-x" << QStringList() << QStringList() << "-x";
    QTest::newRow("too long, cut")
        << QString(70, 'z') << QStringList() << QStringList() << QString(64, 'z');
    QTest::newRow("taken in the player's library")
        << "owl" << QStringList{"owl", "owl-2"} << QStringList() << "owl-3";
    QTest::newRow("taken in the game's own library")
        << "bird" << QStringList() << QStringList{"bird"} << "bird-2";
    QTest::newRow("long and taken, the number still fits")
        << QString(64, 'z') << QStringList{QString(64, 'z')} << QStringList()
        << QString(62, 'z') + "-2";
}

void TestMakeSetProgram::freeNames() {
    // As a drop names its set: the tool runs from the game's folder, beside the game's library.
    QFETCH(QString, requested);
    QFETCH(QStringList, playerSets);
    QFETCH(QStringList, programSets);
    QFETCH(QString, made);
    QTemporaryDir programFolder;
    QVERIFY(programFolder.isValid());
    QVERIFY(QDir(programFolder.path()).mkpath("images/images"));
    int set = 1;
    for (const QString& name : programSets) {
        slydra::test::FixtureLibrary(programFolder.path()).addSet(name, set++);
    }
    for (const QString& name : playerSets) {
        slydra::test::FixtureLibrary(playerLibrary()).addSet(name, set++);
    }
    const QString program = programFolder.filePath("slydra-makeset");
    QVERIFY(QFile::copy(SLYDRA_MAKESET, program));
    QVERIFY(QDir().mkpath(playerLibrary()));
    slydra::test::FolderState programLibrary = slydra::test::folderState(programFolder.path());

    const Run run = runTool(program,
                            {"--library", playerLibrary(), "--free-name", "--",
                             m_pictures.filePath("photo.png"), requested},
                            home());
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QVERIFY2(PictureLibrary(playerLibrary()).ListPictureSets().contains(made + ".html"),
             qPrintable(run.out));
    slydra::board::ImageList tiles;
    QVERIFY(!PictureLibrary(playerLibrary()).loadWholeSet(tiles, made + "_"));
    // One line, which names the page first and says what the name became.
    QVERIFY2(run.out.startsWith("Made the picture set " + made + ".html in ") &&
                 run.out.count('\n') == 1,
             qPrintable(run.out));
    QCOMPARE(run.out.contains("became"), made != requested);
    programLibrary.remove("slydra-makeset");
    slydra::test::FolderState programAfter = slydra::test::folderState(programFolder.path());
    programAfter.remove("slydra-makeset");
    QCOMPARE(programAfter, programLibrary);
}

void TestMakeSetProgram::listShowsEveryPageOnOneLine() {
    // A page named by hand may hold anything a file name can.
    QTemporaryDir library;
    QVERIFY(library.isValid());
    slydra::test::FixtureLibrary(library.path()).addSet("plain", 1);
    slydra::test::FixtureLibrary(library.path()).addPage("two\nlines.html");
    slydra::test::FixtureLibrary(library.path()).addPage("tab\there.html");
    // Not valid UTF-8: the game cannot name it, so it is not listed, but it is not hidden.
    const QByteArray latin1Page = QFile::encodeName(library.filePath("images/")) + "caf\xe9.html";
    const int fd = ::open(latin1Page.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    QVERIFY(fd >= 0);
    ::close(fd);

    const Run run = runTool(SLYDRA_MAKESET, {"--library", library.path(), "--list"}, home());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out, QStringLiteral("plain\ntab\\there\ntwo\\nlines\n"));
    QVERIFY2(run.err.startsWith("slydra-makeset: warning: ") && run.err.count('\n') == 1,
             qPrintable(run.err));
    QVERIFY2(run.err.contains("caf\\xE9.html") && run.err.contains("not valid UTF-8"),
             qPrintable(run.err));
}

QTEST_GUILESS_MAIN(TestMakeSetProgram)
#include "tst_makeset_program.moc"
