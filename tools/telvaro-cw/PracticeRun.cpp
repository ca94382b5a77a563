// 1. A PracticeSession is built on the engine with a settings store that keeps
//    nothing and a console view that only holds the panes' texts; speed,
//    effective speed and tone come from the options.
// 2. While a WAV file is written the audio is rendered faster than real time,
//    so the lesson clock follows the audio recorded so far: --minutes M gives
//    M minutes of sound. Otherwise the wall clock runs the lesson.
// 3. The sender runs to its end (lesson time, end of the word file, --count
//    QSO lines or callsigns, or an interrupt, taken as Stop between two
//    characters); the upper pane's text is then printed. A file that failed
//    to open or to read to its end is told (the session's message on stderr)
//    and makes the run a failure.
#include "PracticeRun.h"

#include "CwOptions.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/WordFileSender.h"
#include "training/DefaultsProfileStore.h"
#include "training/HeadlessView.h"
#include "training/IPracticeView.h"
#include "training/LessonCharSets.h"
#include "training/PracticeSession.h"

#include <QFileInfo>
#include <cstdio>

namespace {
class AnswerYes : public IMessageBox {
public:
    int Show(const QString &text, const QString &, Icon, Buttons buttons) override
    {
        std::fprintf(stderr, "telvaro-cw: %s\n", text.toLocal8Bit().constData());
        return buttons == Buttons::YesNo || buttons == Buttons::YesNoCancel ? Yes : Ok;
    }
};

const std::optional<std::string> &SourceFile(const CwOptions &options)
{
    return options.wordsFile ? options.wordsFile : options.qsoFile ? options.qsoFile : options.callsFile;
}
}  // namespace

bool CheckPracticeSource(const CwOptions &options, std::string &error)
{
    const std::optional<std::string> &file = SourceFile(options);
    if (!file)
        return true;
    const QFileInfo info(QString::fromLocal8Bit(file->c_str()));
    if (info.isFile() && info.isReadable())
        return true;
    error = "cannot read '" + *file + "'";
    return false;
}

bool RunPracticeSource(CWTransmitter &engine, const CwOptions &options, const std::function<bool()> &interrupted)
{
    const std::optional<std::string> &file = SourceFile(options);

    const LessonCharSets charSets;
    DefaultsProfileStore store;
    HeadlessView view;
    AnswerYes messages;
    PracticeSession session(engine, charSets, store, view, messages);
    session._iSpeed = options.speedWpm;
    session._iSpeedEff = options.EffectiveWpm();
    session._iToneFrq = options.toneHz;
    session._bStandardSpacing = options.standardSpacing;
    session.ApplyParameters();
    if (interrupted) {
        view.onPump = [&session, &interrupted] {
            if (interrupted() && !session._bMustStop)
                session.OnActionsStopcw();
        };
    }

    if (engine.Recorder().IsWriting()) {
        const int64_t bytesPerSecond = int64_t(engine.SoundCard().SampleRate()) * 4;
        session.SetWallClock(
            [&engine, bytesPerSecond] { return int64_t(engine.Recorder().DataBytes()) / bytesPerSecond; });
    }

    const QString path = file ? QString::fromLocal8Bit(file->c_str()) : QString();
    PracticeFileLists noLists;
    if (options.lesson) {
        session._iLesson = *options.lesson - 1;
        session._iCharMode = options.charMode.value_or(LessonCharSets::Koch);
        session._iLessonLength = options.minutes.value_or(5);
        session.OnActionsStartcw();
    } else if (options.wordsFile) {
        WordFileSender(session, noLists).SendWordsFile(path);
    } else if (options.qsoFile) {
        QsoFileSender sender(session, noLists);
        sender.SetLineLimit(options.count.value_or(10));
        sender.SendQsoFile(path);
    } else if (options.callsFile) {
        CallsignSender sender(session);
        sender.SetCallsignFile(path);
        sender.SetCallsignLimit(options.count.value_or(10));
        sender.OnBtSendCalls();
    }

    QString sent = view.UpperText();
    sent.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    std::printf("%s\n", sent.toLocal8Bit().constData());
    if (session.LastFileFault() == PracticeSession::FileFault::Unopened)
        std::fprintf(stderr, "telvaro-cw: cannot read '%s'\n", file ? file->c_str() : "");
    return session.LastFileFault() == PracticeSession::FileFault::None;
}
