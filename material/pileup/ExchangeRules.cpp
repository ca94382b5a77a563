// ExchangeRules: the parser, the draw, the learner's own exchange and the
// check of a logged exchange.
//
// 1. Parse reads statement by statement and stops at the first fault, so the
//    learner gets one message for the first line to mend. Comments ('#' to
//    the end of the line) and blanks are dropped before a line is read.
// 2. A field line is "field KIND values... [cut LETTERS] [pad N] [mine VALUE]";
//    "cut", "pad" and "mine" are option words, so they cannot be values.
// 3. Numbers are kept as inclusive ranges; a draw picks one number uniformly
//    from all of them, whatever the sizes of the ranges.
// 4. Cutting replaces every digit that has an allowed letter (the first one
//    the file lists for it); reading back maps only the field's letters.
// 5. LoadFolder reads each file with a bound (BoundedFileRead); a file that
//    fails part-way is reported ("could not be read to its end"), never
//    parsed from the part that came.

#include "material/pileup/ExchangeRules.h"

#include "material/BoundedFileRead.h"
#include "material/QuotedLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace {

// Highest number a file may list. NumberRange checks both ends of a range against it.
constexpr int kMaxNumber = 99999;
// One digit more than the largest listed number has, so "pad 6" always leaves at least one leading
// zero on it.
constexpr int kMaxPadDigits = 6;

struct CutLetter {
    char letter;
    int digit;
};
// The digits 4 and 6 have no letter here, so Cut leaves them as they are. T and O share 0, and the
// order of a field's own letters decides which of them is sent.
constexpr CutLetter kCutLetters[] = {{'T', 0}, {'O', 0}, {'A', 1}, {'U', 2}, {'V', 3},
                                     {'E', 5}, {'B', 7}, {'D', 8}, {'N', 9}};

// Separates the kinds that live on digits from those that pick from a word list. Parse uses it to
// choose the value syntax and the options allowed, Normalised to choose how tokens are compared.
// Serial counts as numeric although it lists no values.
bool IsNumeric(ExchangeRules::Kind kind)
{
    using K = ExchangeRules::Kind;
    return kind == K::Rst || kind == K::Serial || kind == K::Zone || kind == K::Number;
}

// The one table of spellings, used in both directions, since KindFromWord searches it. The words
// must stay in lower case because Parse lowers the token before it looks it up.
QString KindWord(ExchangeRules::Kind kind)
{
    using K = ExchangeRules::Kind;
    switch (kind) {
    case K::Rst: return QStringLiteral("rst");
    case K::Serial: return QStringLiteral("serial");
    case K::Zone: return QStringLiteral("zone");
    case K::Number: return QStringLiteral("number");
    case K::Name: return QStringLiteral("name");
    case K::State: return QStringLiteral("state");
    case K::Word: return QStringLiteral("word");
    }
    return {};
}

std::optional<ExchangeRules::Kind> KindFromWord(const QString &word)
{
    using K = ExchangeRules::Kind;
    // This list is written by hand: a kind left out here is unknown to Parse even if KindWord has
    // a word for it.
    for (K kind : {K::Rst, K::Serial, K::Zone, K::Number, K::Name, K::State, K::Word})
        if (KindWord(kind) == word)
            return kind;
    return std::nullopt;
}

bool IsReport(const QString &token)
{
    // Three digits for readability 1-5, strength 1-9 and tone 1-9. 599 passes; 699 and 590 do not.
    static const QRegularExpression report(QStringLiteral("^[1-5][1-9][1-9]$"));
    return report.match(token).hasMatch();
}

bool IsWord(const QString &token)
{
    // Only capitals match, so the caller has to upper-case the token first, as Parse does.
    static const QRegularExpression word(QStringLiteral("^[A-Z0-9/]+$"));
    return word.match(token).hasMatch();
}

// "12" or "1-40" within 0..kMaxNumber; an empty optional for anything else.
std::optional<QPair<int, int>> NumberRange(const QString &token)
{
    // Six digits pass the pattern so that 100000 is turned down by the limit below. Longer numbers
    // fail here, which keeps toInt within range.
    static const QRegularExpression range(QStringLiteral("^(\\d{1,6})(?:-(\\d{1,6}))?$"));
    const QRegularExpressionMatch match = range.match(token);
    if (!match.hasMatch())
        return std::nullopt;
    const int low = match.captured(1).toInt();
    // A single number becomes a range of one: "12" gives (12, 12). The order of the ends is not
    // checked, so "40-1" comes back as (40, 1) and Parse refuses it with a message of its own.
    const int high = match.captured(2).isEmpty() ? low : match.captured(2).toInt();
    if (low > kMaxNumber || high > kMaxNumber)
        return std::nullopt;
    return QPair<int, int>(low, high);
}

QString Padded(int value, int digits)
{
    // The width is a minimum: 7 with 3 digits gives "007", 1234 stays "1234", and a width of 0
    // adds nothing.
    return QStringLiteral("%1").arg(value, digits, 10, QChar('0'));
}

// Works on the finished text, digit by digit, in the order of the field's letters: "599" with "N"
// becomes "5NN" and "001" with "TN" becomes "TT1". Empty letters return the text unchanged.
QString Cut(const QString &digits, const QString &letters)
{
    QString out = digits;
    for (QChar &c : out) {
        if (!c.isDigit())
            continue;
        for (QChar letter : letters)
            if (ExchangeRules::CutDigit(letter) == c.digitValue()) {
                c = letter;
                break;
            }
    }
    return out;
}

// Numbers all places of all ranges in one row, draws one place and walks the ranges to find it.
// With 1-40 and 100 there are 41 places; place 40 is past the first range, 40 is taken off, and
// place 0 of the second range gives 100. A number covered by two ranges has two places and comes
// up twice as often.
int DrawNumber(const QList<QPair<int, int>> &ranges, std::mt19937 &random)
{
    qint64 total = 0;
    for (const auto &r : ranges)
        total += r.second - r.first + 1;
    // An empty list gives 0, because the distribution below needs an upper bound that is not under
    // its lower one.
    if (total <= 0)
        return 0;
    qint64 index = std::uniform_int_distribution<qint64>(0, total - 1)(random);
    for (const auto &r : ranges) {
        const qint64 size = r.second - r.first + 1;
        if (index < size)
            return r.first + int(index);
        index -= size;
    }
    // The drawn place is below the total, so the loop has already returned; this only closes the
    // function for the compiler.
    return ranges.constLast().second;
}

// A token as a field compares it: cut letters read back, numbers by value.
QString Normalised(const ExchangeRules::Field &field, const QString &token)
{
    // Words are compared as they stand; Tokens has already put both sides in upper case.
    if (!IsNumeric(field.kind))
        return token;
    QString digits = token;
    for (QChar &c : digits)
        if (field.cutLetters.contains(c))
            c = QChar('0' + ExchangeRules::CutDigit(c));
    // A letter the field does not allow is still there at this point. The token then goes back
    // untouched, not half translated, so it equals only the very same text: with "N" alone, "T7"
    // does not match 07.
    for (QChar c : digits)
        if (!c.isDigit())
            return token;
    // Reports are compared digit for digit, so "0599" is not taken for 599.
    if (field.kind == ExchangeRules::Kind::Rst)
        return digits;
    // Leading zeros go, but the last digit always stays, so "000" becomes "0" and not an empty
    // text. Comparing text instead of an int also means a long run of digits cannot overflow.
    int first = 0;
    while (first < digits.size() - 1 && digits[first] == QChar('0'))
        ++first;
    return digits.mid(first);
}

QStringList Tokens(const QString &text)
{
    // Upper case is needed here because Normalised looks for the letters in cutLetters, which are
    // capitals. Blank text gives an empty list, not one empty token.
    return text.toUpper().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

}  // namespace

// Takes either case. The -1 is how Parse recognises a letter that may not follow "cut".
int ExchangeRules::CutDigit(QChar letter)
{
    const QChar upper = letter.toUpper();
    for (const CutLetter &cut : kCutLetters)
        if (upper == QChar(cut.letter))
            return cut.digit;
    return -1;
}

// Sets by hand what Parse would fill in by itself, namely report 599 and three digits for the
// serial, so a change to those defaults has to be made in both places. With serial 1, Draw gives
// "5NN 001" or "5NN TT1".
ExchangeRules ExchangeRules::Default()
{
    ExchangeRules rules;
    rules._name = QStringLiteral("RST and serial number");
    Field rst;
    rst.kind = Kind::Rst;
    rst.numbers = {{599, 599}};
    rst.cutLetters = QStringLiteral("N");
    Field serial;
    serial.kind = Kind::Serial;
    serial.cutLetters = QStringLiteral("TN");
    serial.padDigits = 3;
    rules._fields = {rst, serial};
    return rules;
}

// Each field is built in a local Field and appended only when its whole line has passed, and any
// fault drops the lot. *error is written on failure only.
std::optional<ExchangeRules> ExchangeRules::Parse(const QString &text, const QString &fileName, QString *error)
{
    // The three texts go into one arg call, so a "%1" inside a file name or a quoted token is not
    // taken for a place to fill.
    auto fail = [&](int line, const QString &what) -> std::optional<ExchangeRules> {
        if (error)
            *error = QStringLiteral("%1, line %2: %3").arg(quotedline::Readable(fileName), QString::number(line), what);
        return std::nullopt;
    };

    ExchangeRules rules;
    bool named = false;
    // Last line that held a statement, kept for the "has no fields" message after the loop.
    int lastLine = 1;
    QString body = text;
    // A byte order mark would stick to the first word, and "exchange" would not be recognised.
    if (body.startsWith(QChar(0xFEFF)))
        body.remove(0, 1);
    const QStringList lines = body.split(QChar('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        QString line = lines[i];
        // The cut is made at the first '#' wherever it stands, so neither a name nor a value can
        // contain one.
        const int hash = line.indexOf(QChar('#'));
        if (hash >= 0)
            line.truncate(hash);
        // This also removes the '\r' of Windows line ends and leaves single blanks, so the split
        // below yields no empty tokens and tokens[0] exists.
        line = line.simplified();
        if (line.isEmpty())
            continue;
        lastLine = lineNo;
        const QStringList tokens = line.split(QChar(' '));
        const QString keyword = tokens[0].toLower();

        if (!named) {
            if (keyword != QLatin1String("exchange"))
                return fail(lineNo, QStringLiteral("expected \"exchange <name>\" first, found \"%1\"")
                                        .arg(quotedline::Readable(tokens[0])));
            // Taken from the line and not from the tokens, so the name keeps its blanks and its
            // case.
            rules._name = line.mid(tokens[0].size()).trimmed();
            if (rules._name.isEmpty())
                return fail(lineNo, QStringLiteral("the exchange has no name"));
            rules._nameLine = lineNo;
            named = true;
            continue;
        }
        if (keyword == QLatin1String("exchange"))
            return fail(lineNo, QStringLiteral("a second \"exchange\" line (one exchange a file)"));
        if (keyword != QLatin1String("field"))
            return fail(
                lineNo,
                QStringLiteral("unknown statement \"%1\" (expected \"field\")").arg(quotedline::Readable(tokens[0])));
        if (tokens.size() < 2)
            return fail(lineNo, QStringLiteral("the field has no kind (rst, serial, zone, number, name, state, word)"));
        const std::optional<Kind> kind = KindFromWord(tokens[1].toLower());
        if (!kind)
            return fail(lineNo,
                        QStringLiteral("unknown field kind \"%1\" (rst, serial, zone, number, name, state, word)")
                            .arg(quotedline::Readable(tokens[1])));
        // Checked before the append, so the line that would add field nine is the one reported.
        if (rules._fields.size() >= kMaxFields)
            return fail(lineNo, QStringLiteral("more than %1 fields").arg(kMaxFields));

        Field field;
        field.kind = *kind;
        const QString kindName = KindWord(*kind);
        bool hasPad = false;
        for (int t = 2; t < tokens.size(); ++t) {
            // Upper case for the values and lower case for the option words; the messages quote
            // tokens[t], as the learner typed it.
            const QString token = tokens[t].toUpper();
            const QString option = token.toLower();
            if (option == QLatin1String("cut")) {
                if (!IsNumeric(field.kind))
                    return fail(lineNo,
                                QStringLiteral("a %1 field cannot be cut (cut numbers are for numbers and reports)")
                                    .arg(kindName));
                QString letters;
                // Takes every token up to the next option word, so a value written after "cut" is
                // read as letters too. In "cut T N pad 3" it takes T and N, and leaves t on N for
                // the outer loop to step to "pad".
                while (t + 1 < tokens.size()) {
                    const QString next = tokens[t + 1].toLower();
                    if (next == QLatin1String("pad") || next == QLatin1String("mine") || next == QLatin1String("cut"))
                        break;
                    for (QChar c : tokens[t + 1].toUpper()) {
                        if (CutDigit(c) < 0)
                            return fail(lineNo, QStringLiteral("\"%1\" is not a cut number letter (T O A U V E B D N)")
                                                    .arg(quotedline::Readable(QString(c))));
                        // Repeats are dropped but the order is kept, because Cut takes the first
                        // letter that fits: "cut O T" sends O for zero.
                        if (!letters.contains(c))
                            letters += c;
                    }
                    ++t;
                }
                if (letters.isEmpty())
                    return fail(lineNo, QStringLiteral("\"cut\" needs its letters, e.g. \"cut T N\""));
                field.cutLetters = letters;
            } else if (option == QLatin1String("pad")) {
                // Reports are left out because they always have three digits.
                if (field.kind != Kind::Serial && field.kind != Kind::Zone && field.kind != Kind::Number)
                    return fail(lineNo, QStringLiteral("a %1 field cannot be padded").arg(kindName));
                bool ok = false;
                // With no token after "pad", ok stays false, so a missing number and a bad one end
                // in the same message.
                const int digits = t + 1 < tokens.size() ? tokens[t + 1].toInt(&ok) : 0;
                if (!ok || digits < 1 || digits > kMaxPadDigits)
                    return fail(lineNo,
                                QStringLiteral("\"pad\" needs a number of digits from 1 to %1").arg(kMaxPadDigits));
                field.padDigits = digits;
                hasPad = true;
                ++t;
            } else if (option == QLatin1String("mine")) {
                if (field.kind == Kind::Serial)
                    return fail(lineNo, QStringLiteral("a serial field has no \"mine\" value (you send your serial)"));
                if (t + 1 >= tokens.size())
                    return fail(lineNo, QStringLiteral("\"mine\" needs the value you send"));
                const QString value = tokens[t + 1].toUpper();
                // Full digits are wanted here, since Mine does the cutting: "mine 599" passes,
                // "mine 5NN" does not. A range is refused because the learner sends one number.
                // The value need not be among those listed for the field.
                const bool good = field.kind == Kind::Rst ? IsReport(value)
                                  : IsNumeric(field.kind) ? NumberRange(value) && !value.contains(QChar('-'))
                                                          : IsWord(value);
                if (!good)
                    return fail(lineNo, QStringLiteral("\"%1\" is not a value for a %2 field")
                                            .arg(quotedline::Readable(tokens[t + 1]), kindName));
                field.mine = value;
                ++t;
            } else if (!field.cutLetters.isEmpty() || hasPad || !field.mine.isEmpty()) {
                // Each option leaves a trace, be it letters, the flag or a value, and that trace
                // shows that the values are over. Without this test a late value would quietly
                // join the list.
                return fail(lineNo, QStringLiteral("value \"%1\" after the options (values come first)")
                                        .arg(quotedline::Readable(tokens[t])));
            } else if (field.kind == Kind::Serial) {
                return fail(lineNo,
                            QStringLiteral("a serial field takes no values (each station sends its own serial)"));
            } else if (field.kind == Kind::Rst) {
                if (!IsReport(token))
                    return fail(
                        lineNo,
                        QStringLiteral("\"%1\" is not a report such as 599").arg(quotedline::Readable(tokens[t])));
                const int value = token.toInt();
                // Stored as a range of one, so DrawNumber serves reports as well.
                field.numbers.append({value, value});
            } else if (IsNumeric(field.kind)) {
                const std::optional<QPair<int, int>> range = NumberRange(token);
                if (!range)
                    return fail(lineNo, QStringLiteral("\"%1\" is not a number or range from 0 to %2, such as 1-40")
                                            .arg(quotedline::Readable(tokens[t]))
                                            .arg(kMaxNumber));
                // DrawNumber counts on low <= high: 40-1 would have a size of -38 and spoil its
                // total.
                if (range->first > range->second)
                    return fail(
                        lineNo,
                        QStringLiteral("the range \"%1\" is empty (low-high)").arg(quotedline::Readable(tokens[t])));
                field.numbers.append(*range);
            } else {
                if (!IsWord(token))
                    return fail(lineNo, QStringLiteral("\"%1\" cannot be sent (letters, digits and / only)")
                                            .arg(quotedline::Readable(tokens[t])));
                field.words.append(token);
            }
        }
        // The defaults come after all tokens, when it is certain that the line gave no value. From
        // here on a report, zone or number field has at least one range, which Mine relies on when
        // it takes the first.
        if (field.kind == Kind::Rst && field.numbers.isEmpty())
            field.numbers = {{599, 599}};
        if (field.kind == Kind::Zone && field.numbers.isEmpty())
            field.numbers = {{1, 40}};
        // The flag tells "no pad given" from a small pad: with "pad 1" serial 7 is sent as "7",
        // without the option as "007".
        if (field.kind == Kind::Serial && !hasPad)
            field.padDigits = 3;
        if (field.kind == Kind::Number && field.numbers.isEmpty())
            return fail(lineNo, QStringLiteral("the number field lists no numbers, e.g. \"field number 1-3999\""));
        // Draw and Mine pick from the word list without testing it, so an empty one must not get
        // past this point.
        if (!IsNumeric(field.kind) && field.words.isEmpty())
            return fail(lineNo, QStringLiteral("the %1 field lists no values").arg(kindName));
        rules._fields.append(field);
    }
    // Reached only when the file had no statement at all, because a wrong first statement has
    // already failed in the loop.
    if (!named)
        return fail(1, QStringLiteral("the file is empty (it needs \"exchange <name>\" and its fields)"));
    if (rules._fields.isEmpty())
        return fail(lastLine,
                    QStringLiteral("the exchange \"%1\" has no fields").arg(quotedline::Readable(rules._name)));
    return rules;
}

// A faulty file costs only itself: its message is added and the loop goes on. errors may be null,
// and the faulty files are then skipped without a word.
QList<ExchangeRules> ExchangeRules::LoadFolder(const QString &folder, QStringList *errors)
{
    QList<ExchangeRules> loaded;
    QHash<QString, QString> fileOfName;  // exchange name (lower case) -> file
    const QDir dir(folder);
    const QFileInfoList files =
        dir.entryInfoList({QStringLiteral("*") + QLatin1String(kSuffix)}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &info : files) {
        const QString name = quotedline::Readable(info.fileName());
        auto report = [&](const QString &message) {
            if (errors)
                errors->append(message);
        };
        // Spares opening a file that is plainly too big. The read below has the same bound, for a
        // file that grows in between.
        if (info.size() > kMaxFileBytes) {
            report(QStringLiteral("%1: larger than %2 KiB, not an exchange file").arg(name).arg(kMaxFileBytes / 1024));
            continue;
        }
        const BoundedFileRead read = BoundedFileRead::Read(info.filePath(), kMaxFileBytes);
        if (read.status == BoundedFileRead::Status::CannotOpen) {
            report(QStringLiteral("%1: cannot be read").arg(name));
            continue;
        }
        if (read.status == BoundedFileRead::Status::ReadError) {
            report(QStringLiteral("%1: could not be read to its end").arg(name));
            continue;
        }
        if (read.status == BoundedFileRead::Status::TooLarge) {
            report(QStringLiteral("%1: larger than %2 KiB, not an exchange file").arg(name).arg(kMaxFileBytes / 1024));
            continue;
        }
        QString error;
        // Gets the raw file name, because Parse makes it readable itself; name has been through
        // that already.
        std::optional<ExchangeRules> rules = Parse(QString::fromUtf8(read.bytes), info.fileName(), &error);
        if (!rules) {
            report(error);
            continue;
        }
        // Names that differ only in case count as the same. Files come sorted by name, so the
        // first one keeps the exchange and later ones are reported.
        const QString key = rules->_name.toLower();
        if (fileOfName.contains(key)) {
            report(QStringLiteral("%1, line %2: the exchange \"%3\" is already defined in %4")
                       .arg(name)
                       .arg(rules->_nameLine)
                       .arg(rules->_name, fileOfName.value(key)));
            continue;
        }
        fileOfName.insert(key, name);
        loaded.append(*rules);
    }
    return loaded;
}

QString ExchangeRules::Draw(std::mt19937 &random, int serial) const
{
    // One toss for the whole exchange, so a station cuts all its number fields or none. Reports do
    // not depend on it.
    const bool cutNumbers = std::bernoulli_distribution(0.5)(random);
    QStringList parts;
    for (const Field &field : _fields) {
        switch (field.kind) {
        case Kind::Rst: parts.append(Cut(QString::number(DrawNumber(field.numbers, random)), field.cutLetters)); break;
        case Kind::Serial:
        case Kind::Zone:
        case Kind::Number: {
            // A negative serial is sent as 0.
            const int value = field.kind == Kind::Serial ? std::max(serial, 0) : DrawNumber(field.numbers, random);
            // Padding has to come before cutting, so that the added zeros can turn into letters
            // too: 1 becomes "001" and then "TT1".
            const QString digits = Padded(value, field.padDigits);
            parts.append(cutNumbers ? Cut(digits, field.cutLetters) : digits);
            break;
        }
        case Kind::Name:
        case Kind::State:
        case Kind::Word:
            parts.append(field.words[std::uniform_int_distribution<int>(0, int(field.words.size()) - 1)(random)]);
            break;
        }
    }
    return parts.join(QChar(' '));
}

// Uses no chance, so the same serial always gives the same text. Without a "mine" value a field
// sends the low end of its first range or its first word; a plain zone field sends "1".
QString ExchangeRules::Mine(int serial) const
{
    QStringList parts;
    for (const Field &field : _fields) {
        switch (field.kind) {
        case Kind::Rst:
            parts.append(Cut(field.mine.isEmpty() ? QString::number(field.numbers.first().first) : field.mine,
                             field.cutLetters));
            break;
        case Kind::Serial: parts.append(Padded(std::max(serial, 0), field.padDigits)); break;
        case Kind::Zone:
        case Kind::Number:
            // Going through int drops the zeros the learner typed, and the field's own width is
            // then applied: "mine 05" is sent as "5", or as "005" with "pad 3".
            parts.append(
                Padded(field.mine.isEmpty() ? field.numbers.first().first : field.mine.toInt(), field.padDigits));
            break;
        case Kind::Name:
        case Kind::State:
        case Kind::Word: parts.append(field.mine.isEmpty() ? field.words.first() : field.mine); break;
        }
    }
    return parts.join(QChar(' '));
}

// Both texts are split into words, each word is assigned to a field by the count alone, and then
// every logged field is compared with the sent word of the same field.
bool ExchangeRules::Matches(const QString &sent, const QString &logged) const
{
    // The fields a list of words stands for: all of them, or all but the
    // reports; none when the count fits neither.
    QList<int> all, withoutReports;
    for (int i = 0; i < _fields.size(); ++i) {
        all.append(i);
        if (_fields[i].kind != Kind::Rst)
            withoutReports.append(i);
    }
    // For a report and a serial, two words stand for both fields, one word for the serial and
    // three for nothing.
    auto fieldsOf = [&](const QStringList &tokens) -> QList<int> {
        if (tokens.size() == all.size())
            return all;
        if (tokens.size() == withoutReports.size())
            return withoutReports;
        return {};
    };
    const QStringList sentTokens = Tokens(sent);
    const QStringList loggedTokens = Tokens(logged);
    const QList<int> sentFields = fieldsOf(sentTokens);
    const QList<int> loggedFields = fieldsOf(loggedTokens);
    // An empty list means that the count fitted no reading, or that nothing was logged; either way
    // there is no match.
    if (loggedTokens.isEmpty() || sentFields.isEmpty() || loggedFields.isEmpty())
        return false;
    for (int l = 0; l < loggedFields.size(); ++l) {
        const int field = loggedFields[l];
        // The field number links the two sides, since their positions can differ. With "5NN 001"
        // sent and "1" logged, the logged word 0 is field 1, found at sent position 1, and both
        // come down to "1". A logged report that was not sent ends here.
        const int s = sentFields.indexOf(field);
        if (s < 0)
            return false;
        if (Normalised(_fields[field], sentTokens[s]) != Normalised(_fields[field], loggedTokens[l]))
            return false;
    }
    return true;
}
