// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "clock/best_times.h"

#include "platform/file_descriptor.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slydra::clock {

namespace {

// Seconds a double holds exactly; no game lasts that long.
constexpr double kMaxSeconds = 9007199254740992.0;

// Made owner-only, as the player's state folders are meant to be.
bool makeFolder(const QString& folder) {
    // A name that is already a folder ends the recursion with success and keeps the permissions it
    // has.
    const QFileInfo info(folder);
    if (info.isDir()) {
        return true;
    }
    const QString parent = info.absolutePath();
    // Parents are made first, from the top down. The root is its own parent, so the comparison
    // stops the recursion there.
    if (parent != info.absoluteFilePath() && !makeFolder(parent)) {
        return false;
    }
    // Another process may make the folder between the check above and this call. EEXIST then
    // counts as success, but not when a plain file holds the name.
    return ::mkdir(QFile::encodeName(folder).constData(), 0700) == 0 ||
           (errno == EEXIST && QFileInfo(folder).isDir());
}

// Never over another file: an earlier copy kept aside stays too.
bool renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    // The check and the rename are one step in the kernel. A taken name gives EEXIST, which
    // keepAside() reads as a sign to try the next name.
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL) {
        return false;
    }
    // A file system that cannot refuse to replace: look first.
    struct stat existing {};
    // lstat does not follow links, so even a dangling link counts as taken. A name that cannot be
    // looked at is reported as taken too.
    if (::lstat(to.constData(), &existing) == 0 || errno != ENOENT) {
        errno = EEXIST;
        return false;
    }
    return ::rename(from.constData(), to.constData()) == 0;
}

// An entry that is no object turns into an empty one, so its missing "seconds" ends in nullopt
// like a value of the wrong type.
std::optional<std::int64_t> secondsOf(const QJsonValue& entry) {
    const QJsonValue seconds = entry.toObject().value(QLatin1String("seconds"));
    if (!seconds.isDouble()) {
        return std::nullopt;
    }
    const double s = seconds.toDouble();
    // Whole numbers from 0 to the limit pass, which keeps the cast below exact: 207 is taken,
    // 207.5 and -1 are refused.
    if (!(s >= 0 && s <= kMaxSeconds) || std::floor(s) != s) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(s);
}

}  // namespace

// Any other outcome starts with empty records and leaves the file as it stands; keep() deals with
// it at the next best time.
BestTimes::BestTimes(QString folder) : m_folder(std::move(folder)) {
    if (readFile(m_best) != Reading::Read) {
        m_best.clear();
    }
}

QString BestTimes::filePath() const {
    return m_folder.isEmpty() ? QString() : m_folder + QLatin1Char('/') + QLatin1String(kFileName);
}

std::optional<std::int64_t> BestTimes::best(const QString& set) const {
    const auto found = m_best.constFind(set);
    if (found == m_best.cend()) {
        return std::nullopt;
    }
    return *found;
}

void BestTimes::dealt(const QString& set) {
    m_dealtSet = set;
    m_counted = false;
}

void BestTimes::won(std::int64_t secs) {
    // The flag starts out true, so a win before the first deal is ignored as well.
    if (m_counted) {
        return;
    }
    // Set before the time is checked: a negative time still uses up this deal's one counted win.
    m_counted = true;
    // A clock set back gives a time that is no time at all.
    if (secs < 0) {
        return;
    }
    const std::optional<std::int64_t> old = best(m_dealtSet);
    // An equal time does not cause a write: with a best of 207, only 206 or less goes on.
    if (old && *old <= secs) {
        return;
    }
    m_best.insert(m_dealtSet, secs);
    // The time is in m_best already, so it holds for this run even when the write fails.
    keep();
}

// `into` is assigned only after the whole file has passed, so a failed reading leaves it
// untouched.
BestTimes::Reading BestTimes::readFile(QHash<QString, std::int64_t>& into) const {
    if (m_folder.isEmpty()) {
        return Reading::Missing;
    }
    // One descriptor, opened without waiting: whatever stands at the name (a FIFO, a folder)
    // is looked at before a byte is read.
    const OpenedFile file = openWithoutBlocking(QFile::encodeName(filePath()));
    if (!file) {
        // Missing lets keep() write straight away, while Unreadable makes it move the file aside
        // first.
        return file.error == ENOENT ? Reading::Missing : Reading::Unreadable;
    }
    const struct stat& status = file.info;
    if (!S_ISREG(status.st_mode)) {
        return Reading::Unreadable;
    }
    if (status.st_size > kMaxFileBytes) {
        return Reading::Damaged;
    }
    // Room for what the file holds now and one byte more, to see it grow past the limit.
    QByteArray bytes(static_cast<qsizetype>(status.st_size) + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    // A file of 300 bytes gets a buffer of 301: the first read can fill 300, and the next returns
    // 0 and ends the loop. If the file grew, the buffer doubles, up to one byte past the limit;
    // filling that byte ends the loop and means Damaged.
    while (filled <= kMaxFileBytes) {
        if (filled == bytes.size()) {
            bytes.resize(std::min<qsizetype>(2 * bytes.size(), kMaxFileBytes + 1));
        }
        const ssize_t n = ::read(file.fd.get(), bytes.data() + filled,
                                 static_cast<std::size_t>(bytes.size() - filled));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return Reading::Unreadable;
        }
        if (n == 0) {
            break;
        }
        filled += n;
    }
    if (filled > kMaxFileBytes) {
        return Reading::Damaged;
    }
    bytes.truncate(filled);

    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return Reading::Damaged;
    }
    const QJsonObject root = document.object();
    const QJsonValue version = root.value(QLatin1String("version"));
    const QJsonValue sets = root.value(QLatin1String("sets"));
    if (!version.isDouble() || version.toDouble() != kVersion || !sets.isObject()) {
        return Reading::Damaged;
    }
    QHash<QString, std::int64_t> read;
    const QJsonObject entries = sets.toObject();
    for (auto entry = entries.begin(); entry != entries.end(); ++entry) {
        const std::optional<std::int64_t> seconds = secondsOf(entry.value());
        // One bad entry rejects the whole file, so that it is kept aside complete instead of being
        // rewritten without that entry.
        if (!seconds) {
            return Reading::Damaged;
        }
        read.insert(entry.key(), *seconds);
    }
    into = std::move(read);
    return Reading::Read;
}

bool BestTimes::keepAside(Reading why) const {
    const QByteArray from = QFile::encodeName(filePath());
    const QString aside = filePath() + (why == Reading::Damaged ? QLatin1String(".damaged")
                                                                : QLatin1String(".unreadable"));
    // The names tried are ".damaged", ".damaged-2" and so on up to ".damaged-100". An error other
    // than a taken name ends the search.
    for (int n = 1; n <= 100; ++n) {
        const QString to = n == 1 ? aside : aside + QLatin1Char('-') + QString::number(n);
        if (renameWithoutReplacing(from, QFile::encodeName(to))) {
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool BestTimes::keep() {
    if (m_folder.isEmpty() || !makeFolder(m_folder)) {
        return false;
    }
    // Read again: another window may have kept a time since this one started.
    QHash<QString, std::int64_t> onDisk;
    const Reading reading = readFile(onDisk);
    if (reading == Reading::Read) {
        for (auto entry = onDisk.cbegin(); entry != onDisk.cend(); ++entry) {
            const std::optional<std::int64_t> mine = best(entry.key());
            // The lower time wins for each set: 190 on disk replaces 200 here, and sets known only
            // to the disk are added. The rewrite below therefore drops no set that was read.
            if (!mine || entry.value() < *mine) {
                m_best.insert(entry.key(), entry.value());
            }
        }
    } else if (reading != Reading::Missing && !keepAside(reading)) {
        // Written over, it would be lost.
        return false;
    }

    QJsonObject sets;
    for (auto entry = m_best.cbegin(); entry != m_best.cend(); ++entry) {
        sets.insert(entry.key(), QJsonObject{{QLatin1String("seconds"), qint64(entry.value())}});
    }
    const QJsonObject root{{QLatin1String("version"), kVersion}, {QLatin1String("sets"), sets}};
    // QSaveFile writes to a temporary file and commit() puts it in place of the old one, so a
    // failure before that leaves the old file whole. A failed write also makes commit() return
    // false, which is why write() is not checked.
    QSaveFile file(filePath());
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write(QJsonDocument(root).toJson(QJsonDocument::Indented));
    return file.commit();
}

}  // namespace slydra::clock
