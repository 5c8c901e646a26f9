// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Opening a file to read without waiting on whatever stands at its name, and the owner that
// closes the descriptor exactly once.

#include "platform/file_descriptor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using slydra::Descriptor;
using slydra::openWithoutBlocking;

namespace {

// Checks what opening a path for reading yields for regular files, links, a FIFO, a folder and
// paths that cannot be opened, and when the owning object closes its descriptor. The data-driven
// test builds a fresh temporary folder for each row, opens one path in it and compares the
// result's descriptor, error and stat data with the row. The ownership test keeps plain descriptor
// numbers beside their owners and asks the kernel, through F_GETFD, whether each number is still
// open. That query changes nothing, so it can be repeated at any point.
bool isOpenDescriptor(int fd) {
    return ::fcntl(fd, F_GETFD) != -1;
}

}  // namespace

class TestFileDescriptor : public QObject {
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
    void theOwnerClosesOnceWhereverItMoves();
};

// Each kind is also the entry's name in the temporary folder, except "below-file", which opens()
// turns into a path. The type is compared only for rows that open, so the 0 in failing rows is
// never looked at.
void TestFileDescriptor::opens_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("error");

    QTest::newRow("regular file") << "file" << true << int(S_IFREG) << 0;
    QTest::newRow("link to a regular file") << "link" << true << int(S_IFREG) << 0;
    // A FIFO without a writer would block a plain open for ever.
    QTest::newRow("FIFO without a writer") << "fifo" << true << int(S_IFIFO) << 0;
    QTest::newRow("folder") << "folder" << true << int(S_IFDIR) << 0;
    QTest::newRow("missing") << "missing" << false << 0 << ENOENT;
    QTest::newRow("dangling link") << "dangling" << false << 0 << ENOENT;
    QTest::newRow("below a regular file") << "below-file" << false << 0 << ENOTDIR;
}

void TestFileDescriptor::opens() {
    QFETCH(QString, kind);
    QFETCH(bool, opened);
    QFETCH(int, type);
    QFETCH(int, error);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("file"));
    {
        // The inner scope closes the file, which flushes its seven bytes before the descriptor
        // reads them.
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QCOMPARE(out.write("seven b"), qint64(7));
    }
    QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
    // Nothing creates "gone", so following this link ends in ENOENT.
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")),
                        dir.filePath(QStringLiteral("dangling"))));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0600),
             0);
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    const QString path =
        kind == QLatin1String("below-file") ? file + QStringLiteral("/x") : dir.filePath(kind);
    const auto result = openWithoutBlocking(QFile::encodeName(path));
    QCOMPARE(bool(result), opened);
    QCOMPARE(result.fd.isOpen(), opened);
    QCOMPARE(result.error, error);
    if (opened) {
        QCOMPARE(int(result.info.st_mode & S_IFMT), type);
        if (type == S_IFREG) {
            QCOMPARE(qint64(result.info.st_size), qint64(7));
            // One byte more than the content: the read returns 7 of 8, and the zero left at the
            // end terminates the string for QByteArray.
            char bytes[8] = {};
            QCOMPARE(::read(result.fd.get(), bytes, sizeof bytes), ssize_t(7));
            QCOMPARE(QByteArray(bytes), QByteArray("seven b"));
        }
        // Not handed on to programs the game starts.
        QVERIFY(::fcntl(result.fd.get(), F_GETFD) & FD_CLOEXEC);
    }
}

void TestFileDescriptor::theOwnerClosesOnceWhereverItMoves() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("file")));
    const auto openOne = [&] {
        return ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    };

    int first = -1;
    {
        const Descriptor owner(openOne());
        first = owner.get();
        QVERIFY(isOpenDescriptor(first));
    }
    // Ask before anything else is opened, since the kernel hands out the lowest free number and
    // could reuse this one.
    QVERIFY2(!isOpenDescriptor(first), "the owner's end closes its descriptor");

    Descriptor kept;
    int moved = -1;
    {
        Descriptor source(openOne());
        moved = source.get();
        kept = std::move(source);
        QVERIFY(!source.isOpen());
    }
    QVERIFY2(isOpenDescriptor(moved), "an owner moved from closes nothing");
    QCOMPARE(kept.get(), moved);

    const Descriptor other(openOne());
    const int otherFd = other.get();
    Descriptor replacing(openOne());
    const int replaced = replacing.get();
    // The dup runs while the old descriptor is still open, so it gets a different number and the
    // check on the old one stays meaningful.
    replacing = Descriptor(::dup(otherFd));
    QVERIFY2(!isOpenDescriptor(replaced), "a descriptor given a new one closes its old one");
    QVERIFY(isOpenDescriptor(replacing.get()));
}

QTEST_GUILESS_MAIN(TestFileDescriptor)
#include "tst_file_descriptor.moc"
