// calllist: reads a call list file and checks each line is a call.
//
// 1. The text is split into lines; comments and blanks go first, the rest of
//    a line must be one call, or the whole file is refused with the line.
// 2. Load refuses anything but a readable regular file of at most 4 MiB, so
//    a mistaken pick (a recording, a device) is never read whole; a read that
//    fails part-way refuses the file ("could not be read to its end").
// 3. What a message quotes of the file goes through quotedline::Readable; a
//    file in UTF-16 or holding NUL bytes is refused as a whole.

#include "material/pileup/CallList.h"

#include "material/BoundedFileRead.h"
#include "material/QuotedLine.h"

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

bool IsUsableMyCall(const QString &call)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Z0-9]+(?:/[A-Z0-9]+)*$"));
    return call.size() <= 12 && pattern.match(call).hasMatch();
}

std::optional<QStringList> Parse(const QString &text, const QString &fileName, QString *error)
{
    auto fail = [&](int line, const QString &what) -> std::optional<QStringList> {
        if (error)
            *error = QStringLiteral("%1, line %2: %3").arg(quotedline::Readable(fileName), QString::number(line), what);
        return std::nullopt;
    };
    QString body = text;
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    // UTF-16 read as UTF-8: its byte-order mark is two bytes no UTF-8 text holds.
    if (body.startsWith(QStringLiteral("\uFFFD\uFFFD")) || body.contains(QChar(0)))
        return fail(1, QStringLiteral("the file is not UTF-8 or ASCII text (UTF-16 or binary)"));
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
            return fail(i + 1,
                        QStringLiteral("\"%1\" is not one call (one call a line)").arg(quotedline::Readable(line)));
        if (!IsPlausibleCall(line))
            return fail(i + 1, QStringLiteral("\"%1\" is not a callsign").arg(quotedline::Readable(line)));
        if (!seen.contains(line)) {
            seen.insert(line);
            calls.append(line);
        }
    }
    if (calls.isEmpty())
        return fail(1, QStringLiteral("the file lists no calls"));
    return calls;
}

std::optional<QStringList> Load(const QString &path, QString *error, bool *cutShort)
{
    if (cutShort)
        *cutShort = false;
    const QFileInfo info(path);
    const QString name = quotedline::Readable(info.fileName());
    auto fail = [&](const QString &what) -> std::optional<QStringList> {
        if (error)
            *error = QStringLiteral("%1: %2").arg(name, what);
        return std::nullopt;
    };
    if (!info.isFile())
        return fail(QStringLiteral("cannot be read"));
    if (info.size() > kMaxFileBytes)
        return fail(QStringLiteral("larger than 4 MiB, not a call list"));
    const BoundedFileRead read = BoundedFileRead::Read(path, kMaxFileBytes);
    switch (read.status) {
    case BoundedFileRead::Status::Whole: break;
    case BoundedFileRead::Status::CannotOpen: return fail(QStringLiteral("cannot be read"));
    case BoundedFileRead::Status::TooLarge: return fail(QStringLiteral("larger than 4 MiB, not a call list"));
    case BoundedFileRead::Status::ReadError:
        if (cutShort)
            *cutShort = true;
        return fail(QStringLiteral("could not be read to its end"));
    }
    return Parse(QString::fromUtf8(read.bytes), info.fileName(), error);
}

}  // namespace calllist
