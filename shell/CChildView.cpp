/*
 * Carries out what the practice code asks of the window: text and selection in the two panes,
 * cursor, sounds and focus. Create must run before the text methods, which use the pane pointers
 * without a check. Status texts and message pumping are handed on to the application or its main
 * frame, ribbon layout to the ribbon. Font changes from the two commands meet in SetFontHeight,
 * which gives both panes and the view the same font.
 */
#include "shell/CChildView.h"

#include "shell/CMainFrame.h"
#include "shell/CTelvaroApp.h"
#include "shell/PaneEdit.h"
#include "shell/SpliterCtr.h"
#include "shell/ribbon/Ribbon.h"
#include "training/IProfileStore.h"
#include "training/PracticeSettings.h"

#include <QApplication>
#include <QCursor>
#include <QTextCursor>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <cstdlib>

CChildView::CChildView(CTelvaroApp &app, Ribbon &ribbon, QWidget *parent) : QWidget(parent), _app(app), _ribbon(ribbon)
{
    setObjectName(QStringLiteral("PracticeView"));
    setAccessibleName(QStringLiteral("Practice"));
    // A click gives the copy pane the keys; Tab passes over the view to its panes.
    setFocusPolicy(Qt::ClickFocus);
}

// The override cursor belongs to the whole application, so a wait cursor still on would outlast
// the view.
CChildView::~CChildView()
{
    if (_bWaitCursor)
        QApplication::restoreOverrideCursor();
}

bool CChildView::Create()
{
    _wndSplitter = new SpliterCtr(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_wndSplitter);

    _pUpperPane = _wndSplitter->Pane(0);
    _pLowerPane = _wndSplitter->Pane(1);

    // The splitter height is read here and never written back.
    _wndSplitter->SetUpperHeight(practicesettings::UsableSplitterPx(_app.Store().GetProfileInt(
                                     settingskeys::Settings, settingskeys::Splitter, settingsdefaults::SplitterPx)),
                                 settingsdefaults::SplitterMinPx);

    // Converts 14 points to pixels: at 96 dpi 14 * 96 / 72 is 18.67, rounded to 19 and kept as
    // -19, the sign for a character height.
    SetFontHeight(-static_cast<int>(std::lround(14.0 * logicalDpiY() / 72.0)));
    // With the proxy, a setFocus on the view, as the main frame makes, lands in the lower pane.
    setFocusProxy(_pLowerPane);
    return true;
}

// --- the font ----------------------------------------------------------------------

void CChildView::OnBtFontIncrease()
{
    // Steps away from zero whichever sign the height has: -19 becomes -21, and 19 would become 21.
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
    // Qt takes only pixel sizes above zero, so the sign is dropped here. Height 0 uses the
    // application font's point size, or 10 where that font was set in pixels and reports -1.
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
    for (QWidget *w :
         {static_cast<QWidget *>(_pLowerPane), static_cast<QWidget *>(_pUpperPane), static_cast<QWidget *>(this)}) {
        if (w) {
            w->setFont(_font);
            w->update();
        }
    }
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
    // characterCount includes the closing paragraph mark: "PARIS" counts 6, so the last valid
    // position is 5, and an empty pane gives 0.
    const int length = _pLowerPane->document()->characterCount() - 1;
    QTextCursor cursor(_pLowerPane->document());
    // The first call sets anchor and cursor together, the second moves only the cursor. Clamping
    // matters because Qt ignores a position outside the document.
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
    // Qt stacks override cursors, and each one set needs its own restore. Ignoring a repeated
    // value keeps at most one from this view on the stack.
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
    // On the chosen sound device, beside the practice sound; the desktop's
    // bell (often silenced) only where no sound device is open.
    constexpr int kBeepHz = 440;
    constexpr int kBeepMs = 150;
    // An unset function and one that returns false both lead to the desktop's bell.
    if (!_deviceBeep || !_deviceBeep(kBeepHz, kBeepMs))
        QApplication::beep();
}

void CChildView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    if (_pLowerPane)
        _pLowerPane->setFocus();
}
