// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QImage>
#include <QProcess>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace slydra::e2e {

// One virtual X server of a test's own, the game running on it and the X tools that look at
// and drive it. Everything started here is ended when the session goes, also when the test
// failed half way; should the test process itself die, the children get SIGTERM from the
// kernel instead of living on.
//
// Calls that can fail return an empty optional or false and leave the reason in error().
class XSession {
public:
    XSession();
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    // A screen of 1024 x 768 unless told otherwise.
    bool startServer(QSize screen = QSize(1024, 768));
    // The game, with its environment adjusted by `environment` when one is given.
    bool startGame(const QString& program,
                   const std::function<void(QProcessEnvironment&)>& environment = {});
    // Another long-running client of this server, such as a compositor, ended after the game
    // and before the server.
    bool startHelper(const QString& program, const QStringList& args,
                     const std::function<void(QProcessEnvironment&)>& environment = {});
    // Whatever the helpers wrote, for a failing test's log.
    QString helperOutput();

    struct GameWindow {
        QString id;
        QRect client;  // on the screen
    };
    // The server, then the game, then its window "Form1" once it is mapped.
    std::optional<GameWindow> startGameWindow(
        const QString& program, const std::function<void(QProcessEnvironment&)>& environment = {},
        QSize screen = QSize(1024, 768));
    // The game's window "Form1" once it is mapped, for a game already started.
    std::optional<GameWindow> waitForGameWindow();
    bool gameRunning() const;
    // Whatever the game wrote, for a failing test's log.
    QString gameOutput();

    // Runs an X tool on this server to its end; its standard output, or nullopt when it failed
    // or did not end within the timeout.
    std::optional<QByteArray> tool(const QString& program, const QStringList& args,
                                   int timeoutMs = 10000);

    // The first visible top-level window whose title is exactly `title`.
    std::optional<QString> waitForWindow(const QString& title, int timeoutMs);
    // Visible windows of the game's class, such as a list's drop-down.
    QStringList gameWindows();
    // The window's title as WM_NAME and as _NET_WM_NAME.
    std::optional<std::pair<QString, QString>> titles(const QString& window);
    // The window's client area on the screen; nullopt also when it is not mapped.
    std::optional<QRect> geometry(const QString& window);

    std::optional<QImage> screenshot();
    // Screenshots until `accept` takes one; nullopt when none did in time, with the last one
    // taken left in `last` for the test to save and explain.
    std::optional<QImage> pollScreenshot(const std::function<bool(const QImage&)>& accept,
                                         int timeoutMs, QImage* last = nullptr);

    // Pointer moves and clicks as xdotool words, e.g. {"mousemove", "10", "20", "click", "1"}.
    bool xdotool(const QStringList& words);

    const QString& error() const { return m_error; }
    QString display() const { return m_display; }

private:
    std::unique_ptr<QProcess> makeProcess() const;
    bool fail(const QString& message);

    std::unique_ptr<QProcess> m_server;
    std::vector<std::unique_ptr<QProcess>> m_helpers;
    std::unique_ptr<QProcess> m_game;
    QString m_display;
    QString m_error;
};

// Where a test leaves its screenshots for a developer to look at.
void saveShot(const QImage& image, const QString& name);

// Screenshots until `accept` takes one, as XSession::pollScreenshot, and saves the game's client
// area of the one taken, or else of the last one tried (left in `last`), as `name`.
std::optional<QImage> pollAndSaveShot(XSession& x, const std::function<bool(const QImage&)>& accept,
                                      const QRect& client, const QString& name, QImage& last,
                                      int timeoutMs = 10000);

// What the game wrote, in the log of a test case that failed.
void logGameOutputOnFailure(XSession& x);

}  // namespace slydra::e2e
