// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Pictures dragged onto the window and dropped there, delivered as the window system delivers
// them: drag events sent to the window, which hands them to the widget under the pointer.

#include "app/frm_main.h"
#include "app/qt_platform.h"
#include "pictures/tile_picture.h"
#include "setmaker/library_state.h"
#include "support/fixture_library.h"
#include "support/held_library.h"
#include "support/recording_platform.h"

#include <QApplication>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>
#include <QTextEdit>

#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>
#include <memory>
#include <optional>

using namespace slydra;
using app::Frm_Main;
using test::FixtureLibrary;
using test::folderState;
using test::FolderState;

namespace {

// A picture with something of a photo about it, in one main hue so that a test can tell which
// of several dropped pictures a set came from.
QImage photoLike(int width, int height, int hue) {
    QImage image(width, height, QImage::Format_RGB32);
    QPainter p(&image);
    // Across and down, so that no two tiles come out alike.
    QLinearGradient sky(0, 0, width, height);
    sky.setColorAt(0, QColor::fromHsv(hue, 200, 250));
    sky.setColorAt(1, QColor::fromHsv((hue + 40) % 360, 255, 90));
    p.fillRect(image.rect(), sky);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromHsv((hue + 180) % 360, 160, 230));
    p.drawEllipse(QRectF(width * 0.55, height * 0.1, width * 0.3, height * 0.3));
    p.setBrush(QColor(30, 30, 30));
    p.drawRect(QRectF(width * 0.1, height * 0.6, width * 0.8, height * 0.1));
    return image;
}

// A GIF whose header declares a picture of 65535 x 65535 pixels, over four billion, with almost
// nothing behind it.
QByteArray gifDeclaringBillionsOfPixels() {
    QByteArray gif("GIF89a");
    gif += QByteArray::fromHex(
        "ffffffff"
        "80"
        "00"
        "00"
        "000000"
        "ffffff");
    gif += QByteArray::fromHex(
        "2c"
        "0000"
        "0000"
        "ffff"
        "ffff"
        "00");
    gif += QByteArray::fromHex(
        "02"
        "02"
        "4c01"
        "00"
        "3b");
    return gif;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entries(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i) {
        items << combo->itemText(i);
    }
    return items;
}

QUrl fileUrl(const QString& path) {
    return QUrl::fromLocalFile(path);
}

// The set maker's program, found beside the program's library as the installed game finds it.
void stageSetMaker(const QString& programFolder) {
    QVERIFY(QDir().mkpath(programFolder));
    QVERIFY(QFile::copy(QStringLiteral(SLYDRA_MAKESET),
                        programFolder + QStringLiteral("/slydra-makeset")));
}

bool processGone(qint64 pid) {
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

// Waits long enough for a set maker's run on a loaded machine.
constexpr int kRunMs = 60'000;

// The game with a program library of two sets and a player's library of one, the window shown
// and a game under way, and a folder of files to drop.
struct DropFixture {
    DropFixture() {
        FixtureLibrary(program()).addSet(QStringLiteral("bird"), 1);
        FixtureLibrary(program()).addSet(QStringLiteral("elephant"), 2);
        FixtureLibrary(player()).addSet(QStringLiteral("mine"), 3);
        stageSetMaker(program());
        QVERIFY(QDir().mkpath(files()));
        form = std::make_unique<Frm_Main>(platform, program(), player());
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        // A game in progress: the clock runs from this click.
        form->Grid1View->clicked();
        QVERIFY(form->gameClock().GameOn);
    }

    QString program() const { return home.filePath(QStringLiteral("program")); }
    QString player() const { return home.filePath(QStringLiteral("share/slydra")); }
    QString files() const { return home.filePath(QStringLiteral("files")); }
    QString file(const QString& name) const { return files() + QLatin1Char('/') + name; }

    QString picture(const QString& name, int width = 320, int height = 240, int hue = 200) const {
        const QString path = file(name);
        if (!photoLike(width, height, hue).save(path)) {
            qWarning("cannot write %s", qPrintable(path));
        }
        return path;
    }

    // Drags `data` in over the board and drops it there; whether the window took the drop.
    // With Shift held, a file manager proposes to move the file rather than copy it.
    bool dragAndDrop(const QMimeData& data,
                     Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction,
                     Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QWindow* window = form->windowHandle();
        const QPoint board = form->Grid1View->geometry().center();
        QDragEnterEvent enter(board, actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window, &enter);
        QDragMoveEvent move(board + QPoint(5, 5), actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window, &move);
        if (!move.isAccepted()) {
            QDragLeaveEvent leave;
            QApplication::sendEvent(window, &leave);
            return false;
        }
        QDropEvent drop(board + QPoint(5, 5), actions, &data, Qt::LeftButton, keys);
        QApplication::sendEvent(window, &drop);
        return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
    }

    // Drops the files and waits until the window has dealt with them: made a set and chosen it,
    // or said why not.
    bool drop(const QList<QUrl>& urls, Qt::KeyboardModifiers keys = Qt::NoModifier) {
        QMimeData data;
        data.setUrls(urls);
        if (!dragAndDrop(data, Qt::CopyAction | Qt::MoveAction, keys)) {
            return false;
        }
        return waitForDrops();
    }
    bool waitForDrops() {
        // The window takes up a drop's files once the drop is over.
        QCoreApplication::processEvents();
        return QTest::qWaitFor([&] { return !form->pictureDrops().busy(); }, kRunMs);
    }
    // Waits until the set maker runs, and gives its process id.
    qint64 waitForSetMaker() {
        if (!QTest::qWaitFor([&] { return form->pictureDrops().runningProcessId() != 0; },
                             kRunMs)) {
            return 0;
        }
        return form->pictureDrops().runningProcessId();
    }

    // All that a drop that makes nothing must leave as it was.
    struct State {
        QStringList list;
        QString chosen;
        board::Grid grid1;
        board::Grid grid2;
        int pictures;
        bool gameOn;
        std::int64_t startSecs;
        QString picSetName;
        FolderState programLibrary;
        FolderState playerLibrary;
    };
    State state() const {
        return {entries(form->Combo1),
                form->Combo1->currentText(),
                form->Grid1,
                form->Grid2,
                form->ImageList1.ListImages.Count(),
                form->gameClock().GameOn,
                form->gameClock().StartSecs,
                form->pictureChoice().PicSetName,
                folderState(program()),
                folderState(player())};
    }
    static void verifyUnchanged(const State& before, const State& after) {
        QCOMPARE(after.list, before.list);
        QCOMPARE(after.chosen, before.chosen);
        QVERIFY(after.grid1.sameCells(before.grid1));
        QVERIFY(after.grid2.sameCells(before.grid2));
        QCOMPARE(after.pictures, before.pictures);
        QCOMPARE(after.gameOn, before.gameOn);
        QCOMPARE(after.startSecs, before.startSecs);
        QCOMPARE(after.picSetName, before.picSetName);
        QCOMPARE(after.programLibrary.keys(), before.programLibrary.keys());
        QVERIFY(after.programLibrary == before.programLibrary);
        QCOMPARE(after.playerLibrary.keys(), before.playerLibrary.keys());
        QVERIFY(after.playerLibrary == before.playerLibrary);
    }

    // The one warning box a refused drop gets, naming every file in `named` (by its own name, as
    // the player dragged it) and every reason.
    void verifyOneWarning(const QStringList& named, const QStringList& reasons) const {
        QCOMPARE(platform.messages.size(), 1);
        const test::RecordedMessage& box = platform.messages.front();
        QCOMPARE(box.title, QStringLiteral("Slydra"));
        QCOMPARE(box.icon, MessageIcon::Warning);
        for (const QString& text : named + reasons) {
            QVERIFY2(box.prompt.contains(text), qPrintable(box.prompt));
        }
        QCOMPARE(platform.pointer, MousePointer::Default);
    }

    // Tile k of the set on the board is the tile file the set maker wrote for it.
    void verifyPlaying(const QString& name) const {
        QCOMPARE(form->Combo1->currentText(), name + QStringLiteral(".html"));
        QCOMPARE(form->pictureChoice().PicSetName, name + QStringLiteral("_"));
        const pictures::PictureLibrary library(player());
        for (int k = 1; k <= 25; ++k) {
            const board::PictureRef picture = form->ImageList1.ListImages(k).Picture;
            const auto* tile = dynamic_cast<const pictures::TilePicture*>(picture);
            QVERIFY(tile);
            const pictures::TileRead written =
                library.readTileFile(library.tileFileName(name + QStringLiteral("_"), k));
            QVERIFY2(written, qPrintable(written.reason));
            QCOMPARE(tile->image(), written.picture->image());
            QCOMPARE(form->Grid2.cell((k - 1) / 5, (k - 1) % 5).picture, picture);
        }
        // Dealt: the clock waits for the first click, and the blank is on the board.
        QVERIFY(!form->gameClock().GameOn);
        QCOMPARE(form->Grid1.TextMatrix(form->gameBoard().BlankRow, form->gameBoard().BlankCol),
                 QString());
    }

    QTemporaryDir home;
    test::RecordingPlatform platform;
    std::unique_ptr<Frm_Main> form;
};

}  // namespace

class TestDrops : public QObject {
    Q_OBJECT

private slots:
    void aDroppedPictureBecomesTheGame_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("name");
        QTest::newRow("PNG") << "holiday.png"
                             << "holiday";
        QTest::newRow("JPEG") << "holiday.jpg"
                              << "holiday";
        QTest::newRow("name made valid")
            << QString::fromUtf8("Été à Nice.2024.jpeg") << "-t----Nice-2024";
        QTest::newRow("name the program's library has") << "bird.png"
                                                        << "bird-2";
        QTest::newRow("name the player's library has") << "mine.png"
                                                       << "mine-2";
    }
    void aDroppedPictureBecomesTheGame() {
        QFETCH(QString, file);
        QFETCH(QString, name);
        DropFixture f;
        const FolderState program = folderState(f.program());
        QVERIFY(f.drop({fileUrl(f.picture(file))}));

        for (const test::RecordedMessage& message : f.platform.messages) {
            QFAIL(qPrintable(message.prompt));
        }
        f.verifyPlaying(name);
        QStringList expected{"bird.html", "elephant.html", "mine.html", name + ".html"};
        expected.sort();
        QCOMPARE(entries(f.form->Combo1), expected);
        // The busy pointer while the set is made, and the ordinary one after.
        QVERIFY(f.platform.pointerHistory.contains(MousePointer::Hourglass));
        QCOMPARE(f.platform.pointer, MousePointer::Default);
        QVERIFY(folderState(f.program()) == program);
    }

    void severalPicturesMakeASetEach() {
        DropFixture f;
        const QString red = f.picture(QStringLiteral("red.png"), 300, 300, 0);
        const QString notes = f.file(QStringLiteral("notes.txt"));
        QVERIFY(writeFile(notes, "not a picture\n"));
        const QString blue = f.picture(QStringLiteral("blue.jpg"), 400, 300, 230);
        QVERIFY(f.drop({fileUrl(red), fileUrl(notes), fileUrl(blue)}));

        // The first one made is in play; the other joins the list; the text file is named in the
        // one box, which comes after the deal.
        f.verifyPlaying(QStringLiteral("red"));
        QCOMPARE(entries(f.form->Combo1),
                 (QStringList{"bird.html", "blue.html", "elephant.html", "mine.html", "red.html"}));
        f.verifyOneWarning({"notes.txt"}, {"format"});
        QCOMPARE(pictures::PictureLibrary(f.player()).ListPictureSets(),
                 (QStringList{"blue.html", "mine.html", "red.html"}));
    }

    // A picture of one flat colour still becomes the game, and the box says it will be hard.
    void aPictureOfAlikeTilesIsDealtWithAWarning() {
        DropFixture f;
        QImage flat(300, 300, QImage::Format_RGB32);
        flat.fill(QColor(40, 90, 200));
        const QString path = f.file(QStringLiteral("sky.png"));
        QVERIFY(flat.save(path));
        QVERIFY(f.drop({fileUrl(path)}));

        f.verifyPlaying(QStringLiteral("sky"));
        f.verifyOneWarning({"sky.png"}, {"hard to read"});
        QVERIFY(!f.platform.messages.front().prompt.contains("No picture set was made"));
    }

    void anythingElseChangesNothing_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << "Pictures"
                                  << "not a regular file";
        QTest::newRow("a text file") << "notes.txt"
                                     << "not a picture in a format Qt reads";
        QTest::newRow("a picture under 70 x 70") << "small.png"
                                                 << "at least 70 x 70";
        QTest::newRow("69 pixels high") << "thin.png"
                                        << "at least 70 x 70";
        QTest::newRow("an unreadable file") << "locked.png"
                                            << "permission";
        QTest::newRow("a file that has gone") << "gone.png"
                                              << "no such file";
        QTest::newRow("billions of pixels declared") << "huge.gif"
                                                     << "more than the 100 megapixels allowed";
        QTest::newRow("a remote URL") << "https://example.org/cat.jpg"
                                      << "not a file on this computer";
    }
    void anythingElseChangesNothing() {
        QFETCH(QString, file);
        QFETCH(QString, reason);
        if (file == QLatin1String("locked.png") && ::geteuid() == 0) {
            QSKIP("root reads a file whatever its permission bits say");
        }
        DropFixture f;
        QVERIFY(QDir().mkpath(f.file(QStringLiteral("Pictures"))));
        QVERIFY(writeFile(f.file(QStringLiteral("notes.txt")), "a shopping list\n"));
        f.picture(QStringLiteral("small.png"), 50, 50);
        f.picture(QStringLiteral("thin.png"), 400, 69);
        QFile::setPermissions(f.picture(QStringLiteral("locked.png")), QFileDevice::WriteOwner);
        QVERIFY(writeFile(f.file(QStringLiteral("huge.gif")), gifDeclaringBillionsOfPixels()));
        const bool remote = file.startsWith(QLatin1String("https:"));
        const QUrl url = remote ? QUrl(file) : fileUrl(f.file(file));
        const DropFixture::State before = f.state();

        // Beside a file on this computer, since a drag of nothing else is never offered a drop.
        const QString other = f.file(QStringLiteral("other.txt"));
        QVERIFY(writeFile(other, "more words\n"));
        QVERIFY(f.drop({url, fileUrl(other)}));

        f.verifyOneWarning({file, QStringLiteral("other.txt")}, {reason});
        QVERIFY(f.platform.messages.front().prompt.contains("No picture set was made"));
        DropFixture::verifyUnchanged(before, f.state());
    }

    // Where the set cannot be written, nothing of it is left behind and the box says why.
    void aFailedWriteLeavesNoHalfSet_data() {
        QTest::addColumn<bool>("fullDisk");
        QTest::addColumn<QString>("reason");
        QTest::newRow("a home where no folder can be made") << false << "cannot create the folder";
        QTest::newRow("a disk that fills up") << true << "file too large";
    }
    void aFailedWriteLeavesNoHalfSet() {
        QFETCH(bool, fullDisk);
        QFETCH(QString, reason);
        QTemporaryDir home;
        FixtureLibrary(home.filePath(QStringLiteral("program"))).addSet(QStringLiteral("bird"), 1);
        QString player = home.filePath(QStringLiteral("share/slydra"));
        if (fullDisk) {
            FixtureLibrary(player).addSet(QStringLiteral("mine"), 3);
        } else {
            // A file stands where the home's folders would have to be made.
            QVERIFY(writeFile(home.filePath(QStringLiteral("share")), "in the way\n"));
        }
        stageSetMaker(home.filePath(QStringLiteral("program")));
        test::RecordingPlatform platform;
        Frm_Main form(platform, home.filePath(QStringLiteral("program")), player);
        const FolderState playerBefore = folderState(player);
        const board::Grid before = form.Grid1;
        const QString picture = home.filePath(QStringLiteral("cat.png"));
        QVERIFY(photoLike(400, 400, 30).save(picture));

        struct rlimit old {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &old), 0);
        auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        if (fullDisk) {
            // No file may grow past 1000 bytes, far less than a tile takes.
            struct rlimit small = old;
            small.rlim_cur = 1000;
            QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        }
        // The set maker's run starts within the call and inherits the limit.
        form.picturesDropped({fileUrl(picture)});
        ::setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);
        QVERIFY(QTest::qWaitFor([&] { return !form.pictureDrops().busy(); }, kRunMs));

        QCOMPARE(platform.messages.size(), 1);
        const QString& prompt = platform.messages.front().prompt;
        QCOMPARE(platform.messages.front().title, QStringLiteral("Slydra"));
        QVERIFY2(prompt.contains(QStringLiteral("cat.png")), qPrintable(prompt));
        QVERIFY2(prompt.contains(reason, Qt::CaseInsensitive), qPrintable(prompt));
        QVERIFY(folderState(player) == playerBefore);
        QCOMPARE(entries(form.Combo1),
                 fullDisk ? (QStringList{"bird.html", "mine.html"}) : QStringList{"bird.html"});
        QVERIFY(form.Grid1.sameCells(before));
        QCOMPARE(platform.pointer, MousePointer::Default);
    }

    // A file manager's Shift-drag offers a move; the window takes a copy, so the file stays.
    void aDropOfferedAsAMoveIsTakenAsACopy() {
        DropFixture f;
        const QString path = f.picture(QStringLiteral("harbour.png"));
        const QByteArray bytes = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QMimeData data;
        data.setUrls({fileUrl(path)});
        QVERIFY(f.dragAndDrop(data, Qt::CopyAction | Qt::MoveAction, Qt::ShiftModifier));
        QVERIFY(f.waitForDrops());
        f.verifyPlaying(QStringLiteral("harbour"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // Made in the background: while another program holds the library, the window goes on
    // answering, a second drop waits its turn, and both become sets once the library is free.
    void theWindowAnswersWhileSetsAreMade() {
        DropFixture f;
        test::HeldLibrary busy(f.player());
        QVERIFY(busy.held());
        const QString red = f.picture(QStringLiteral("red.png"), 300, 300, 0);
        const QString blue = f.picture(QStringLiteral("blue.png"), 300, 300, 230);
        QMimeData first;
        first.setUrls({fileUrl(red)});
        QVERIFY(f.dragAndDrop(first));
        QVERIFY(f.waitForSetMaker() != 0);
        QMimeData second;
        second.setUrls({fileUrl(blue)});
        QVERIFY(f.dragAndDrop(second));
        QCoreApplication::processEvents();
        QCOMPARE(f.platform.pointer, MousePointer::Hourglass);

        // New Game deals, the list chooses, Show Pic shows: all while the set maker waits.
        const board::Grid dealt = f.form->Grid1;
        f.platform.fixedDraws = {0.1, 0.6, 0.3, 0.8};
        f.form->Command1->click();
        QVERIFY(!f.form->Grid1.sameCells(dealt) || f.platform.draws > 0);
        QVERIFY(!f.form->gameClock().GameOn);
        f.form->Combo1->setCurrentIndex(f.form->Combo1->findText(QStringLiteral("elephant.html")));
        f.form->Combo1_Click();
        QCOMPARE(f.form->pictureChoice().PicSetName, QStringLiteral("elephant_"));
        QTest::mousePress(f.form->Command5, Qt::LeftButton);
        QVERIFY(f.form->Grid2.Visible());
        QTest::mouseRelease(f.form->Command5, Qt::LeftButton);
        QVERIFY(f.form->pictureDrops().busy());
        QVERIFY(f.platform.messages.isEmpty());

        busy.release();
        QVERIFY(f.waitForDrops());
        for (const test::RecordedMessage& message : f.platform.messages) {
            QFAIL(qPrintable(message.prompt));
        }
        // Each drop is dealt when it is done, the later one last.
        f.verifyPlaying(QStringLiteral("blue"));
        QCOMPARE(entries(f.form->Combo1),
                 (QStringList{"bird.html", "blue.html", "elephant.html", "mine.html", "red.html"}));
        QCOMPARE(f.platform.pointer, MousePointer::Default);
    }

    // Past its time or its memory the set maker is ended, and the box names the file and says
    // which; the game goes on as it was.
    void aSetMakerPastItsLimitIsEnded_data() {
        QTest::addColumn<bool>("memory");
        QTest::addColumn<QString>("reason");
        QTest::newRow("too long") << false << "took longer than the 0.3 seconds allowed";
        QTest::newRow("too much memory") << true << "took more than the 40 MiB of memory allowed";
    }
    void aSetMakerPastItsLimitIsEnded() {
        QFETCH(bool, memory);
        QFETCH(QString, reason);
        DropFixture f;
        app::SetMakerLimits limits;
        std::optional<test::HeldLibrary> busy;
        QString path;
        if (memory) {
            // Nine megapixels that, unlike a PNG or a JPEG, cannot be decoded at a reduced
            // size: 36 MiB once decoded, beside what the program takes itself.
            path = f.picture(QStringLiteral("large.bmp"), 3000, 3000);
            limits.memoryBytes = qint64(40) * 1024 * 1024;
        } else {
            // Waiting on a library another program holds is slow enough.
            busy.emplace(f.player());
            QVERIFY(busy->held());
            path = f.picture(QStringLiteral("waits.png"));
            limits.time = std::chrono::milliseconds(300);
        }
        f.form->pictureDrops().setLimits(limits);
        const QStringList sets = entries(f.form->Combo1);
        const QString playing = f.form->pictureChoice().PicSetName;
        f.form->picturesDropped({fileUrl(path)});
        const qint64 pid = f.form->pictureDrops().runningProcessId();
        QVERIFY(pid != 0);
        QVERIFY(f.waitForDrops());

        f.verifyOneWarning({QFileInfo(path).fileName()}, {reason});
        QVERIFY(processGone(pid));
        QCOMPARE(entries(f.form->Combo1), sets);
        QCOMPARE(f.form->pictureChoice().PicSetName, playing);
        QCOMPARE(pictures::PictureLibrary(f.player()).ListPictureSets(), QStringList{"mine.html"});
    }

    // Closing the window ends the set maker at work, and nothing more is said.
    void closingTheWindowEndsTheSetMaker() {
        DropFixture f;
        test::HeldLibrary busy(f.player());
        QVERIFY(busy.held());
        const FolderState player = folderState(f.player());
        f.form->picturesDropped({fileUrl(f.picture(QStringLiteral("late.png")))});
        const qint64 pid = f.waitForSetMaker();
        QVERIFY(pid != 0);
        QVERIFY(f.form->close());
        QVERIFY(processGone(pid));
        QVERIFY(!f.form->pictureDrops().busy());
        QCoreApplication::processEvents();
        QVERIFY(f.platform.messages.isEmpty());
        QCOMPARE(f.platform.pointer, MousePointer::Default);
        QVERIFY(folderState(f.player()) == player);
    }

    // Names hold what file names may: a line break or a tab neither splits a line nor stays in.
    void aFileNameIsShownOnOneLine() {
        DropFixture f;
        const QString odd = f.file(QStringLiteral("line\nbreak\t.txt"));
        QVERIFY(writeFile(odd, "not a picture\n"));
        QVERIFY(f.drop({fileUrl(odd)}));
        f.verifyOneWarning({QStringLiteral("line\\nbreak\\t.txt")}, {"format"});
        const QStringList lines = f.platform.messages.front().prompt.split(QLatin1Char('\n'));
        QCOMPARE(lines.size(), 2);
        QVERIFY2(!lines.front().contains(QLatin1Char('\t')), qPrintable(lines.front()));
    }

    // A drop of many files that cannot become sets: the box keeps a few lines and says how many
    // more, and its details list every one.
    void manyRefusalsKeepTheBoxSmall() {
        DropFixture f;
        QList<QUrl> urls;
        for (int i = 1; i <= 20; ++i) {
            const QString path = f.file(QStringLiteral("note%1.txt").arg(i));
            QVERIFY(writeFile(path, "words\n"));
            urls.append(fileUrl(path));
        }
        QVERIFY(f.drop(urls));
        QCOMPARE(f.platform.messages.size(), 1);
        const test::RecordedMessage& box = f.platform.messages.front();
        QVERIFY2(box.prompt.count(QLatin1Char('\n')) < 8, qPrintable(box.prompt));
        QVERIFY2(box.prompt.contains(QStringLiteral("And 15 more")), qPrintable(box.prompt));
        QVERIFY(box.prompt.contains(QStringLiteral("No picture set was made")));
        for (int i = 1; i <= 20; ++i) {
            QVERIFY2(box.details.contains(QStringLiteral("note%1.txt:").arg(i)),
                     qPrintable(box.details));
        }
        QCOMPARE(box.details.count(QLatin1Char('\n')), 19);
    }

    // The desktop's box with such a list fits on the screen, the list behind its details.
    void theDesktopsBoxFitsOnTheScreen() {
        QStringList lines;
        for (int i = 1; i <= 100; ++i) {
            lines.append(
                QStringLiteral("Cannot read the picture note%1.txt: it is not a picture in "
                               "a format Qt reads.")
                    .arg(i));
        }
        app::DroppedPictures dropped;
        dropped.refusals = lines;
        const app::DropMessage message = app::dropMessage(dropped);
        app::QtPlatform platform;
        QSize shown;
        QString details;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            shown = box->frameGeometry().size();
            if (auto* text = box->findChild<QTextEdit*>()) {
                details = text->toPlainText();
            }
            box->close();
        });
        platform.showDetailedMessage(message.prompt, MessageIcon::Warning, QStringLiteral("Slydra"),
                                     message.details);
        QVERIFY(shown.isValid());
        QVERIFY2(shown.height() < 600, qPrintable(QString::number(shown.height())));
        QVERIFY(details.contains(QStringLiteral("note100.txt")));
    }

    void theDragOffersADropOnlyForLocalFiles_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("actions");
        QTest::addColumn<bool>("offered");
        const int copyOrMove = Qt::CopyAction | Qt::MoveAction;
        QTest::newRow("a picture file") << "file" << copyOrMove << true;
        QTest::newRow("a folder") << "folder" << copyOrMove << true;
        QTest::newRow("a remote URL") << "remote" << copyOrMove << false;
        QTest::newRow("text") << "text" << copyOrMove << false;
        // Taken as a move, the file manager would delete the player's picture.
        QTest::newRow("a file offered only to move") << "file" << int(Qt::MoveAction) << false;
    }
    void theDragOffersADropOnlyForLocalFiles() {
        QFETCH(QString, kind);
        QFETCH(int, actions);
        QFETCH(bool, offered);
        DropFixture f;
        QMimeData data;
        if (kind == QLatin1String("file")) {
            data.setUrls({fileUrl(f.picture(QStringLiteral("cat.png")))});
        } else if (kind == QLatin1String("folder")) {
            data.setUrls({fileUrl(f.files())});
        } else if (kind == QLatin1String("remote")) {
            data.setUrls({QUrl(QStringLiteral("https://example.org/cat.png"))});
        } else {
            data.setText(QStringLiteral("cat.png"));
        }
        const DropFixture::State before = f.state();
        QCOMPARE(f.dragAndDrop(data, Qt::DropActions(actions)), offered);
        if (!offered) {
            QCoreApplication::processEvents();
            QVERIFY(f.platform.messages.isEmpty());
            DropFixture::verifyUnchanged(before, f.state());
        }
    }
};

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
