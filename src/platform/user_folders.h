// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QDir>
#include <QFile>
#include <QString>
#include <QtGlobal>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace slydra {

// What the player's folders are found from: the environment's values as they are (empty when
// unset) and the account's home in the password database, asked for only when HOME will not do.
struct UserEnvironment {
    QString home;
    QString dataHome;
    QString stateHome;
    QString (*accountHome)() = nullptr;

    static UserEnvironment current();
};

// The account's home from the password database, empty when it has none that is absolute.
inline QString accountHomeFromPasswordDatabase() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(static_cast<std::size_t>(size > 0 ? size : 16384));
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return {};
    }
    const QString home = QFile::decodeName(found->pw_dir);
    return QDir::isAbsolutePath(home) ? QDir::cleanPath(home) : QString();
}

inline UserEnvironment UserEnvironment::current() {
    return {qEnvironmentVariable("HOME"), qEnvironmentVariable("XDG_DATA_HOME"),
            qEnvironmentVariable("XDG_STATE_HOME"), &accountHomeFromPasswordDatabase};
}

// The player's home: HOME when it is absolute, else the account's. Empty when neither is known,
// so that nothing is ever looked for at the root of the file system in its place.
inline QString userHome(const UserEnvironment& env = UserEnvironment::current()) {
    if (QDir::isAbsolutePath(env.home)) {
        return QDir::cleanPath(env.home);
    }
    return env.accountHome ? env.accountHome() : QString();
}

namespace detail {

// An XDG base folder: the variable's value only when it is absolute (a relative or empty one
// counts as unset), else `fallback` under the player's home.
inline QString baseFolder(const QString& value, const UserEnvironment& env, const char* fallback) {
    if (QDir::isAbsolutePath(value)) {
        return QDir::cleanPath(value);
    }
    const QString home = userHome(env);
    return home.isEmpty() ? QString() : QDir::cleanPath(home + QLatin1Char('/') + fallback);
}

}  // namespace detail

// Where the player's data lives ($XDG_DATA_HOME, by default ~/.local/share); empty when the
// player has no home that can be found.
inline QString userDataHome(const UserEnvironment& env = UserEnvironment::current()) {
    return detail::baseFolder(env.dataHome, env, ".local/share");
}

// Where state kept between runs lives ($XDG_STATE_HOME, by default ~/.local/state); empty when
// the player has no home that can be found.
inline QString userStateHome(const UserEnvironment& env = UserEnvironment::current()) {
    return detail::baseFolder(env.stateHome, env, ".local/state");
}

}  // namespace slydra
