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
        const QString program = stageShippedGame(m_folder.path());
        QVERIFY(!program.isEmpty());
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

        const auto game = m_x.startGameWindow(program, [&](QProcessEnvironment& env) {
            env.insert(QStringLiteral("HOME"), m_home.path());
            // Relative to the folder the game starts in, where there is no such library.
            env.insert(QStringLiteral("XDG_DATA_HOME"), QStringLiteral("slydra-not-here/data"));
        });
        QVERIFY2(game, qPrintable(m_x.error()));
        m_client = game->client;
    }

    void cleanupTestCase() { logGameOutputOnFailure(m_x); }

    void aRelativeDataHomeLeavesTheLibraryInTheHome() {
        QImage last;
        const auto shot = pollAndSaveShot(
            m_x, [&](const QImage& s) { return isArrangement(board(s, m_elephant)); }, m_client,
            QStringLiteral("player_library_bird"), last);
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
