// 1. GetRandomLine opens the file for reading only, counts the lines before
//    the first empty one, draws one with DrawIndex, seeks back to the start
//    and reads up to it. Every draw reads the file anew; a read that fails
//    on the way gives no line and tells the caller (cutShort).
// 2. SendQsoFile walks each drawn line character by character; the sent text
//    is shown after every character, and Stop is tested after each one.
// 3. A token not in the table is shown but sends nothing; either way the walk
//    goes on three characters after its "^", so "^K X" swallows the space and
//    the tail of a longer token is sent (and shown) once more.
#include "material/QsoFileSender.h"

#include "engine/CWTransmitter.h"
#include "engine/MorseTable.h"
#include "material/KestFile.h"
#include "material/PracticeFileLists.h"
#include "training/DrawIndex.h"
#include "training/IPracticeView.h"
#include "training/PracticeSession.h"
#include "training/SenderRun.h"

#include <QFileInfo>
#include <array>
#include <utility>

std::optional<int32_t> QsoFileSender::TokenCode(const QString &token)
{
    static const std::array<std::pair<const char *, int32_t>, 10> kTokens{{
        {"^AR", morse::ProsignAR},
        {"^AA", morse::ProsignAS},
        {"^BK", morse::ProsignBK},
        {"^CL", morse::ProsignCL},
        {"^K", morse::ProsignK},
        {"^KN", morse::ProsignKN},
        {"^SK", morse::ProsignSK},
        {"^VA", morse::ProsignSK},
        {"^SN", morse::ProsignSN},
        {"^VE", morse::ProsignSK},
    }};
    for (const auto &[text, code] : kTokens)
        if (token == QLatin1String(text))
            return code;
    return std::nullopt;
}

std::optional<QString> QsoFileSender::GetRandomLine(const QString &path, bool *cutShort)
{
    if (cutShort)
        *cutShort = false;
    KEST_CLASS::KestFile file;
    if (!file.OpenRead(path))
        return std::nullopt;
    QString line;
    int count = 0;
    while (file.ReadAnsiLine(line) > 0)
        ++count;
    if (file.HadReadError()) {
        if (cutShort)
            *cutShort = true;
        return std::nullopt;
    }
    if (count == 0) {
        file.Close();
        return std::nullopt;
    }
    const int k = DrawIndex(count);
    file.Seek(0, 0);
    for (int i = 0; i <= k; ++i)
        file.ReadAnsiLine(line);
    if (file.HadReadError()) {
        if (cutShort)
            *cutShort = true;
        return std::nullopt;
    }
    file.Close();
    return line;
}

void QsoFileSender::OnSendQsoRange(int command)
{
    PracticeSession &s = _session;
    const SenderRun run(s);
    if (!run)
        return;
    s.View().FocusLowerPaneAndActivate();
    s._bCompared = false;
    s._bMustStop = false;

    const PracticeFileLists::WORDSQSOsFILENAMES *entry = _lists.FindQsoFile(command);
    if (!entry)
        return;
    s.ShowSenderActivity(QStringLiteral("Send Qsos (%1)").arg(entry->strFileName), PracticeSession::Layout::Relayout);
    if (s._bMustStop)
        return;  // stopped (or the window closed) before the first line
    SendQsoFile(_lists.QsoFilePath(*entry));
}

void QsoFileSender::SendQsoFile(const QString &path)
{
    PracticeSession &s = _session;
    IPracticeView &view = s.View();
    s.StartSending(ProgressSource::File(ProgressSource::kQso, path));

    QString sent;
    const int pauseMs = s.WordPauseMs();
    view.SetUpperTextGrey(false);

    for (int lines = 0; _iLineLimit <= 0 || lines < _iLineLimit; ++lines) {
        bool cutShort = false;
        const std::optional<QString> drawn = GetRandomLine(path, &cutShort);
        if (cutShort)
            s.NoteFileCutShort(path);
        else if (lines == 0 && !drawn && !QFileInfo(path).isFile())
            s.NoteFileUnopened(path);
        if (!drawn || drawn->isEmpty())
            break;
        const QString line = drawn->toUpper();

        if (!s._bShowAfterSent) {
            view.SetUpperTextGrey(true);
            sent += QStringLiteral("\r\n") + line + QStringLiteral("\r\n");
            view.SetUpperText(sent);
            view.SetUpperTextGrey(false);
        }

        for (qsizetype i = 0; i < line.size(); ++i) {
            const QChar c = line.at(i);
            if (c == QLatin1Char(' ')) {
                sent += c;
                s.Engine().SendPause(pauseMs);
                view.SetUpperText(sent);
                view.PumpMessages();
            } else if (c == QLatin1Char('^')) {
                qsizetype end = line.indexOf(QLatin1Char(' '), i);
                if (end < 0)
                    end = line.size();
                const QString token = line.mid(i, end - i);
                if (const std::optional<int32_t> code = TokenCode(token))
                    s.SendCharacter(*code);
                sent += token;
                view.SetUpperText(sent);
                i += 2;
            } else {
                sent += c;
                s.SendCharacter(c.unicode());
                view.SetUpperText(sent);
                view.PumpMessages();
            }
            if (s.PumpAndTestStop())
                break;
        }

        view.SetUpperText(sent);
        if (s.PumpAndTestStop())
            break;
    }

    s.FinishSending();
}
