// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-makeset: turns a picture into a picture set of the game.

#include "setmaker/make_set.h"
#include "pictures/picture_library.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QTextStream>

namespace {

int complain(const QString& message, int code) {
    QTextStream(stderr) << "slydra-makeset: " << message << '\n';
    return code;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A plain core application is enough: image reading, scaling and GIF writing need no
    // display, so the tool also runs over ssh and in scripts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("slydra-makeset"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a picture set of Slydra from a picture: the largest centred square "
                       "of PICTURE, cut into 25 tiles, listed by the game as NAME.html."));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption libraryOption(
        QStringLiteral("library"),
        QStringLiteral("The folder that holds images/ (default: the folder of the game)."),
        QStringLiteral("DIR"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Replace an existing set of that name."));
    parser.addOption(libraryOption);
    parser.addOption(forceOption);
    parser.addPositionalArgument(QStringLiteral("PICTURE"),
                                 QStringLiteral("The picture, in any format Qt reads."));
    parser.addPositionalArgument(
        QStringLiteral("NAME"),
        QStringLiteral("The set's name: up to 64 letters, digits, '-' and '_'."));

    // parse() rather than process(): a usage error must exit with 2, which process() does not.
    if (!parser.parse(QCoreApplication::arguments())) {
        QString error = parser.errorText();
        if (error.endsWith(QLatin1Char('.'))) {
            error.chop(1);
        }
        return complain(error + QStringLiteral("; see --help"), 2);
    }
    if (parser.isSet(helpOption)) {
        parser.showHelp(0);
    }
    const QStringList args = parser.positionalArguments();
    if (args.size() != 2) {
        return complain(QStringLiteral("expected a PICTURE and a NAME; see --help"), 2);
    }
    const QString& picturePath = args[0];
    const QString& name = args[1];
    const bool force = parser.isSet(forceOption);
    // Found the way the game finds it, so a set made by the tool beside the game is the game's.
    const QString library = parser.isSet(libraryOption)
                                ? QDir::cleanPath(parser.value(libraryOption))
                                : slydra::pictures::PictureLibrary::programFolder();

    // Refusals first, so a wrong name is reported before a large photo is decoded.
    if (const auto check = slydra::makeset::checkTarget(name, library, force); !check) {
        return complain(check.message, check.exitCode());
    }
    const slydra::makeset::PictureRead picture = slydra::makeset::readPicture(picturePath);
    if (!picture) {
        return complain(picture.error, 1);
    }
    const auto result = slydra::makeset::makeSet(picture.image, name, library, force);
    if (!result) {
        return complain(result.message, result.exitCode());
    }
    QTextStream(stdout) << "Made the picture set " << slydra::makeset::pageFileName(name) << " in "
                        << QDir(library).filePath(QStringLiteral("images")) << '\n';
    return 0;
}
