#include "tools/import/ImportArguments.h"

#include "common/Errors.h"
#include "tools/import/ListShape.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

QList<QCommandLineOption> Options()
{
    auto flag = [](const QStringList &names) { return QCommandLineOption(names); };
    auto valued = [](const QStringList &names, const QString &valueName) {
        return QCommandLineOption(names, QString(), valueName);
    };
    return {flag({QStringLiteral("h"), QStringLiteral("help")}),
            flag({QStringLiteral("skip-bad")}),
            flag({QStringLiteral("create")}),
            flag({QStringLiteral("keep-duplicates")}),
            flag({QStringLiteral("sample")}),
            flag({QStringLiteral("version")}),
            flag({QStringLiteral("export")}),
            flag({QStringLiteral("q"), QStringLiteral("quiet")}),
            flag({QStringLiteral("scored")}),
            flag({QStringLiteral("not-scored")}),
            flag({QStringLiteral("upper")}),
            flag({QStringLiteral("shorten-clues")}),
            flag({QStringLiteral("cut-clues")}),
            valued({QStringLiteral("s"), QStringLiteral("separator")}, QStringLiteral("sep")),
            valued({QStringLiteral("min-score")}, QStringLiteral("n")),
            valued({QStringLiteral("format")}, QStringLiteral("fmt"))};
}

bool TakesValue(const QCommandLineOption &option)
{
    return !option.valueName().isEmpty();
}

// The option an argument that starts with "-" spells: "-x" for a one-letter name, "--name" for a
// longer one, "--name=value" when it takes a value. Qt's parser takes more ("-qh", "-stab",
// "-s=tab", "-help", "--q"), which were never this command's options: null for those.
const QCommandLineOption *Spelled(const QList<QCommandLineOption> &options, const QString &arg)
{
    const bool isLong = arg.startsWith(QLatin1String("--"));
    const QString name = isLong ? arg.mid(2).section(u'=', 0, 0) : arg.mid(1);
    const bool glued = isLong && name.size() + 2 < arg.size();
    if (isLong ? name.size() < 2 : name.size() != 1)
        return nullptr;
    for (const QCommandLineOption &option : options) {
        if (option.names().contains(name))
            return glued && !TakesValue(option) ? nullptr : &option;
    }
    return nullptr;
}

qint64 ScoreFrom(const QString &option, const QString &value)
{
    bool ok = false;
    const qint64 n = value.trimmed().toLongLong(&ok);
    if (!ok)
        throw EKwirdelError(QStringLiteral("%1 needs a whole number, not \"%2\".").arg(option, value));
    return n;
}

// One option, named by its long name, in the order given.
void Apply(ImportArguments &a, const QString &name, const QString &value)
{
    if (name == QLatin1String("help")) {
        a.help = true;
    } else if (name == QLatin1String("skip-bad")) {
        a.skipBad = true;
    } else if (name == QLatin1String("create")) {
        a.createOnly = true;
    } else if (name == QLatin1String("keep-duplicates")) {
        a.keepDuplicates = true;
    } else if (name == QLatin1String("sample")) {
        a.sample = a.createOnly = a.skipBad = a.read.upper = true;
        a.read.clueFit = ClueFit::Shorten;
    } else if (name == QLatin1String("version")) {
        a.version = true;
    } else if (name == QLatin1String("export")) {
        a.exportMode = true;
    } else if (name == QLatin1String("quiet")) {
        a.quiet = true;
    } else if (name == QLatin1String("scored") || name == QLatin1String("not-scored")) {
        const Scored scored = name == QLatin1String("scored") ? Scored::Yes : Scored::No;
        if (a.read.scored != Scored::Auto && a.read.scored != scored)
            throw EKwirdelError(QStringLiteral("--scored and --not-scored exclude each other."));
        a.read.scored = scored;
    } else if (name == QLatin1String("upper")) {
        a.read.upper = true;
    } else if (name == QLatin1String("shorten-clues")) {
        a.read.clueFit = ClueFit::Shorten;
    } else if (name == QLatin1String("cut-clues")) {
        a.read.clueFit = ClueFit::Cut;
    } else if (name == QLatin1String("separator")) {
        a.read.separator = SeparatorFromName(value);
    } else if (name == QLatin1String("min-score")) {
        a.read.minScore = ScoreFrom(QStringLiteral("--min-score"), value);
    } else if (name == QLatin1String("format")) {
        a.format = ExportFormatFromName(value);
    }
}

} // namespace

ImportArguments ParseImportArguments(const QList<QByteArray> &arguments)
{
    const QList<QCommandLineOption> options = Options();
    QCommandLineParser parser;
    parser.addOptions(options);
    // Qt's parser skips the first as the program's name.
    QStringList texts{QStringLiteral("kwirdel-import")};
    for (const QByteArray &argument : arguments)
        texts << QFile::decodeName(argument);
    const bool parsed = parser.parse(texts);

    // The parser says which options it found, in order, and their values; not which argument
    // each came from, which the messages (the argument as typed, the first wrong one) and the
    // file names (the system's bytes, which its text may have lost) need. So the arguments are
    // walked again as it walks them, each option with the next one it found.
    ImportArguments a;
    const QStringList found = parser.optionNames();
    qsizetype next = 0;
    QHash<QString, qsizetype> valuesTaken; // per option, by its long name
    bool optionsEnd = false;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = texts[i + 1];
        if (optionsEnd || !arg.startsWith(u'-') || arg == QLatin1String("-")) {
            a.positional.push_back(SystemPath::FromBytes(arguments[i]));
            continue;
        }
        if (arg == QLatin1String("--")) {
            optionsEnd = true;
            continue;
        }
        const QCommandLineOption *option = Spelled(options, arg);
        if (!option)
            throw EKwirdelError(QStringLiteral("Unknown option %1.").arg(arg));
        Q_ASSERT(next < found.size() && option->names().contains(found[next]));
        ++next;
        const QString name = option->names().constLast();
        QString value;
        if (TakesValue(*option)) {
            if (!arg.contains(u'=')) {
                if (i + 1 >= arguments.size())
                    throw EKwirdelError(QStringLiteral("%1 needs a value.").arg(arg));
                ++i; // the value, whatever it looks like
            }
            value = parser.values(name).value(valuesTaken[name]++);
        }
        Apply(a, name, value);
    }
    // Every argument was one of ours: the parser found nothing wrong either.
    if (!parsed)
        throw EKwirdelError(parser.errorText());
    if (a.read.scored == Scored::No && a.read.minScore)
        throw EKwirdelError(
            QStringLiteral("--min-score needs scores, and --not-scored says there are none."));
    // An import reads each input as its name and lines tell, whatever --format says.
    if (a.format && !a.exportMode)
        throw EKwirdelError(QStringLiteral("--format chooses the export's format and needs --export."));
    return a;
}
