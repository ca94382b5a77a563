#pragma once
// The practice material's commands, as the window runs them.
//
// 1. ScanFiles lists the word and QSO folders once, while the view is
//    created; the window adds one menu item per listed file under Send Words
//    / Send QSO and routes its command number back to OnSendWordsRange or
//    OnSendQsoRange.
// 2. Send Text File, Send Calls and Type and Hear run their senders; Send
//    Text File asks for its file with KestFileDialog.
// 3. The object is a child of the practice view and lives exactly as long as
//    it; it knows the view only as the parent of its dialog.

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/TypeAndHear.h"
#include "material/WordFileSender.h"

#include <QObject>

class PracticeSession;
class QWidget;

class MaterialCommands : public QObject {
public:
    static constexpr const char *kTextFileFilter = "Text Files(Ansi) (*.txt)|*.txt||";

    MaterialCommands(PracticeSession &session, QWidget *view);

    void ScanFiles() { _lists.Scan(); }
    const PracticeFileLists &Lists() const { return _lists; }

    void OnSendWordsRange(int id) { _words.OnSendWordsRange(id); }
    void OnSendQsoRange(int id) { _qsos.OnSendQsoRange(id); }
    void OnActionsSendtextfile() { _textFile.OnActionsSendtextfile(); }
    void OnBtSendCalls() { _calls.OnBtSendCalls(); }
    void OnTypehear() { _typeAndHear.OnTypehear(); }

private:
    std::optional<QString> ChooseTextFile();

    QWidget *_pView;
    PracticeFileLists _lists;
    WordFileSender _words;
    QsoFileSender _qsos;
    TextFileSender _textFile;
    CallsignSender _calls;
    TypeAndHear _typeAndHear;
};
