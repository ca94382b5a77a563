#pragma once
// The practice view: the two panes in their splitter and the font they share,
// and the window side of the practice code (IPracticeView).
//
// 1. Create builds the splitter (its upper height from the SPLITTER setting,
//    read only), the panes and the 14-point font; the focus always passes on
//    to the lower pane.
// 2. The practice state, the engine and the commands are not kept here: the
//    main window's PracticeController owns them and reaches the panes
//    through this view.
// 3. The practice session writes the panes and the status bar through
//    IPracticeView; PumpMessages goes to the application.

#include "training/IPracticeView.h"

#include <QFont>
#include <QWidget>

class CTelvaroApp;
class PaneEdit;
class Ribbon;
class SpliterCtr;

class CChildView : public QWidget, public IPracticeView {
    Q_OBJECT
public:
    CChildView(CTelvaroApp &app, Ribbon &ribbon, QWidget *parent = nullptr);
    ~CChildView() override;

    // The creation steps; false when the view cannot be created.
    bool Create();

    // --- the font commands ----------------------------------------------------------
    void OnBtFontIncrease();
    void OnBtDecreaseFonts();

    // --- what the view holds --------------------------------------------------------
    PaneEdit *UpperPane() const { return _pUpperPane; }
    PaneEdit *LowerPane() const { return _pLowerPane; }
    SpliterCtr *Splitter() const { return _wndSplitter; }
    // The shared font's height as a character height in pixels (negative) or a
    // cell height (positive); 0 is the default size.
    int FontHeight() const { return _iFontHeight; }
    QFont PaneFont() const { return _font; }
    // Makes a font of that height the shared font of both panes and the view.
    void SetFontHeight(int height);
    static QFont MakePaneFont(int height);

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
    // Sounds a beep on the open sound device; false where none is open.
    void SetDeviceBeep(std::function<bool(int hz, int ms)> beep) { _deviceBeep = std::move(beep); }

protected:
    void focusInEvent(QFocusEvent *event) override;

private:
    CTelvaroApp &_app;
    Ribbon &_ribbon;

    PaneEdit *_pLowerPane = nullptr;
    PaneEdit *_pUpperPane = nullptr;
    SpliterCtr *_wndSplitter = nullptr;
    QFont _font;
    int _iFontHeight = 0;
    bool _bWaitCursor = false;
    std::function<bool(int, int)> _deviceBeep;
};
