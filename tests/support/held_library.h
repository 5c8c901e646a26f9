// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace slydra::test {

// Holds the lock that every run of the set maker takes on a library's pages folder, as another
// run writing there would, until released or gone.
class HeldLibrary {
public:
    // `library` is the folder that holds images/; the pages folder is made when missing.
    explicit HeldLibrary(const QString& library) {
        const QString pages = library + QStringLiteral("/images");
        QDir().mkpath(pages);
        m_fd = ::open(QFile::encodeName(pages).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0) {
            release();
        }
    }
    ~HeldLibrary() { release(); }
    HeldLibrary(const HeldLibrary&) = delete;
    HeldLibrary& operator=(const HeldLibrary&) = delete;

    bool held() const { return m_fd >= 0; }
    void release() {
        if (m_fd >= 0) {
            ::close(m_fd);  // and with it the lock
            m_fd = -1;
        }
    }

private:
    int m_fd = -1;
};

}  // namespace slydra::test
