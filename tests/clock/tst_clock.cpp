// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock/game_clock.h"
#include "support/recording_platform.h"

#include <QTest>

using namespace slydra;

// Checks how the game clock turns seconds into its caption and when a tick may change it. The
// clock takes its time from a recording platform whose `now` the tests set by hand, so elapsed
// times are exact and nothing waits. Caption changes are observed through the captionChanged
// callback as well as through caption().
class TestClock : public QObject {
    Q_OBJECT

private slots:
    void findTimeFormats_data() {
        QTest::addColumn<qint64>("secs");
        QTest::addColumn<QString>("shown");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("a minute and five") << qint64(65) << "00:01:05";
        QTest::newRow("last second of the first hour") << qint64(3599) << "00:59:59";
        QTest::newRow("an hour") << qint64(3600) << "01:00:00";
        QTest::newRow("last second of the day") << qint64(86399) << "23:59:59";
        QTest::newRow("largest two-digit hours") << qint64(359999) << "99:59:59";
        QTest::newRow("hours widen") << qint64(360000) << "100:00:00";
        QTest::newRow("negative count keeps a sign per field") << qint64(-5) << "-01:-01:-05";
    }
    void findTimeFormats() {
        QFETCH(qint64, secs);
        QFETCH(QString, shown);
        test::RecordingPlatform platform;
        clock::GameClock clock(platform);
        QString written;
        clock.captionChanged = [&](const QString& c) { written = c; };
        clock.FindTime(secs);
        QCOMPARE(clock.caption(), shown);
        QCOMPARE(written, shown);
        QCOMPARE(clock.shownSeconds(), secs);
    }

    void hugeCountsDoNotOverflow() {
        // The sum is 360000061 seconds: 100000 whole hours, with 61 seconds left for one minute
        // and one second.
        QCOMPARE(clock::GameClock::formatTime(qint64(100000) * 3600 + 61),
                 QStringLiteral("100000:01:01"));
    }

    void ticksFollowTheRunningClockOnly() {
        test::RecordingPlatform platform;
        platform.now = 4'000'000'000LL;  // past the 32-bit range
        clock::GameClock clock(platform);
        int writes = 0;
        clock.captionChanged = [&](const QString&) { ++writes; };
        // Time moves on by five seconds, but ticks before the start must write nothing. The start
        // then takes 4000000005 as its zero point.
        for (int i = 0; i < 5; ++i) {
            platform.now += 1;
            clock.Timer1_Timer();
        }
        QCOMPARE(writes, 0);
        QCOMPARE(clock.caption(), QStringLiteral("00:00:00"));

        clock.start();
        QCOMPARE(clock.StartSecs, 4'000'000'005LL);
        // 3661 is 3600 + 60 + 1, one of each field.
        platform.now += 3661;
        clock.Timer1_Timer();
        QCOMPARE(clock.caption(), QStringLiteral("01:01:01"));

        clock.GameOn = false;
        platform.now += 100;
        clock.Timer1_Timer();
        QCOMPARE(clock.caption(), QStringLiteral("01:01:01"));
        // Only the tick of the running clock wrote a caption; starting, stopping and the idle
        // ticks did not.
        QCOMPARE(writes, 1);
    }
};

QTEST_GUILESS_MAIN(TestClock)
#include "tst_clock.moc"
