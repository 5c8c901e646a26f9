// SPDX-FileCopyrightText: 2026 The Slydra developers
// SPDX-License-Identifier: GPL-3.0-or-later

// slydra-makeset: turns a picture into a picture set of the game, lists the player's sets and
// removes them.

#include "pictures/picture_library.h"
#include "setmaker/make_set.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextStream>

#include <dirent.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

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

// Standard output, kept until the end and written then: output that cannot be written (a full
// disk, a closed file) must fail the run rather than be lost while the tool reports success.
class Output {
public:
    Output& operator<<(const QString& text) {
        m_bytes += text.toUtf8();
        return *this;
    }

    // The exit status `code`, or 1 with a complaint when the output could not be written.
    int finish(int code) {
        const char* data = m_bytes.constData();
        qsizetype left = m_bytes.size();
        while (left > 0) {
            const ssize_t written = ::write(STDOUT_FILENO, data, size_t(left));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return complain(
                    QStringLiteral("cannot write the output: %1").arg(qt_error_string(errno)), 1);
            }
            data += written;
            left -= written;
        }
        return code;
    }

private:
    QByteArray m_bytes;
};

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

// The same refusals as the other commands give a library that is not there.
std::optional<QString> missingLibrary(const QString& library) {
    const QFileInfo info(library);
    if (!info.exists()) {
        return QStringLiteral("the picture library folder %1 does not exist").arg(library);
    }
    if (!info.isDir()) {
        return QStringLiteral("the picture library %1 is not a folder").arg(library);
    }
    return std::nullopt;
}

// A file name as it is on the disk, each byte that is not printable ASCII written as \xNN.
QString bytesShown(const QByteArray& name) {
    QString shown;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        shown += byte >= 0x20 && byte < 0x7F
                     ? QString(QLatin1Char(c))
                     : QStringLiteral("\\x") +
                           QString::number(byte, 16).rightJustified(2, QLatin1Char('0')).toUpper();
    }
    return shown;
}

// Pages whose names are not valid UTF-8: the game cannot name them, so it never lists them.
QList<QByteArray> pagesNamedOutsideUtf8(const QString& pagesFolder) {
    QList<QByteArray> names;
    DIR* dir = ::opendir(QFile::encodeName(pagesFolder).constData());
    if (dir == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const QByteArray name(entry->d_name);
        const qsizetype dot = name.lastIndexOf('.');
        if (name.startsWith('.') || dot < 0 || !name.mid(dot + 1).toLower().startsWith("htm")) {
            continue;
        }
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString decoded = utf8(name);
        if (utf8.hasError()) {
            names.append(name);
        }
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

int listSets(const QString& library, bool named, Output& out) {
    if (named) {
        if (const auto missing = missingLibrary(library)) {
            return complain(*missing, 1);
        }
    }
    const PictureLibrary game(library);
    for (const QString& page : game.ListPictureSets()) {
        // One line a set, whatever its page's name holds.
        out << PictureLibrary::shownName(setName(page)) << QStringLiteral("\n");
    }
    for (const QByteArray& page : pagesNamedOutsideUtf8(game.pagesFolder())) {
        complain(QStringLiteral("warning: the page %1 in %2 is not listed: its name is not valid "
                                "UTF-8, so the game cannot show it; rename it")
                     .arg(bytesShown(page), game.pagesFolder()),
                 0);
    }
    return 0;
}

int removeSet(const QString& name, const QString& library, Output& out) {
    const MakeSetResult result = slydra::makeset::removeSet(name, library, fileOps());
    if (!result) {
        return complain(result.message, result.exitCode());
    }
    out << QStringLiteral("Removed the picture set %1 from %2\n")
               .arg(slydra::makeset::pageFileName(name), PictureLibrary(library).pagesFolder());
    return 0;
}

// How the set is to be named and where it goes.
struct Target {
    QString name;     // as given on the command line
    QString library;  // the folder that holds images/
    bool force = false;
    // The name made valid and free (as a dropped picture's is), rather than refused.
    bool freeName = false;
    // The library is the player's own, made on first use; one named with --library must be
    // there already, so that a mistyped folder is not silently created.
    bool create = false;
};

// The first of NAME, NAME-2, ... made valid that no set uses in the library or in the game's own
// library beside this program, both of which the game lists.
QString freeNameFor(const Target& target) {
    return slydra::makeset::freeSetName(slydra::makeset::validNameFrom(target.name),
                                        {target.library, PictureLibrary::programFolder()});
}

// The one line that says what was made: the page's name comes first and holds only the
// characters a set's name may hold, so that a program reading this line finds it safely.
QString madeLine(const Target& target, const QString& name) {
    QString line = QStringLiteral("Made the picture set %1 in %2")
                       .arg(slydra::makeset::pageFileName(name),
                            QDir::cleanPath(PictureLibrary(target.library).pagesFolder()));
    if (name != target.name) {
        line += QStringLiteral(" (the name \"%1\" became \"%2\")")
                    .arg(PictureLibrary::shownName(target.name), name);
    }
    return line + QStringLiteral("; Slydra lists it from its next start\n");
}

int makeSet(const QString& picturePath, const Target& target, slydra::makeset::Crop crop,
            Output& out) {
    QString name = target.freeName ? freeNameFor(target) : target.name;
    // Refusals first, so a wrong name is reported before a large photo is decoded.
    if (!target.create || QFileInfo::exists(target.library)) {
        if (const auto check = slydra::makeset::checkTarget(name, target.library, target.force);
            !check) {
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
    if (target.create && !QDir().mkpath(target.library)) {
        return complain(QStringLiteral("cannot create the folder %1").arg(target.library), 1);
    }
    const QImage square = slydra::makeset::squareOf(picture.image, crop);
    MakeSetResult result;
    // Another run may take a free name between the look and the making; the making refuses
    // then, and the next free name is tried.
    for (int attempt = 0;; ++attempt) {
        result = slydra::makeset::makeSet(square, name, target.library, target.force, fileOps());
        if (result || !target.freeName || result.outcome != MakeSetResult::Outcome::Refused ||
            attempt == 3) {
            break;
        }
        name = freeNameFor(target);
    }
    if (!result) {
        return complain(result.message, result.exitCode());
    }
    if (!result.warning.isEmpty()) {
        complain(QStringLiteral("warning: ") + result.warning, 0);
    }
    out << madeLine(target, name);
    return 0;
}

// What a run that ran out of memory says, with the limit it ran under where it had one.
QString outOfMemory() {
    QString message = QStringLiteral("there is not enough memory to make the set");
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        message += QStringLiteral(" within the %1 MiB this run may use")
                       .arg(quint64(limit.rlim_cur) / (1024 * 1024));
    }
    return message;
}

// The first option given more than once: the last value would otherwise win without a word
// (`--remove a --remove b` removing only b).
std::optional<QString> repeatedOption(const QCommandLineParser& parser,
                                      const QList<QCommandLineOption>& options) {
    const QStringList given = parser.optionNames();
    for (const QCommandLineOption& option : options) {
        const auto times = std::count_if(given.begin(), given.end(), [&](const QString& name) {
            return option.names().contains(name);
        });
        if (times > 1) {
            return QStringLiteral("--%1 is given %2 times; give it once")
                .arg(option.names().last())
                .arg(times);
        }
    }
    return std::nullopt;
}

// Without a home the player has no library, and the tool never guesses one.
const QString kNoHome = QStringLiteral(
    "cannot find your own picture library: HOME is not an absolute path and your "
    "account has no home folder; name a library with --library DIR");

int run(Output& out) {
    const QString playerLibrary = PictureLibrary::playerFolder();
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Makes a picture set of Slydra from a picture: the largest square of "
                       "PICTURE, cut into 25 tiles, listed by the game as NAME.html.\n"
                       "Sets go into your own picture library, %1, which the game reads beside "
                       "its own.\n"
                       "Exit status: 0 when done, 2 when the name or the command line is wrong, "
                       "1 when anything else fails; the library is then left as it was.")
            .arg(playerLibrary.isEmpty() ? QStringLiteral("(none: no home folder can be found)")
                                         : QDir::cleanPath(playerLibrary)));
    // Our own help and version options: Qt's would also offer --help-all, whose Qt options
    // mean nothing to a player.
    const QCommandLineOption helpOption(QStringList{QStringLiteral("h"), QStringLiteral("help")},
                                        QStringLiteral("Print this help and exit."));
    const QCommandLineOption versionOption(
        QStringList{QStringLiteral("v"), QStringLiteral("version")},
        QStringLiteral("Print the version and exit."));
    const QCommandLineOption libraryOption(
        QStringLiteral("library"),
        QStringLiteral("Work on the picture library in DIR (the folder that holds images/) "
                       "instead of your own."),
        QStringLiteral("DIR"));
    const QCommandLineOption forceOption(QStringLiteral("force"),
                                         QStringLiteral("Replace an existing set of that name."));
    const QCommandLineOption freeNameOption(
        QStringLiteral("free-name"),
        QStringLiteral("Make NAME a name that can be used, as the game names a dropped picture's "
                       "set: any character but A-Z, a-z, 0-9, '-' and '_' becomes '-', and a "
                       "name that a set of this library or of the game's own has gets -2, -3, "
                       "... added. The line that says where the set went gives the name."));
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
    const QList<QCommandLineOption> options{helpOption,  versionOption,  libraryOption,
                                            forceOption, freeNameOption, cropOption,
                                            listOption,  removeOption};
    parser.addOptions(options);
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
    if (const auto repeated = repeatedOption(parser, options)) {
        return complain(*repeated + QStringLiteral("; see --help"), 2);
    }
    if (parser.isSet(helpOption)) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(versionOption)) {
        out << QStringLiteral("slydra-makeset %1\n").arg(QCoreApplication::applicationVersion());
        return 0;
    }
    const QStringList args = parser.positionalArguments();
    const QString library =
        parser.isSet(libraryOption) ? QDir::cleanPath(parser.value(libraryOption)) : playerLibrary;

    if (parser.isSet(listOption) || parser.isSet(removeOption)) {
        if (!args.isEmpty() || parser.isSet(forceOption) || parser.isSet(cropOption) ||
            parser.isSet(freeNameOption) ||
            (parser.isSet(listOption) && parser.isSet(removeOption))) {
            return complain(
                QStringLiteral("--list and --remove take no other arguments but --library; see "
                               "--help"),
                2);
        }
        if (library.isEmpty()) {
            return complain(kNoHome, 1);
        }
        return parser.isSet(listOption) ? listSets(library, parser.isSet(libraryOption), out)
                                        : removeSet(parser.value(removeOption), library, out);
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
    if (library.isEmpty()) {
        return complain(kNoHome, 1);
    }
    const Target target{args[1], library, parser.isSet(forceOption), parser.isSet(freeNameOption),
                        !parser.isSet(libraryOption)};
    if (target.force && target.freeName) {
        return complain(QStringLiteral("--force and --free-name cannot be given together: a free "
                                       "name replaces no set; see --help"),
                        2);
    }
    if (!target.freeName) {
        if (const auto badName = slydra::makeset::validateName(target.name)) {
            return complain(QStringLiteral("%1; type \"%2\" instead, or add --free-name")
                                .arg(*badName, slydra::makeset::validNameFrom(target.name)),
                            2);
        }
    }
    return makeSet(args[0], target, *crop, out);
}

}  // namespace

int main(int argc, char* argv[]) {
    // A plain core application is enough: image reading, scaling and GIF writing need no
    // display, so the tool also runs over ssh and in scripts.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("slydra-makeset"));
    QCoreApplication::setApplicationVersion(QStringLiteral(SLYDRA_VERSION));
    slydra::makeset::limitDecoderMemory();
    Output out;
    int code = 1;
    try {
        code = run(out);
    } catch (const std::bad_alloc&) {
        // Nothing is half written: the set maker moves a set into place only once it is whole.
        return complain(outOfMemory(), 1);
    }
    return out.finish(code);
}
