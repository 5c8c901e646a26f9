// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "screen.h"
#include "staging.h"
#include "x_session.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace slydra::e2e;

// The real program finds the player's library by the XDG rules: here XDG_DATA_HOME is relative,
// which counts as unset, so the library is the one in ~/.local/share. Its bird is the shipped
// elephant under bird's name, so the first board tells which library the game read.
class TstE2ePlayerLibrary : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        QVERIFY(m_folder.isValid() && m_home.isValid());
        const QString program = stageProgram(m_folder.path());
        QVERIFY(!program.isEmpty());
        QVERIFY(copyTree(shippedImages(), m_folder.filePath(QStringLiteral("images"))));
        const QString shipped = m_folder.filePath(QStringLiteral("images/images"));
        m_elephant = cellPictures(shipped, QStringLiteral("elephant"));

        const QString player = m_home.filePath(QStringLiteral(".local/share/slydra/images"));
        QVERIFY(QDir().mkpath(player + QStringLiteral("/images")));
        QVERIFY(QFile::copy(m_folder.filePath(QStringLiteral("images/bird.html")),
                            player + QStringLiteral("/bird.html")));
        for (const QString& name : QDir(shipped).entryList({QStringLiteral("elephant_*.gif")})) {
            QString bird = name;
            bird.replace(QStringLiteral("elephant_"), QStringLiteral("bird_"));
            QVERIFY(QFile::copy(shipped + u'/' + name, player + QStringLiteral("/images/") + bird));
        }

        QVERIFY2(m_x.startServer(), qPrintable(m_x.error()));
        QVERIFY2(m_x.startGame(program,
                               [&](QProcessEnvironment& env) {
                                   env.insert(QStringLiteral("HOME"), m_home.path());
                                   // Relative to the folder the game starts in, where there is
                                   // no such library.
                                   env.insert(QStringLiteral("XDG_DATA_HOME"),
                                              QStringLiteral("slydra-not-here/data"));
                               }),
                 qPrintable(m_x.error()));
        const auto window = m_x.waitForWindow(QStringLiteral("Form1"), 20000);
        QVERIFY2(window, qPrintable(m_x.error()));
        const auto client = m_x.geometry(*window);
        QVERIFY2(client, qPrintable(m_x.error()));
        m_client = *client;
    }

    void cleanupTestCase() {
        if (QTest::currentTestFailed()) {
            qInfo().noquote() << "game output:" << m_x.gameOutput();
        }
    }

    void aRelativeDataHomeLeavesTheLibraryInTheHome() {
        QImage last;
        const auto shot = m_x.pollScreenshot(
            [&](const QImage& s) { return isArrangement(board(s, m_elephant)); }, 10000, &last);
        saveShot((shot ? *shot : last).copy(m_client), QStringLiteral("player_library_bird"));
        QVERIFY2(shot, qPrintable(QStringLiteral("the player's bird tiles seen: ") +
                                  describe(board(last, m_elephant))));
    }

private:
    Tiles board(const QImage& shot, const std::vector<QImage>& set) const {
        return readBoard(shot, m_client.topLeft(), set);
    }

    QTemporaryDir m_folder;
    QTemporaryDir m_home;
    XSession m_x;
    QRect m_client;
    std::vector<QImage> m_elephant;
};

QTEST_GUILESS_MAIN(TstE2ePlayerLibrary)
#include "tst_e2e_player_library.moc"
