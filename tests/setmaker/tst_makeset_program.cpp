// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The built slydra-makeset as a player runs it: its exit codes, its one-line complaints, and the
// library it writes into when it is given none.

#include "setmaker/gif_writer.h"
#include "library_state.h"

#include "pictures/picture_library.h"

#include <QImage>
#include <QImageWriter>
#include <QLinearGradient>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using slydra::pictures::PictureLibrary;

namespace {

struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

Run runTool(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitCode(), QString::fromLocal8Bit(process.readAllStandardOutput()),
            QString::fromLocal8Bit(process.readAllStandardError())};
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

}  // namespace

class TestMakeSetProgram : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void help();
    void commandLine_data();
    void commandLine();
    void defaultLibraryIsBesideTheRealProgram();

private:
    QTemporaryDir m_pictures;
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
    QFile text(m_pictures.filePath("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture\n");
}

void TestMakeSetProgram::help() {
    const Run run = runTool(SLYDRA_MAKESET, {"--help"});
    QCOMPARE(run.exitCode, 0);
    for (const char* word : {"PICTURE", "NAME", "--library", "--force"}) {
        QVERIFY2(run.out.contains(word), word);
    }
    QVERIFY(run.err.isEmpty());
}

void TestMakeSetProgram::commandLine_data() {
    // In the arguments, {lib} is the library folder and {pic} the folder of the test pictures.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("existingSet");  // the library holds a set "bird" already
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("complaint");  // a word the one-line complaint must contain

    const QStringList lib{"--library", "{lib}"};
    QTest::newRow("PNG") << lib + QStringList{"{pic}/photo.png", "bird"} << false << 0 << "";
    QTest::newRow("JPEG") << lib + QStringList{"{pic}/photo.jpg", "bird"} << false << 0 << "";
    QTest::newRow("GIF") << lib + QStringList{"{pic}/photo.gif", "bird"} << false << 0 << "";
    QTest::newRow("BMP") << lib + QStringList{"{pic}/photo.bmp", "bird"} << false << 0 << "";
    QTest::newRow("replacing with --force")
        << lib + QStringList{"--force", "{pic}/photo.png", "bird"} << true << 0 << "";

    QTest::newRow("name with a space")
        << lib + QStringList{"{pic}/photo.png", "my bird"} << false << 2 << "name";
    QTest::newRow("name that climbs out")
        << lib + QStringList{"{pic}/photo.png", "../bird"} << false << 2 << "name";
    QTest::newRow("bad name before a missing picture")
        << lib + QStringList{"{pic}/missing.png", "my bird"} << false << 2 << "name";
    QTest::newRow("existing set without --force")
        << lib + QStringList{"{pic}/photo.png", "bird"} << true << 2 << "--force";
    QTest::newRow("no arguments") << QStringList() << false << 2 << "--help";
    QTest::newRow("name missing") << lib + QStringList{"{pic}/photo.png"} << false << 2 << "--help";
    QTest::newRow("one argument too many")
        << lib + QStringList{"{pic}/photo.png", "bird", "more"} << false << 2 << "--help";
    QTest::newRow("unknown option")
        << lib + QStringList{"--colour", "{pic}/photo.png", "bird"} << false << 2 << "colour";

    QTest::newRow("missing picture")
        << lib + QStringList{"{pic}/missing.png", "bird"} << false << 1 << "missing.png";
    QTest::newRow("not a picture")
        << lib + QStringList{"{pic}/notes.txt", "bird"} << false << 1 << "notes.txt";
    QTest::newRow("picture too small")
        << lib + QStringList{"{pic}/thin.png", "bird"} << false << 1 << "70 x 70";
    QTest::newRow("missing library")
        << QStringList{"--library", "{lib}/nowhere", "{pic}/photo.png", "bird"} << false << 1
        << "nowhere";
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
        const Run first = runTool(SLYDRA_MAKESET, {"--library", library.path(),
                                                   m_pictures.filePath("photo.jpg"), "bird"});
        QVERIFY2(first.exitCode == 0, qPrintable(first.err));
    }
    for (QString& arg : args) {
        arg.replace("{lib}", library.path()).replace("{pic}", m_pictures.path());
    }
    const slydra::test::FolderState was = slydra::test::folderState(library.path());

    const Run run = runTool(SLYDRA_MAKESET, args);
    QCOMPARE(run.exitCode, exitCode);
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
    QCOMPARE(slydra::test::folderState(library.path()), was);
}

void TestMakeSetProgram::defaultLibraryIsBesideTheRealProgram() {
    // Installed, the tool sits in the game's program folder and is started through a link in
    // bin/; it must write where the game reads, not beside the link.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    QVERIFY(QDir(root.path()).mkpath("lib/slydra"));
    QVERIFY(QDir(root.path()).mkpath("bin"));
    const QString program = root.filePath("lib/slydra/slydra-makeset");
    QVERIFY(QFile::copy(SLYDRA_MAKESET, program));
    QVERIFY(QFile::link("../lib/slydra/slydra-makeset", root.filePath("bin/slydra-makeset")));

    const Run run =
        runTool(root.filePath("bin/slydra-makeset"), {m_pictures.filePath("photo.png"), "mine"});
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    QCOMPARE(PictureLibrary(root.filePath("lib/slydra")).ListPictureSets(),
             QStringList{"mine.html"});
    QVERIFY(!QFileInfo::exists(root.filePath("bin/images")));
}

QTEST_GUILESS_MAIN(TestMakeSetProgram)
#include "tst_makeset_program.moc"
