// The checks of a sending command, in their order.
//
// 1. Refused while a sender runs: nothing is asked, nothing marked.
// 2. The stack mark comes before the questions, so no start command runs
//    inside a question's window either.
// 3. The output check comes before the question about comparing, which is
//    then not asked at all.
#include "training/SenderRun.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"

SenderRun::SenderRun(PracticeSession &session, const Entry &entry)
{
    if (!session.StartCommandsEnabled())
        return;
    if (entry.onStack)
        _onStack.emplace(session);
    if (entry.needsOutput && !session.Engine().HasOutput()) {
        session.Messages().Show(QString::fromLatin1(PracticeSession::kNoOutputText),
                                QString::fromLatin1(PracticeSession::kMessageCaption), IMessageBox::Icon::Error,
                                IMessageBox::Buttons::Ok);
        return;
    }
    _bAdmitted = !entry.asksCompared || session.ConfirmUncompared(entry.question);
}
