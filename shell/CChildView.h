#pragma once
// The practice view: the two panes in their splitter, the practice state and
// every practice command.
//
// 1. Construction builds the lesson character sets, the output engine and the
//    practice session; Create builds the splitter, the panes and the font,
//    loads the practice settings and lets the practice controls and the
//    material senders install their commands (ViewExtensions).
// 2. Commands reach the view first: OnCommand / OnUpdateCommand look in the
//    view's command map; AddCommand is the hook that the other parts of the
//    window use to add theirs.
// 3. The practice session writes the panes and the status bar through
//    IPracticeView; PumpMessages goes to the application.

#include "shell/ribbon/CommandState.h"
#include "training/sending/FistAnalysis.h"
#include "training/IPracticeView.h"

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class CTelvaroApp;
class DlgFistAnalysis;
class IKeyInput;
class ISidetone;
class KeyboardKeyInput;
class QKeyEvent;
class SendingPractice;
class CWTransmitter;
class IProfileStore;
class LessonCharSets;
class OutputChoice;
class PaneEdit;
class PracticeSession;
class Ribbon;
class SpliterCtr;

class CChildView : public QWidget, public IPracticeView {
    Q_OBJECT
public:
    using Handler = std::function<void()>;
    using Updater = std::function<void(CommandState &)>;

    CChildView(CTelvaroApp &app, Ribbon &ribbon, QWidget *parent = nullptr);
    ~CChildView() override;

    // The creation steps; false when the view cannot be created.
    bool Create();

    // --- command routing ----------------------------------------------------------
    bool OnCommand(int id);
    bool OnUpdateCommand(int id, CommandState &state);
    // Adds (or replaces) the handler of a command and, optionally, its state update.
    void AddCommand(int id, Handler handler, Updater update = {});
    // A handler for a range of ids (menu sub-items); the id is passed on.
    void AddCommandRange(int firstId, int lastId, std::function<void(int)> handler,
                         std::function<void(int, CommandState &)> update = {});

    // --- the view's commands ------------------------------------------------------
    void OnBtCls();
    void OnBtFontIncrease();
    void OnBtDecreaseFonts();
    void OnCbScout();   // Device list
    void OnCbCw();      // Tranceiver list
    void OnIniCWDeviceSerialorSoundcard();
    void OnKeyReleased(int32_t key);
    void OnCbKey();              // Key list: the choice is stored
    void OnBtSendPractice();     // Send Practice: on and off
    void OnCbSendText();         // Text to Send: the text Send Practice shows

    // --- what the view owns -------------------------------------------------------
    CTelvaroApp &App() { return _app; }
    Ribbon &GetRibbon() { return _ribbon; }
    PracticeSession &Session() { return *_pSession; }
    CWTransmitter &Engine() { return *_pEngine; }
    const LessonCharSets &CharSets() const { return *_pCharSets; }
    IProfileStore &Store();
    PaneEdit *UpperPane() const { return _pUpperPane; }
    PaneEdit *LowerPane() const { return _pLowerPane; }
    SpliterCtr *Splitter() const { return _wndSplitter; }
    SendingPractice &SendPractice() { return *_pSendPractice; }
    // The analysis of the last sending practice, while it is shown.
    DlgFistAnalysis *FistDialog() const;
    // The shared font's height as a character height in pixels (negative) or a
    // cell height (positive); 0 is the default size.
    int FontHeight() const { return _iFontHeight; }
    QFont PaneFont() const { return _font; }
    // Makes a font of that height the shared font of both panes and the view.
    void SetFontHeight(int height);
    static QFont MakePaneFont(int height);

    OutputChoice &Output() { return *_pOutput; }

    // --- IPracticeView -------------------------------------------------------------
    void PumpMessages() override;
    bool WaitMessages(std::chrono::steady_clock::time_point deadline) override;
    void WakeUp() override;
    void ShowActivity(const QString &text) override;
    void ShowLessonTime(const QString &text) override;
    QString UpperText() const override;
    void SetUpperText(const QString &text) override;
    void SetUpperTextGrey(bool grey) override;
    QString LowerText() const override;
    void SetLowerText(const QString &text) override;
    void SetLowerSelection(int start, int end) override;
    void FocusLowerPaneAndActivate() override;
    void RecalcRibbonLayout() override;
    void SetWaitCursor(bool wait) override;
    void PlayInformationSound() override;
    void PlayBeep() override;

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    struct Command {
        Handler run;
        Updater update;
    };
    struct CommandRange {
        int first;
        int last;
        std::function<void(int)> run;
        std::function<void(int, CommandState &)> update;
    };
    void InstallOwnCommands();
    void ClearTranceiverSelection();
    void ClearDeviceSelection();
    bool OnPracticeKey(QKeyEvent *event);
    void ShowFistAnalysis(const FistAnalysis &analysis);
    void FillSendTextList();

    CTelvaroApp &_app;
    Ribbon &_ribbon;

    PaneEdit *_pLowerPane = nullptr;
    PaneEdit *_pUpperPane = nullptr;
    SpliterCtr *_wndSplitter = nullptr;
    QFont _font;
    int _iFontHeight = 0;

    std::unique_ptr<LessonCharSets> _pCharSets;
    std::unique_ptr<CWTransmitter> _pEngine;
    std::unique_ptr<PracticeSession> _pSession;
    std::unique_ptr<OutputChoice> _pOutput;
    std::unique_ptr<ISidetone> _pSidetone;
    std::unique_ptr<KeyboardKeyInput> _pKeyboardKey;
    std::unique_ptr<IKeyInput> _pSerialKey;
    std::unique_ptr<SendingPractice> _pSendPractice;
    QPointer<DlgFistAnalysis> _pFistDlg;

    std::map<int, Command> _commands;
    std::vector<CommandRange> _ranges;
    bool _bWaitCursor = false;
};
