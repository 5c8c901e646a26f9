// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-makeset: turns a picture into a picture set of the game, lists the player's sets and
// removes them.

#include "pictures/picture_library.h"
#include "setmaker/make_set.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#ifdef SLYDRA_MAKESET_SLOWED
#include <QByteArray>
#include <chrono>
#include <thread>
#endif

namespace {

using slydra::makeset::MakeSetResult;
using slydra::pictures::PictureLibrary;

int complain(const QString& message, int code) {
    QTextStream(stderr) << "slydra-makeset: " << message << '\n';
    return code;
}

slydra::makeset::FileOps fileOps() {
    slydra::makeset::FileOps ops = slydra::makeset::FileOps::standard();
#ifdef SLYDRA_MAKESET_SLOWED
    // Built this way for the tests only: every move waits first, so that a test can kill the
    // tool while it moves files into place, which otherwise takes a millisecond.
    const auto delay =
        std::chrono::microseconds(qEnvironmentVariableIntValue("SLYDRA_MAKESET_MOVE_DELAY_US"));
    ops.move = [delay, real = ops.move](const QString& from, const QString& to) {
        std::this_thread::sleep_for(delay);
        return real(from, to);
    };
#endif
    return ops;
}

// The name a page gives its set: "cat.html" is the set "cat".
QString setName(const QString& page) {
    return page.endsWith(QStringLiteral(".html")) ? page.chopped(5) : page;
}

int listSets(const QString& library) {
    QTextStream out(stdout);
    for (const QString& page : PictureLibrary(library).ListPictureSets()) {
        out << setName(page) << '\n';
    }
    return 0;
}

int removeSet(const QString& name, const QString& library) {
    const MakeSetResult result = slydra::makeset::removeSet(name, library, fileOps());
    if (!result) {
        return complain(result.message, result.exitCode());
    }
    QTextStream(stdout) << "Removed the picture set " << slydra::makeset::pageFileName(name)
                        << " from " << PictureLibrary(library).pagesFolder() << '\n';
    return 0;
}

// `create`: the library is the player's own, made on first use, and only once the picture has
// been read, so that a run that fails leaves nothing behind. A library named with --library
// must be there already, so that a mistyped folder is not silently created.
int makeSet(const QString& picturePath, const QString& name, const QString& library, bool force,
            slydra::makeset::Crop crop, bool create) {
    // Refusals first, so a wrong name is reported before a large photo is decoded.
    if (!create || QFileInfo::exists(library)) {
        if (const auto check = slydra::makeset::checkTarget(name, library, force); !check) {
            return complain(check.message, check.exitCode());
        }
    }
    const slydra::makeset::PictureRead picture = slydra::makeset::readPicture(picturePath);
    if (!picture) {
        return complain(picture.error, 1);
    }
    if (const auto tooSmall = slydra::makeset::checkPictureSize(picture.image.size())) {
        return complain(*tooSmall, 1);
    }
    if (create && !QDir().mkpath(library)) {
        return complain(QStringLiteral("cannot create the folder %1").arg(library), 1);
    }
    const MakeSetResult result = slydra::makeset::makeSet(
        slydra::makeset::squareOf(picture.image, crop), name, library, force, fileOps());
    if (!result) {
        return complain(result.message, result.exitCode());
    }
    if (!result.warning.isEmpty()) {
        complain(QStringLiteral("warning: ") + result.warning, 0);
    }
    QTextStream(stdout) << "Made the picture set " << slydra::makeset::pageFileName(name) << " in "
                        << QDir::cleanPath(PictureLibrary(library).pagesFolder())
                        << "; Slydra lists it from its next start\n";
    return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
    // A plain core application is enough: image reading, scaling and GIF writing need no
    // display, so the tool also runs over ssh and in scripts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("slydra-makeset"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SLYDRA_VERSION));

    const QString playerLibrary = PictureLibrary::playerFolder();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a picture set of Slydra from a picture: the largest square of "
                       "PICTURE, cut into 25 tiles, listed by the game as NAME.html.\n"
                       "Sets go into your own picture library, %1, which the game reads beside "
                       "its own.\n"
                       "Exit status: 0 when done, 2 when the name or the command line is wrong, "
                       "1 when anything else fails; the library is then left as it was.")
            .arg(QDir::cleanPath(playerLibrary)));
    const QCommandLineOption helpOption = parser.addHelpOption();
    const QCommandLineOption versionOption = parser.addVersionOption();
    const QCommandLineOption libraryOption(
        QStringLiteral("library"),
        QStringLiteral("Work on the picture library in DIR (the folder that holds images/) "
                       "instead of your own."),
        QStringLiteral("DIR"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Replace an existing set of that name."));
    const QCommandLineOption cropOption(
        QStringLiteral("crop"),
        QStringLiteral("Which square of a picture that is not square to use: centre (the "
                       "default), top, bottom, left or right."),
        QStringLiteral("SIDE"), QStringLiteral("centre"));
    const QCommandLineOption listOption(
        QStringLiteral("list"), QStringLiteral("List the sets in the library, one a line."));
    const QCommandLineOption removeOption(QStringLiteral("remove"),
                                          QStringLiteral("Remove the set NAME from the library."),
                                          QStringLiteral("NAME"));
    parser.addOptions({libraryOption, forceOption, cropOption, listOption, removeOption});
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
    if (parser.isSet(versionOption)) {
        parser.showVersion();
    }
    const QStringList args = parser.positionalArguments();
    const QString library =
        parser.isSet(libraryOption) ? QDir::cleanPath(parser.value(libraryOption)) : playerLibrary;

    if (parser.isSet(listOption) || parser.isSet(removeOption)) {
        if (!args.isEmpty() || parser.isSet(forceOption) || parser.isSet(cropOption) ||
            (parser.isSet(listOption) && parser.isSet(removeOption))) {
            return complain(
                QStringLiteral("--list and --remove take no other arguments but --library; see "
                               "--help"),
                2);
        }
        return parser.isSet(listOption) ? listSets(library)
                                        : removeSet(parser.value(removeOption), library);
    }

    if (args.size() != 2) {
        return complain(QStringLiteral("expected a PICTURE and a NAME; see --help"), 2);
    }
    const std::optional<slydra::makeset::Crop> crop =
        slydra::makeset::cropNamed(parser.value(cropOption));
    if (!crop) {
        return complain(QStringLiteral("--crop takes centre, top, bottom, left or right; see "
                                       "--help"),
                        2);
    }
    if (const auto badName = slydra::makeset::validateName(args[1])) {
        return complain(*badName, 2);
    }
    return makeSet(args[0], args[1], library, parser.isSet(forceOption), *crop,
                   !parser.isSet(libraryOption));
}
