#pragma once
// The main window: the ribbon on top, the practice view as the central
// widget, the status bar with the activity and lesson time panes.
//
// 1. Create runs the creation steps in order: ribbon, practice view, status
//    bar, the stored look, the device lists, the output device of the last run.
// 2. Every command goes to the practice commands first (the practice
//    controller's table), then to the frame's own table (the looks, Show
//    Morse Table, Hear the Table, Help and the application menu), then to the application
//    (OnCmdMsg / OnUpdateCmdMsg).
// 3. A close while a sender runs only stops it.
// 4. Help, Web Location, Technical Support and Send Error Report open the
//    address stored for them (section LINKS). Without one, Help shows the
//    manual page telvaro(1) (installed, or written by the build beside the
//    program) in a window of its own, and the others say plainly that there
//    is no such place.

#include "shell/ribbon/CommandState.h"
#include "styles/VisualManager.h"
#include "training/CommandTable.h"

#include <QMainWindow>
#include <memory>

class AccessibleAnnouncer;
class CChildView;
class CTelvaroApp;
class PracticeController;
class QLabel;
class Ribbon;

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CTelvaroApp &app);
    ~CMainFrame() override;

    bool Create();

    // --- routing -------------------------------------------------------------------
    bool OnCmdMsg(int id);
    // A command from the ribbon, a menu, a key tip or an accelerator: it runs
    // only while enabled, and afterwards the keyboard focus is back in the
    // lower pane, so the learner's copy never lands in a ribbon control.
    void ExecuteCommand(int id);
    // F6 / Shift+F6: the focus moves to the other pane.
    void OnNextPane();
    void OnPrevPane();
    bool OnUpdateCmdMsg(int id, CommandState &state);
    // The idle pass: refreshes every ribbon element's state.
    void UpdateCommandStates();

    // --- status bar ------------------------------------------------------------------
    void ShowActivity(const QString &text);
    void ShowLessonTime(const QString &text);
    QLabel *ActivityPane() const { return _pActivityPane; }
    QLabel *LessonTimePane() const { return _pLessonTimePane; }
    // The score line of the last Compare Text, kept readable in the status bar.
    void ShowScore(const QString &text);
    QLabel *ScorePane() const { return _pScorePane; }
    // Beside it, a hint of the aligned score after a positional one far from
    // it; an empty text hides it.
    void ShowScoreHint(const QString &text);
    QLabel *ScoreHintPane() const { return _pScoreHintPane; }
    // What a screen reader is told without the focus moving (run start and
    // end, scores, Send Practice).
    AccessibleAnnouncer &Announcer() const { return *_pAnnouncer; }

    // --- looks -----------------------------------------------------------------------
    void ApplyLook(int id);
    const VisualManager &Visuals() const { return _visuals; }

    // --- device lists ----------------------------------------------------------------
    void FillSoundCardList();
    void FillSerialLists();

    // --- frame commands --------------------------------------------------------------
    void OnShowMorseTable();
    // Hear the Table: one window, raised again when it is open.
    void OnHearTable();
    void OnHelp();
    void OnWebLocation();
    void OnTechnicalSupport();
    void OnErrorReport();
    void OnLiveUpdate();

    Ribbon &GetRibbon() { return *_pRibbon; }
    CChildView &View() { return *_pView; }
    PracticeController &Practice() { return *_pPractice; }

    // The addresses behind Help, Web Location, Technical Support and Send
    // Error Report: settings, "" where none is stored.
    QString HelpUrl() const;
    QString WebUrl() const;
    QString SupportUrl() const;
    QString SupportEmail() const;
    QString ErrorReportMailto() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    // Tab from the copy reaches the score, then Compare Text.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void InstallAccelerators();
    // Shows the category shown when the program last ran, and stores every change.
    void RestoreRibbonCategory();
    void FitToScreen();
    void FocusLowerPane();
    QString Address(const QString &key) const;
    void SayThereIsNone(const QString &text);
    void ShowManual(const QString &text);

    CTelvaroApp &_app;
    Ribbon *_pRibbon = nullptr;
    CChildView *_pView = nullptr;
    std::unique_ptr<PracticeController> _pPractice;
    QLabel *_pActivityPane = nullptr;
    QLabel *_pLessonTimePane = nullptr;
    QLabel *_pScorePane = nullptr;
    QLabel *_pScoreHintPane = nullptr;
    AccessibleAnnouncer *_pAnnouncer = nullptr;
    VisualManager _visuals;
    CommandTable _commands;  // the frame's own
};
