#pragma once
// The practice material's commands, as the window runs them.
//
// 1. Install lists the word and QSO folders once, while the window is
//    created, hands one menu item per listed file to addMenuItem (under Send
//    Words / Send QSO) and adds the commands: the file items' numbers go to
//    OnSendWordsRange or OnSendQsoRange, and Send Text File, Send Calls and
//    Type and Hear run their senders.
// 2. Every one of these commands, the Send Words and Send QSO buttons
//    included, is enabled only while no sender runs.
// 3. Send Text File asks for its file with KestFileDialog over dialogParent.

#include "material/CallsignSender.h"
#include "material/PracticeFileLists.h"
#include "material/QsoFileSender.h"
#include "material/TextFileSender.h"
#include "material/TypeAndHear.h"
#include "material/WordFileSender.h"

#include <functional>

class CommandTable;
class PracticeSession;
class QWidget;

class MaterialCommands {
public:
    static constexpr const char *kTextFileFilter = "Text Files(Ansi) (*.txt)|*.txt||";
    // Adds a menu item (the file's number and name) under the button buttonId.
    using AddMenuItem = std::function<void(int buttonId, int itemId, const QString &text)>;

    MaterialCommands(PracticeSession &session, QWidget *dialogParent);

    void Install(CommandTable &table, const AddMenuItem &addMenuItem);

    void ScanFiles() { _lists.Scan(); }
    const PracticeFileLists &Lists() const { return _lists; }

    void OnSendWordsRange(int id) { _words.OnSendWordsRange(id); }
    void OnSendQsoRange(int id) { _qsos.OnSendQsoRange(id); }
    void OnActionsSendtextfile() { _textFile.OnActionsSendtextfile(); }
    void OnBtSendCalls() { _calls.OnBtSendCalls(); }
    void OnTypehear() { _typeAndHear.OnTypehear(); }

private:
    std::optional<QString> ChooseTextFile();

    PracticeSession &_session;
    QWidget *_pDialogParent;
    PracticeFileLists _lists;
    WordFileSender _words;
    QsoFileSender _qsos;
    TextFileSender _textFile;
    CallsignSender _calls;
    TypeAndHear _typeAndHear;
};
