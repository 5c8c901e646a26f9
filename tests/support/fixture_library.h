// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "gif_bytes.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>
#include <QTest>

namespace slydra::test {

// A picture library in a folder of the test's own: page files and GIF tiles, each tile one flat
// colour that tells its set and number apart, so a test can see which tile a cell shows.
class FixtureLibrary {
public:
    explicit FixtureLibrary(const QString& programFolder) : m_folder(programFolder) {}

    static QColor tileColor(int set, int k) { return QColor(40 * set % 256, 10 * k, 255 - 9 * k); }

    QString tilesFolder() const { return m_folder + QStringLiteral("/images/images"); }

    void addPage(const QString& pageName) const {
        QDir().mkpath(m_folder + QStringLiteral("/images"));
        QFile page(m_folder + QStringLiteral("/images/") + pageName);
        QVERIFY(page.open(QIODevice::WriteOnly));
        page.write("<!doctype html><title>set</title>\n");
    }

    // Tiles `prefix`01.gif to `prefix`25.gif, leaving out `skip` (0 leaves out none).
    void addTiles(const QString& prefix, int set, int skip = 0) const {
        QDir().mkpath(tilesFolder());
        for (int k = 1; k <= 25; ++k) {
            if (k == skip) {
                continue;
            }
            QVERIFY(writeSolidTile(tileFile(prefix, k), 70, tileColor(set, k)));
        }
    }

    void addSet(const QString& name, int set, int skip = 0) const {
        addPage(name + QStringLiteral(".html"));
        addTiles(name + QStringLiteral("_"), set, skip);
    }

    // A tile of one colour, written as it is: a flat tile needs no quantiser, whose thorough
    // effort would start a team of threads for each and whose quick one rounds the colour.
    static bool writeSolidTile(const QString& path, int side, const QColor& colour) {
        QFile file(path);
        const QByteArray bytes = pictures::test::solidGif(side, side, colour.rgb());
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    QString tileFile(const QString& prefix, int k) const {
        return tilesFolder() + QLatin1Char('/') + prefix +
               QStringLiteral("%1.gif").arg(k, 2, 10, QLatin1Char('0'));
    }

private:
    QString m_folder;
};

}  // namespace slydra::test
