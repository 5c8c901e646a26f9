// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Where the player's data and state go, from HOME, XDG_DATA_HOME, XDG_STATE_HOME and the
// account's home.

#include "platform/user_folders.h"

#include <QtTest>

using slydra::UserEnvironment;

namespace {

// The account's home that the fake password database answers with.
QString g_accountHome;
// Takes no arguments, so a row's value reaches it through g_accountHome, which folders() sets
// before it builds the environment.
QString fakeAccountHome() {
    return g_accountHome;
}

}  // namespace

// Checks the folder rules in two ways: folders() passes in an environment built from each row, so
// nothing of the real process matters, while theProcessEnvironmentIsRead() changes the real
// variables and calls the overloads without arguments.
class TestUserFolders : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs this with folders() by the _data suffix and runs folders() once for each row
    // added here.
    void folders_data();
    void folders();
    void theProcessEnvironmentIsRead();
};

// The first four columns are the input, the last two the expected results. folders() fetches them
// by these names, so a rename must be made in both places. An empty string stands for an unset
// variable or an account without a home.
void TestUserFolders::folders_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QString>("stateHome");
    QTest::addColumn<QString>("accountHome");
    QTest::addColumn<QString>("expectedData");
    QTest::addColumn<QString>("expectedState");

    // Differs from the /home/p used as HOME, so an expected path shows which of the two homes it
    // was built on.
    const QString account = QStringLiteral("/home/account");
    QTest::newRow("both set and absolute") << "/home/p"
                                           << "/data/p"
                                           << "/state/p" << account << "/data/p"
                                           << "/state/p";
    QTest::newRow("both unset") << "/home/p"
                                << ""
                                << "" << account << "/home/p/.local/share"
                                << "/home/p/.local/state";
    // A relative value is ignored, as the XDG base directory rules ask, and not resolved against
    // the working directory: "rel/data" gives /home/p/.local/share.
    QTest::newRow("relative values count as unset")
        << "/home/p"
        << "rel/data"
        << "./state" << account << "/home/p/.local/share"
        << "/home/p/.local/state";
    QTest::newRow("a bare name is relative too") << "/home/p"
                                                 << "data"
                                                 << "state" << account << "/home/p/.local/share"
                                                 << "/home/p/.local/state";
    QTest::newRow("only data set") << "/home/p"
                                   << "/data/p"
                                   << "" << account << "/data/p"
                                   << "/home/p/.local/state";
    // Each variable is judged on its own: the relative data value falls back to HOME while the
    // absolute state value is kept.
    QTest::newRow("only state set") << "/home/p"
                                    << "rel"
                                    << "/state/p" << account << "/home/p/.local/share"
                                    << "/state/p";
    // Doubled and trailing slashes go, both from a value taken as it is (/data//p/ becomes
    // /data/p) and from a HOME that gets a suffix.
    QTest::newRow("paths come back clean") << "/home/p/"
                                           << "/data//p/"
                                           << "" << account << "/data/p"
                                           << "/home/p/.local/state";
    QTest::newRow("HOME unset: the account's home") << ""
                                                    << ""
                                                    << "" << account << "/home/account/.local/share"
                                                    << "/home/account/.local/state";
    QTest::newRow("HOME relative: the account's home")
        << "me"
        << "rel/data"
        << "" << account << "/home/account/.local/share"
        << "/home/account/.local/state";
    // The account's home is empty too, so these results can come from the XDG values alone.
    QTest::newRow("HOME unset, absolute XDG values need no home") << ""
                                                                  << "/data/p"
                                                                  << "/state/p"
                                                                  << ""
                                                                  << "/data/p"
                                                                  << "/state/p";
    // Never the root's .local/share in place of a home.
    QTest::newRow("no home anywhere") << ""
                                      << ""
                                      << ""
                                      << ""
                                      << ""
                                      << "";
    // With every value relative and no account home, both results are empty, not paths such as
    // ./.local/share.
    QTest::newRow("HOME relative, no account home") << "."
                                                    << "x"
                                                    << ""
                                                    << ""
                                                    << ""
                                                    << "";
}

void TestUserFolders::folders() {
    QFETCH(QString, home);
    QFETCH(QString, dataHome);
    QFETCH(QString, stateHome);
    QFETCH(QString, accountHome);
    QFETCH(QString, expectedData);
    QFETCH(QString, expectedState);
    g_accountHome = accountHome;
    // The first three members are all strings, so a swapped order would still compile; only the
    // rows would show it.
    const UserEnvironment env{home, dataHome, stateHome, &fakeAccountHome};
    QCOMPARE(slydra::userDataHome(env), expectedData);
    QCOMPARE(slydra::userStateHome(env), expectedState);
}

void TestUserFolders::theProcessEnvironmentIsRead() {
    // The real password database: whoever runs the tests has an account with a home.
    const QString account = slydra::accountHomeFromPasswordDatabase();
    // An empty answer is not absolute and fails here, before the last comparison builds its
    // expected path on it.
    QVERIFY(QDir::isAbsolutePath(account));

    const QByteArray home = qgetenv("HOME");
    const QByteArray data = qgetenv("XDG_DATA_HOME");
    const QByteArray state = qgetenv("XDG_STATE_HOME");
    // A failed QCOMPARE returns from the function at once, so the variables are put back by a
    // guard and not by statements at the end.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", home);
        qputenv("XDG_DATA_HOME", data);
        qputenv("XDG_STATE_HOME", state);
    });
    qputenv("HOME", "/scratch/home");
    qputenv("XDG_DATA_HOME", "/scratch/data");
    // Relative on purpose: the state folder must then come from HOME, while the data folder comes
    // straight from its own variable.
    qputenv("XDG_STATE_HOME", "relative/state");
    QCOMPARE(slydra::userDataHome(), QStringLiteral("/scratch/data"));
    QCOMPARE(slydra::userStateHome(), QStringLiteral("/scratch/home/.local/state"));

    // XDG_STATE_HOME is still relative, so with HOME gone only the account's home is left to build
    // on.
    qunsetenv("HOME");
    QCOMPARE(slydra::userStateHome(), account + QStringLiteral("/.local/state"));
}

// Runs without a GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestUserFolders)
#include "tst_user_folders.moc"
