// calllist: reads a call list file and checks each line is a call.
//
// 1. The text is split into lines; comments and blanks go first, the rest of
//    a line must be one call, or the whole file is refused with the line.
// 2. Load refuses anything but a readable regular file of at most 4 MiB, so
//    a mistaken pick (a recording, a device) is never read whole.

#include "material/pileup/CallList.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

namespace calllist {

bool IsPlausibleCall(const QString &call)
{
    static const QRegularExpression pattern(QStringLiteral(
        "^(?:[A-Z0-9]{1,4}/)?(?:[A-Z]{1,2}|[0-9][A-Z]{1,2}|[A-Z][0-9])[0-9][A-Z0-9]{0,3}[A-Z](?:/[A-Z0-9]{1,4})?$"));
    return pattern.match(call).hasMatch();
}

std::optional<QStringList> Parse(const QString &text, const QString &fileName, QString *error)
{
    auto fail = [&](int line, const QString &what) -> std::optional<QStringList> {
        if (error)
            *error = QStringLiteral("%1, line %2: %3").arg(fileName).arg(line).arg(what);
        return std::nullopt;
    };
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    QStringList calls;
    QSet<QString> seen;
    const QStringList lines = body.split(QChar('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        const int hash = line.indexOf(QChar('#'));
        if (hash >= 0)
            line.truncate(hash);
        line = line.simplified().toUpper();
        if (line.isEmpty())
            continue;
        if (line.contains(QChar(' ')))
            return fail(i + 1, QStringLiteral("\"%1\" is not one call (one call a line)").arg(line));
        if (!IsPlausibleCall(line))
            return fail(i + 1, QStringLiteral("\"%1\" is not a callsign").arg(line));
        if (!seen.contains(line)) {
            seen.insert(line);
            calls.append(line);
        }
    }
    if (calls.isEmpty())
        return fail(1, QStringLiteral("the file lists no calls"));
    return calls;
}

std::optional<QStringList> Load(const QString &path, QString *error)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    auto fail = [&](const QString &what) -> std::optional<QStringList> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, what);
        return std::nullopt;
    };
    if (!info.isFile())
        return fail(QStringLiteral("cannot be read"));
    if (info.size() > kMaxFileBytes)
        return fail(QStringLiteral("larger than 4 MiB, not a call list"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot be read"));
    return Parse(QString::fromUtf8(file.read(kMaxFileBytes)), name, error);
}

}  // namespace calllist
