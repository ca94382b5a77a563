#pragma once
// Sending practice as the window runs it: Send Practice (on and off), Text to
// Send, the keys that key it and the fist analysis shown at its end.
//
// 1. Install fills the Text to Send list (the lesson's characters and the
//    word files) and adds the two commands. Send Practice is checked while
//    practice is on and enabled unless another sender runs; Text to Send is
//    enabled as SendingText::ListEnabled says.
// 2. Turning practice on: the key is the serial key KeyInputChoice decides on
//    (made by the platform's factory), else the keyboard: the space bar is a
//    straight key, Left and Right Ctrl the dit and dah paddles, taken from
//    the lower pane before they type. The sidetone plays on the chosen sound
//    device. A serial key that does not open is told in a message box.
// 3. Turning it off (or a key that fails) shows the fist analysis in a
//    window of its own over the main window, replacing the last one.

#include "training/sending/FistAnalysis.h"

#include <QPointer>
#include <memory>

class CChildView;
class CommandTable;
class DlgFistAnalysis;
class IKeyInput;
class IMessageBox;
class IProfileStore;
class ISerialKeyFactory;
class ISidetone;
class KeyboardKeyInput;
class KeyInputChoice;
class PracticeSession;
class QKeyEvent;
class Ribbon;
class SendingPractice;

class SendPracticeCommands {
public:
    SendPracticeCommands(PracticeSession &session, KeyInputChoice &keyChoice,
                         std::unique_ptr<ISerialKeyFactory> serialKeys, std::unique_ptr<ISidetone> sidetone,
                         CChildView &view, Ribbon &ribbon, IProfileStore &store, IMessageBox &messages);
    ~SendPracticeCommands();

    void Install(CommandTable &table);

    void OnBtSendPractice();  // Send Practice: on and off
    void OnCbSendText();      // Text to Send: the text Send Practice shows
    void OnCbReadDecoded();   // Read Decoded: how a screen reader reads the copy

    SendingPractice &Practice() { return *_pSendPractice; }
    // The analysis of the last sending practice, while it is shown.
    DlgFistAnalysis *FistDialog() const { return _pFistDlg.data(); }

private:
    void FillSendTextList();
    bool OnPracticeKey(QKeyEvent *event);
    void ShowFistAnalysis(const FistAnalysis &analysis);

    PracticeSession &_session;
    KeyInputChoice &_keyChoice;
    CChildView &_view;
    Ribbon &_ribbon;
    IProfileStore &_store;
    IMessageBox &_messages;
    std::unique_ptr<ISerialKeyFactory> _pSerialKeys;
    std::unique_ptr<ISidetone> _pSidetone;
    std::unique_ptr<KeyboardKeyInput> _pKeyboardKey;
    std::unique_ptr<IKeyInput> _pSerialKey;
    std::unique_ptr<SendingPractice> _pSendPractice;
    QPointer<DlgFistAnalysis> _pFistDlg;
};
