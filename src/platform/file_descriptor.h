// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>

#include <cerrno>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace slydra {

// Owns one open file descriptor and closes it when it goes. -1 owns nothing.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) noexcept : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        if (this != &other) {
            Descriptor gone(std::exchange(m_fd, std::exchange(other.m_fd, -1)));
        }
        return *this;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const noexcept { return m_fd; }
    bool isOpen() const noexcept { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// A file opened for reading and what its open descriptor says of it. On failure `fd` owns
// nothing and `error` holds the errno of the open or of the fstat that failed.
struct OpenedFile {
    Descriptor fd;
    struct stat info {};
    int error = 0;

    explicit operator bool() const noexcept { return fd.isOpen(); }
};

// Opens `nativePath` for reading without waiting: O_NONBLOCK keeps even a FIFO from blocking
// the open, and the file is then looked at through the descriptor only, since the name may
// stand for another file by now. What the caller accepts (a regular file, a size) it checks
// on `info` before it reads a byte.
inline OpenedFile openWithoutBlocking(const QByteArray& nativePath) {
    OpenedFile opened;
    Descriptor fd(::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd.isOpen()) {
        opened.error = errno;
        return opened;
    }
    if (::fstat(fd.get(), &opened.info) != 0) {
        opened.error = errno;
        return opened;
    }
    opened.fd = std::move(fd);
    return opened;
}

}  // namespace slydra
