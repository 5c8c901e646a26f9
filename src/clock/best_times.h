// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace slydra::clock {

// The player's best time for each picture set, by the set's page name ("bird.html"), kept
// between runs in one file of a folder of its own. Only the first win after a deal counts: a
// board once won is won again by sliding a tile out and back in, at any time at all.
//
// The file is plain JSON, sorted by name:
//     {"version": 1, "sets": {"bird.html": {"seconds": 207}}}
// It is written whole or not at all, and only when a best time changes. A file that cannot be
// opened or read as this version is kept aside (renamed to NAME.unreadable or NAME.damaged) when
// the next best time is written, and the records start afresh. Where the folder cannot be
// written to, the best times last for the run only.
class BestTimes {
public:
    static constexpr int kVersion = 1;
    static constexpr const char* kFileName = "best-times.json";
    // Larger than any list of sets a player has; a larger file is not read but kept aside.
    static constexpr qint64 kMaxFileBytes = 1 << 20;

    // `folder` holds the file and is made, with its missing parents, when the first best time
    // is kept. Empty: nothing is read or kept.
    explicit BestTimes(QString folder);

    QString filePath() const;

    // The best time of `set` in seconds, when it has one.
    std::optional<std::int64_t> best(const QString& set) const;

    // A board of `set` was dealt: its first win counts.
    void dealt(const QString& set);
    // The board was won with the clock showing `secs`: counted for the set of the last deal
    // when it is that deal's first win, kept when it beats the set's best.
    void won(std::int64_t secs);

private:
    enum class Reading { Missing, Read, Unreadable, Damaged };
    Reading readFile(QHash<QString, std::int64_t>& into) const;
    bool keepAside(Reading why) const;
    bool keep();

    QString m_folder;
    QHash<QString, std::int64_t> m_best;
    QString m_dealtSet;
    bool m_counted = true;
};

}  // namespace slydra::clock
