#include "shell/CChildView.h"

#include "engine/CWTransmitter.h"
#include "engine/IMessageBox.h"
#include "engine/ISidetone.h"
#include "engine/QtSerialLine.h"
#include "engine/SerialKeyInput.h"
#include "training/sending/ui/DlgFistAnalysis.h"
#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/ribbon/Ribbon.h"
#include "shell/ribbon/RibbonComboBox.h"
#include "shell/SpliterCtr.h"
#include "shell/ViewExtensions.h"
#include "training/CommandIds.h"
#include "training/IProfileStore.h"
#include "training/LessonCharSets.h"
#include "training/OutputChoice.h"
#include "training/PracticeSession.h"
#include "training/PracticeSettings.h"
#include "training/sending/KeyboardKeyInput.h"
#include "training/sending/SendingPractice.h"
#include "material/PracticeFileLists.h"
#include "shell/AppPlatform.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

CChildView::CChildView(CTelvaroApp &app, Ribbon &ribbon, QWidget *parent)
    : QWidget(parent), _app(app), _ribbon(ribbon)
{
    setObjectName(QStringLiteral("PracticeView"));
    setAccessibleName(QStringLiteral("Practice"));
    setFocusPolicy(Qt::StrongFocus);
    const AppPlatform &platform = app.Platform();
    _pCharSets = std::make_unique<LessonCharSets>();
    _pEngine = std::make_unique<CWTransmitter>(platform.makeAudioDevice(), platform.makeSerialLine(), platform.messages);
    _pEngine->SetPumpMessages([this] { PumpMessages(); });
    _pEngine->SetDocFolder(app._strDocFolder);
    _pSession = std::make_unique<PracticeSession>(*_pEngine, *_pCharSets, app.Store(), *this, *platform.messages);
    _pOutput = std::make_unique<OutputChoice>(*_pEngine, app.Store());
    _pSidetone = platform.makeSidetone();
    _pKeyboardKey = std::make_unique<KeyboardKeyInput>();
    _pSendPractice = std::make_unique<SendingPractice>(*_pSession, *_pSidetone);
    _pSendPractice->onFinished = [this](const FistAnalysis &analysis) {
        if (_wndSplitter)
            _wndSplitter->SetKeySink({});
        ShowFistAnalysis(analysis);
    };
    _pSendPractice->onFault = [this](const QString &message) {
        _app.Messages().Show(message, QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning,
                             IMessageBox::Buttons::Ok);
    };
    InstallOwnCommands();
}

CChildView::~CChildView()
{
    _pSession->_bMustStop = true;
    _pSendPractice->onFinished = {};
    _pSendPractice.reset();
    _pSerialKey.reset();
    _pKeyboardKey.reset();
    _pSidetone.reset();
    if (_bWaitCursor)
        QApplication::restoreOverrideCursor();
    _pSession.reset();
    _pOutput.reset();
    _pEngine.reset();
    _pCharSets.reset();
}

IProfileStore &CChildView::Store()
{
    return _app.Store();
}

bool CChildView::Create()
{
    _wndSplitter = new SpliterCtr(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_wndSplitter);

    _pUpperPane = _wndSplitter->Pane(0);
    _pLowerPane = _wndSplitter->Pane(1);
    connect(_wndSplitter, &SpliterCtr::lowerPaneKeyReleased, this, [this](int32_t key) { OnKeyReleased(key); });

    // The splitter height is read here and never written back.
    _wndSplitter->SetUpperHeight(
        Store().GetProfileInt(settingskeys::Settings, settingskeys::Splitter, settingsdefaults::SplitterPx),
        settingsdefaults::SplitterMinPx);

    SetFontHeight(-static_cast<int>(std::lround(14.0 * logicalDpiY() / 72.0)));

    _pSession->LoadSettings();
    viewextensions::Install(*this);
    FillSendTextList();
    setFocusProxy(_pLowerPane);
    return true;
}

// --- commands ---------------------------------------------------------------------

void CChildView::InstallOwnCommands()
{
    using namespace cmd;
    auto idle = [this](CommandState &s) { s.enabled = _pSession->StartCommandsEnabled(); };

    AddCommand(ID_ACTIONS_STARTCW, [this] { _pSession->OnActionsStartcw(); }, idle);
    AddCommand(ID_ACTIONS_STOPCW, [this] { _pSession->OnActionsStopcw(); });
    AddCommand(ID_BT_CLS, [this] { OnBtCls(); }, idle);
    AddCommand(ID_BT_FONT_INCREASE, [this] { OnBtFontIncrease(); });
    AddCommand(ID_BT_DECREASE_FONTS, [this] { OnBtDecreaseFonts(); });
    AddCommand(ID_CB_SCOUT, [this] { OnCbScout(); });
    AddCommand(ID_CB_CW, [this] { OnCbCw(); });
    AddCommand(ID_CB_KEY, [this] { OnCbKey(); }, [](CommandState &) {});
    AddCommand(ID_BT_SEND_PRACTICE, [this] { OnBtSendPractice(); }, [this](CommandState &s) {
        s.checked = _pSendPractice->IsOn();
        s.enabled = _pSendPractice->IsOn() || !_pSession->_bSending;
    });

    AddCommand(ID_CB_SENDTEXT, [this] { OnCbSendText(); }, [this](CommandState &s) {
        s.enabled = SendingText::ListEnabled(_pSendPractice->IsOn(), _pSession->SenderRunning());
    });

    AddCommand(ID_CH_PRESHOW, [this] { _pSession->OnChPreshow(); },
               [this](CommandState &s) { s.checked = _pSession->_bShowAfterSent; });
    AddCommand(ID_CH_WAITBEFORENEXT, [this] { _pSession->OnChWaitbeforenext(); },
               [this](CommandState &s) { s.checked = _pSession->_bWaitBeforeNext; });
    AddCommand(ID_CH_BEEPONERROR, [this] { _pSession->OnChBeeponerror(); },
               [this](CommandState &s) { s.checked = _pSession->_bBeepOnError; });
    AddCommand(ID_CH_SAVE2FILE, [this] { _pSession->OnChSave2file(); },
               [this](CommandState &s) { s.checked = _pSession->_bSave2File; });

    // The senders' commands belong to the material part; their enabling is the view's.
    for (int id : {ID_ACTIONS_SENDTEXTFILE, ID_ACTIONS_SENDWORDS, ID_ACTIONS_SENDQSO, ID_TYPEHEAR, ID_BT_SEND_CALLS})
        AddCommand(id, {}, idle);
    AddCommand(ID_BT_LESSON_DETAILS, {}, [this](CommandState &s) {
        s.enabled = _pSession->StartCommandsEnabled() && _pSession->_iLesson <= LessonCharSets::RegularLessonCount - 1;
    });
}

void CChildView::AddCommand(int id, Handler handler, Updater update)
{
    Command &command = _commands[id];
    if (handler)
        command.run = std::move(handler);
    if (update)
        command.update = std::move(update);
}

void CChildView::AddCommandRange(int firstId, int lastId, std::function<void(int)> handler,
                                 std::function<void(int, CommandState &)> update)
{
    _ranges.push_back(CommandRange{firstId, lastId, std::move(handler), std::move(update)});
}

bool CChildView::OnCommand(int id)
{
    if (auto it = _commands.find(id); it != _commands.end() && it->second.run) {
        it->second.run();
        return true;
    }
    for (const CommandRange &range : _ranges) {
        if (id >= range.first && id <= range.last && range.run) {
            range.run(id);
            return true;
        }
    }
    return false;
}

bool CChildView::OnUpdateCommand(int id, CommandState &state)
{
    if (auto it = _commands.find(id); it != _commands.end()) {
        if (it->second.update)
            it->second.update(state);
        return true;
    }
    for (const CommandRange &range : _ranges) {
        if (id >= range.first && id <= range.last) {
            if (range.update)
                range.update(id, state);
            return true;
        }
    }
    return false;
}

void CChildView::OnBtCls()
{
    if (!_pSession->StartCommandsEnabled() || !_pSession->ConfirmUncompared())
        return;
    SetLowerText(QString());
    _pUpperPane->clear();
    _pSession->_iCurrentChar = 0;
}

void CChildView::OnBtFontIncrease()
{
    SetFontHeight(_iFontHeight < 0 ? _iFontHeight - 2 : _iFontHeight + 2);
}

void CChildView::OnBtDecreaseFonts()
{
    SetFontHeight(_iFontHeight < 0 ? _iFontHeight + 2 : _iFontHeight - 2);
}

QFont CChildView::MakePaneFont(int height)
{
    QFont font(QStringLiteral("Arial Black"));
    font.setWeight(QFont::Black);
    if (height != 0)
        font.setPixelSize(std::abs(height));
    else
        font.setPointSizeF(QApplication::font().pointSizeF() > 0 ? QApplication::font().pointSizeF() : 10.0);
    return font;
}

void CChildView::SetFontHeight(int height)
{
    _iFontHeight = height;
    _font = MakePaneFont(height);
    for (QWidget *w : {static_cast<QWidget *>(_pLowerPane), static_cast<QWidget *>(_pUpperPane),
                       static_cast<QWidget *>(this)}) {
        if (w) {
            w->setFont(_font);
            w->update();
        }
    }
}

void CChildView::OnCbScout()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SCOUT)) {
        if (list->GetCurSel() < 0)
            continue;
        _pOutput->OnCbScout(list->GetSelectedText());
        ClearTranceiverSelection();
    }
}

void CChildView::OnCbCw()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_CW)) {
        if (list->GetCurSel() < 0)
            continue;
        _pOutput->OnCbCw(list->GetSelectedText());
        ClearDeviceSelection();
    }
}

void CChildView::OnIniCWDeviceSerialorSoundcard()
{
    switch (_pOutput->OnIniCWDeviceSerialorSoundcard()) {
    case OutputChoice::Restored::SoundCard: ClearTranceiverSelection(); break;
    case OutputChoice::Restored::Transceiver: ClearDeviceSelection(); break;
    case OutputChoice::Restored::Nothing: break;
    }
}

void CChildView::ClearTranceiverSelection()
{
    if (auto *list = _ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_CW))
        list->SelectItem(-1);
}

void CChildView::ClearDeviceSelection()
{
    if (auto *list = _ribbon.FindLast<RibbonComboBox>(cmd::ID_CB_SCOUT))
        list->SelectItem(-1);
}

void CChildView::OnKeyReleased(int32_t key)
{
    _pSession->OnKeyReleased(key);
}

void CChildView::OnCbKey()
{
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_KEY)) {
        if (list->GetCurSel() >= 0)
            Store().WriteProfileString(settingskeys::Settings, settingskeys::CwKey, list->GetSelectedText());
    }
}

void CChildView::OnBtSendPractice()
{
    if (_pSendPractice->IsOn()) {
        _pSendPractice->Stop();
        return;
    }
    if (_pSession->_bSending || !_pSendPractice->ConfirmText())
        return;
    _pKeyboardKey->SetSpeed(_pSession->_iSpeed);
    const QString device = Store().GetProfileString(settingskeys::Settings, settingskeys::SoundCard, QString());
    const int rateHz = Store().GetProfileInt(settingskeys::SoundCardSection, settingskeys::SampleRate,
                                             settingsdefaults::SampleRateAfterChoiceHz);
    IKeyInput *input = _pKeyboardKey.get();
    _pSerialKey.reset();
#ifdef TELVARO_POSIX_SERIAL_LINE
    // A key chosen in the Key list keys through its port's CTS or DSR line instead of the keyboard.
    QString port;
    bool dsr = false;
    const AppPlatform &platform = _app.Platform();
    if (platform.makeSerialKeyInput &&
        SerialKeyInput::ParseChoice(Store().GetProfileString(settingskeys::Settings, settingskeys::CwKey, QString()),
                                    &port, &dsr)) {
        const QtSerialLine paths;
        const QString trx = Store().GetProfileString(settingskeys::Settings, settingskeys::CwPtt, QString());
        auto *line = dynamic_cast<QtSerialLine *>(_pEngine->Keyer().Line());
        int sharedFd = -1;
        if (_pEngine->IsSerialMode() && line && line->IsOpen() &&
            trx.section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty) == port)
            sharedFd = line->Descriptor();
        _pSerialKey = platform.makeSerialKeyInput(paths.DevicePath(port), dsr, sharedFd);
        if (_pSerialKey)
            input = _pSerialKey.get();
    }
#endif
    if (!_pSendPractice->Start(*input, device, rateHz)) {
        if (input != _pKeyboardKey.get())
            _app.Messages().Show(QStringLiteral("The CW key's serial port cannot be opened."),
                                 QStringLiteral("Morse Trainer"), IMessageBox::Icon::Warning, IMessageBox::Buttons::Ok);
        _pSerialKey.reset();
        return;
    }
    _wndSplitter->SetKeySink([this](QKeyEvent *event) { return OnPracticeKey(event); });
    _pLowerPane->setFocus();
}

void CChildView::FillSendTextList()
{
    PracticeFileLists lists;
    lists.Scan();
    QList<SendingText::WordFile> files;
    for (const PracticeFileLists::WORDSQSOsFILENAMES &entry : std::as_const(lists._arrWordFiles))
        files.append({entry.strFileName, lists.WordFilePath(entry)});
    SendingText &text = _pSendPractice->Text();
    text.SetWordReader(&PracticeFileLists::ReadWords);
    text.SetWordFiles(files);
    const QStringList items = text.Items();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT)) {
        list->RemoveAllItems();
        for (const QString &item : items)
            list->AddItem(item);
        list->SelectItem(text.Chosen());
    }
}

void CChildView::OnCbSendText()
{
    SendingText &text = _pSendPractice->Text();
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT)) {
        if (list->GetCurSel() >= 0)
            text.Choose(list->GetCurSel());
    }
    for (RibbonComboBox *list : _ribbon.FindAll<RibbonComboBox>(cmd::ID_CB_SENDTEXT))
        list->SelectItem(text.Chosen());
}

bool CChildView::OnPracticeKey(QKeyEvent *event)
{
    const bool press = event->type() == QEvent::KeyPress;
    const auto now = std::chrono::steady_clock::now();
    switch (event->key()) {
    case Qt::Key_Space:
        if (!event->isAutoRepeat())
            _pKeyboardKey->StraightKey(press, now);
        return true;
    case Qt::Key_Control: {
        if (event->isAutoRepeat())
            return true;
        // Right Ctrl: X11 key code 105 or key symbol Control_R; Windows' extended scan code.
        const bool right = event->nativeScanCode() == 105 || event->nativeVirtualKey() == 0xffe4 ||
                           event->nativeScanCode() == 0x11d;
        _pKeyboardKey->SetSpeed(_pSession->_iSpeed);
        _pKeyboardKey->Paddle(right ? IambicKeyer::Paddle::Dah : IambicKeyer::Paddle::Dit, press, now);
        return true;
    }
    default:
        return false;
    }
}

DlgFistAnalysis *CChildView::FistDialog() const
{
    return _pFistDlg.data();
}

void CChildView::ShowFistAnalysis(const FistAnalysis &analysis)
{
    if (_pFistDlg)
        _pFistDlg->close();
    auto *dialog = new DlgFistAnalysis(analysis, window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    _pFistDlg = dialog;
    dialog->show();
}

// --- IPracticeView -----------------------------------------------------------------

void CChildView::PumpMessages()
{
    _app.PumpMessages();
}

bool CChildView::WaitMessages(std::chrono::steady_clock::time_point deadline)
{
    return _app.WaitMessages(deadline);
}

void CChildView::WakeUp()
{
    _app.WakeUp();
}

void CChildView::ShowActivity(const QString &text)
{
    if (CMainFrame *frame = _app.MainFrame())
        frame->ShowActivity(text);
}

void CChildView::ShowLessonTime(const QString &text)
{
    if (CMainFrame *frame = _app.MainFrame())
        frame->ShowLessonTime(text);
}

QString CChildView::UpperText() const
{
    return _pUpperPane->toPlainText();
}

void CChildView::SetUpperText(const QString &text)
{
    _pUpperPane->SetTextKeepingPrefix(text);
}

void CChildView::SetUpperTextGrey(bool grey)
{
    _pUpperPane->SetGrey(grey);
}

QString CChildView::LowerText() const
{
    return _pLowerPane->toPlainText();
}

void CChildView::SetLowerText(const QString &text)
{
    _pLowerPane->setPlainText(text);
}

void CChildView::SetLowerSelection(int start, int end)
{
    const int length = _pLowerPane->document()->characterCount() - 1;
    QTextCursor cursor(_pLowerPane->document());
    cursor.setPosition(std::clamp(start, 0, length));
    cursor.setPosition(std::clamp(end, 0, length), QTextCursor::KeepAnchor);
    _pLowerPane->setTextCursor(cursor);
}

void CChildView::FocusLowerPaneAndActivate()
{
    window()->raise();
    window()->activateWindow();
    _pLowerPane->setFocus();
}

void CChildView::RecalcRibbonLayout()
{
    _ribbon.RecalcLayout();
}

void CChildView::SetWaitCursor(bool wait)
{
    if (wait == _bWaitCursor)
        return;
    _bWaitCursor = wait;
    if (wait)
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QApplication::restoreOverrideCursor();
}

void CChildView::PlayInformationSound()
{
    QApplication::beep();
}

void CChildView::PlayBeep()
{
    QApplication::beep();
}

void CChildView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (_pLowerPane)
        _pLowerPane->setFocus();
}
