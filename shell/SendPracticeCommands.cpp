/*
 * Starts and stops sending practice from the ribbon and connects it to a key, the sidetone and the
 * lower pane. A successful start puts a key sink on the splitter, which routes Space and Ctrl to
 * the keyboard key; onFinished lifts the sink and opens the fist analysis. The practice object
 * works on a sidetone and a key owned here, so it is created after the sidetone and destroyed
 * before both. Where the ribbon carries several lists for one command, a choice is written back to
 * all of them to keep them alike.
 */
#include "shell/SendPracticeCommands.h"

#include "engine/IMessageBox.h"
#include "engine/ISidetone.h"
#include "material/PracticeFileLists.h"
#include "shell/CChildView.h"
#include "shell/PaneEdit.h"
#include "shell/SpliterCtr.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "training/CommandIds.h"
#include "training/CommandTable.h"
#include "training/IProfileStore.h"
#include "training/ISerialKeyFactory.h"
#include "training/KeyInputChoice.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/sending/KeyboardKeyInput.h"
#include "training/sending/SendingPractice.h"
#include "training/sending/ui/DlgFistAnalysis.h"

#include <QKeyEvent>

SendPracticeCommands::SendPracticeCommands(PracticeSession &session, KeyInputChoice &keyChoice,
                                           std::unique_ptr<ISerialKeyFactory> serialKeys,
                                           std::unique_ptr<ISidetone> sidetone, CChildView &view, Ribbon &ribbon,
                                           IProfileStore &store, IMessageBox &messages)
    : _session(session), _keyChoice(keyChoice), _view(view), _ribbon(ribbon), _store(store), _messages(messages),
      _pSerialKeys(std::move(serialKeys)), _pSidetone(std::move(sidetone)),
      _pKeyboardKey(std::make_unique<KeyboardKeyInput>())
{
    _pSendPractice = std::make_unique<SendingPractice>(_session, *_pSidetone);
    // The sink is lifted before the analysis opens, so Space and Ctrl reach the lower pane as
    // ordinary keys again.
    _pSendPractice->onFinished = [this](const FistAnalysis &analysis) {
        if (SpliterCtr *splitter = _view.Splitter())
            splitter->SetKeySink({});
        ShowFistAnalysis(analysis);
    };
    _pSendPractice->onFault = [this](const QString &message) {
        _messages.Show(message, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning, IMessageBox::Buttons::Ok);
    };
}

SendPracticeCommands::~SendPracticeCommands()
{
    // Cleared first, so that ending the practice here cannot open an analysis window during
    // destruction. The practice then goes before the keys and the sidetone it was given by
    // reference.
    _pSendPractice->onFinished = {};
    _pSendPractice.reset();
    _pSerialKey.reset();
    _pKeyboardKey.reset();
    _pSidetone.reset();
}

void SendPracticeCommands::Install(CommandTable &table)
{
    using namespace cmd;
    using State = CommandTable::State;
    FillSendTextList();
    table.Add(
        ID_BT_SEND_PRACTICE, [this] { OnBtSendPractice(); },
        [this](State &s) {
            s.checked = _pSendPractice->IsOn();
            // The button stays enabled while practice is on, whatever _bSending says, or it could
            // not be turned off. With practice off, a running sender disables it.
            s.enabled = _pSendPractice->IsOn() || !_session._bSending;
        });
    table.Add(
        ID_CB_SENDTEXT, [this] { OnCbSendText(); },
        [this](State &s) { s.enabled = SendingText::ListEnabled(_pSendPractice->IsOn(), _session.SenderRunning()); });

    const DecodedReadout::Mode mode = DecodedReadout::ModeFromName(
        _store.GetProfileString(settingskeys::Settings, settingskeys::ReadDecoded, QString()));
    _pSendPractice->Readout().SetMode(mode);
    // Selects by the name of the mode in effect, not by the stored text, so list and readout agree
    // even when the two differ.
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(ID_CB_READDECODED))
        list->SelectItem(DecodedReadout::ModeName(mode));
    table.Add(ID_CB_READDECODED, [this] { OnCbReadDecoded(); });
}

void SendPracticeCommands::OnCbReadDecoded()
{
    QString chosen;
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_READDECODED))
        if (list->GetCurSel() >= 0 && chosen.isEmpty())
            chosen = list->GetSelectedText();
    // The text is turned into a mode and back into a name, so the profile and the lists receive a
    // name that belongs to a mode.
    const DecodedReadout::Mode mode = DecodedReadout::ModeFromName(chosen);
    _pSendPractice->Readout().SetMode(mode);
    _store.WriteProfileString(settingskeys::Settings, settingskeys::ReadDecoded, DecodedReadout::ModeName(mode));
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_READDECODED))
        list->SelectItem(DecodedReadout::ModeName(mode));
}

void SendPracticeCommands::OnBtSendPractice()
{
    if (_pSendPractice->IsOn()) {
        _pSendPractice->Stop();
        return;
    }
    // ConfirmText runs only when no sender is active, because the test before it ends the
    // condition.
    if (_session._bSending || !_pSendPractice->ConfirmText())
        return;
    _pKeyboardKey->SetSpeed(_session._iSpeed);
    _session.ReviveOutput();  // the device the Device list shows, when none is stored
    const QString device = _store.GetProfileString(settingskeys::Settings, settingskeys::SoundCard, QString());
    const int rateHz = _store.GetProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate,
                                            settingsdefaults::SampleRateAfterChoiceHz);
    // The old key is destroyed before the new one is made. Assignment alone would make the new one
    // first, and both would exist for a moment.
    _pSerialKey.reset();
    _pSerialKey = _keyChoice.MakeSerialKey(*_pSerialKeys);
    // Without a serial key the keyboard key is used. Both are members, so the reference handed to
    // Start outlives this call.
    IKeyInput &input = _pSerialKey ? *_pSerialKey : static_cast<IKeyInput &>(*_pKeyboardKey);
    // On failure no sink has been set yet, so the pane keeps typing normally. The message appears
    // only when a serial key was in use, and that key is then dropped.
    if (!_pSendPractice->Start(input, device, rateHz)) {
        if (_pSerialKey)
            _messages.Show(QStringLiteral("The CW key's serial port cannot be opened."),
                           QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning, IMessageBox::Buttons::Ok);
        _pSerialKey.reset();
        return;
    }
    // Set for a serial key too, so Space and Ctrl do not type during such a practice either. The
    // focus moves to the lower pane because the splitter filters only that pane's keys.
    _view.Splitter()->SetKeySink([this](QKeyEvent *event) { return OnPracticeKey(event); });
    _view.LowerPane()->setFocus();
}

void SendPracticeCommands::FillSendTextList()
{
    // Can be local: names and paths are copied into files, and the reader below calls a static
    // function that needs no scanned list.
    PracticeFileLists lists;
    lists.Scan();
    QList<SendingText::WordFile> files;
    for (const PracticeFileLists::WORDSQSOsFILENAMES &entry : std::as_const(lists._arrWordFiles))
        files.append({entry.strFileName, lists.WordFilePath(entry)});
    SendingText &text = _pSendPractice->Text();
    // A word file that fails part-way is said once and gives no text, as the
    // senders do with it.
    text.SetWordReader([this](const QString &path) {
        bool cutShort = false;
        const QStringList words = PracticeFileLists::ReadWordsChecked(path, &cutShort);
        if (!cutShort)
            return words;
        _session.NoteFileCutShort(path);
        return QStringList();
    });
    text.SetWordFiles(files);
    const QStringList items = text.Items();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT)) {
        list->RemoveAllItems();
        for (const QString &item : items)
            list->AddItem(item);
        // Emptying the list loses its selection, so the current choice is selected again.
        list->SelectItem(text.Chosen());
    }
}

void SendPracticeCommands::OnCbSendText()
{
    SendingText &text = _pSendPractice->Text();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT)) {
        // A list without a selection gives -1 and is passed over, which leaves the earlier choice
        // standing.
        if (list->GetCurSel() >= 0)
            text.Choose(list->GetCurSel());
    }
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT))
        list->SelectItem(text.Chosen());
}

// The result goes back through the splitter's event filter: true keeps the event from the pane,
// false lets it type.
bool SendPracticeCommands::OnPracticeKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const auto now = std::chrono::steady_clock::now();
    switch (event->key()) {
    case Qt::Key_Space:
        // A held key repeats, which would break one long mark into many. Repeats are ignored but
        // still taken: Space held for 300 ms gives one press, one release and no typed blanks.
        if (!event->isAutoRepeat())
            _pKeyboardKey->StraightKey(press, now);
        return true;
    case Qt::Key_Control: {
        if (event->isAutoRepeat())
            return true;
        // Right Ctrl: X11 key code 105 or key symbol Control_R; Windows' extended scan code.
        const bool right =
            event->nativeScanCode() == 105 || event->nativeVirtualKey() == 0xffe4 || event->nativeScanCode() == 0x11d;
        // Read again at each paddle event, so a speed changed during practice applies from the
        // next Ctrl press or release.
        _pKeyboardKey->SetSpeed(_session._iSpeed);
        _pKeyboardKey->Paddle(right ? IambicKeyer::Paddle::Dah : IambicKeyer::Paddle::Dit, press, now);
        return true;
    }
    default: return false;
    }
}

void SendPracticeCommands::ShowFistAnalysis(const FistAnalysis &analysis)
{
    // The pointer is a QPointer, so it turns null once the user's closing has deleted the dialog,
    // and this test never meets a dangling one.
    if (_pFistDlg)
        _pFistDlg->close();
    auto *dialog = new DlgFistAnalysis(analysis, _view.window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _pFistDlg = dialog;
    // Returns at once without waiting for the dialog, which deletes itself when closed.
    dialog->show();
}
