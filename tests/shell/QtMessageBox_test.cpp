// Message boxes shown as real dialogs: caption, text, icon and buttons as
// asked, and the answer of the button pressed.
#include "shell/QtMessageBox.h"
#include "support/GuiTestEnvironment.h"
#include "support/ModalWatch.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

// Opens real message boxes through QtMessageBox and answers them from inside. Show returns only
// once the box is closed, so a ModalWatch set up beforehand gets the dialog, copies what the test
// wants to know and dismisses it. Control then comes back from Show with the answer. The watch
// callback returns true only for a QMessageBox, and the tests check Handled() so that a box that
// never came is a failure.
static auto *const gui = ::testing::AddGlobalTestEnvironment(new guitest::GuiTestEnvironment);

namespace {
// What a box showed, copied as values while it was open, so it can be compared after the box has
// gone.
struct Seen {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows a box and presses `press` (or closes it with Escape when NoButton).
int ShowAndPress(IMessageBox::Icon icon, IMessageBox::Buttons buttons, QMessageBox::StandardButton press, Seen &seen)
{
    // Cleared first, so values from an earlier call cannot satisfy the checks when no box comes.
    seen = {};
    ModalWatch watch([&seen, press](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        seen = {box->windowTitle(), box->text(), box->icon(), box->standardButtons()};
        // The button must be one the box was asked to show: button() gives null for any other.
        if (press == QMessageBox::NoButton)
            box->reject();
        else
            box->button(press)->click();
        return true;
    });
    QtMessageBox messages;
    const int answer = messages.Show(QStringLiteral("You Havent compared!\r\nContinue?"),
                                     QStringLiteral("Morse Trainer"), icon, buttons);
    EXPECT_TRUE(watch.Handled()) << "no message box came";
    EXPECT_FALSE(watch.TimedOut());
    return answer;
}

TEST(QtMessageBoxTest, AShortTextLeavesTheWholeCaptionInSight)
{
    // The title bar holds the caption and the program's name after it.
    QGuiApplication::setApplicationDisplayName(QStringLiteral("Telvaro"));
    QFont bold = QApplication::font();
    bold.setBold(true);
    // A caption of 200 px, for example, asks for a box at least 200 + 4 * 24 = 296 px wide,
    // although the text is only "OK?".
    const int captionPx = QFontMetrics(bold).horizontalAdvance(QStringLiteral("Morse Trainer \u2014 Telvaro"));
    // Stays 0 when no box is measured, which fails the width check as well.
    int widthPx = 0;
    ModalWatch watch([&](QWidget *modal) {
        auto *box = qobject_cast<QMessageBox *>(modal);
        if (!box)
            return false;
        widthPx = box->width();
        box->reject();
        return true;
    });
    QtMessageBox messages;
    messages.Show(QStringLiteral("OK?"), QStringLiteral("Morse Trainer"), IMessageBox::Icon::None,
                  IMessageBox::Buttons::Ok);
    EXPECT_TRUE(watch.Handled());
    // Room for the caption beside the window menu and the three buttons of a title bar (about 24 px each).
    EXPECT_GE(widthPx, captionPx + 4 * 24) << "caption " << captionPx << " px";
}

TEST(QtMessageBoxTest, ShowsWhatItIsAskedAndAnswersWithThePressedButton)
{
    Seen seen;
    EXPECT_EQ(ShowAndPress(IMessageBox::Icon::Question, IMessageBox::Buttons::YesNo, QMessageBox::Yes, seen),
              IMessageBox::Yes);
    EXPECT_EQ(seen.title, QStringLiteral("Morse Trainer"));
    // The text was passed with \r\n; the box holds a plain \n.
    EXPECT_EQ(seen.text, QStringLiteral("You Havent compared!\nContinue?"));
    EXPECT_EQ(seen.icon, QMessageBox::Question);
    EXPECT_EQ(seen.buttons, QMessageBox::Yes | QMessageBox::No);

    // The same question with the other button, so a fixed answer could not pass both.
    EXPECT_EQ(ShowAndPress(IMessageBox::Icon::Question, IMessageBox::Buttons::YesNo, QMessageBox::No, seen),
              IMessageBox::No);
    EXPECT_EQ(ShowAndPress(IMessageBox::Icon::Error, IMessageBox::Buttons::Ok, QMessageBox::Ok, seen), IMessageBox::Ok);
    EXPECT_EQ(seen.icon, QMessageBox::Critical);
    EXPECT_EQ(seen.buttons, QMessageBox::Ok);
    EXPECT_EQ(ShowAndPress(IMessageBox::Icon::Warning, IMessageBox::Buttons::OkCancel, QMessageBox::Cancel, seen),
              IMessageBox::Cancel);
    EXPECT_EQ(seen.icon, QMessageBox::Warning);
}

TEST(QtMessageBoxTest, ClosingWithoutAButtonGivesTheSafeAnswer)
{
    Seen seen;
    // Yes/No has no Cancel to fall back on, so closing the box counts as No.
    EXPECT_EQ(ShowAndPress(IMessageBox::Icon::Question, IMessageBox::Buttons::YesNo, QMessageBox::NoButton, seen),
              IMessageBox::No);
    // Where both No and Cancel are offered, closing means Cancel.
    EXPECT_EQ(
        ShowAndPress(IMessageBox::Icon::Information, IMessageBox::Buttons::YesNoCancel, QMessageBox::NoButton, seen),
        IMessageBox::Cancel);
}
}  // namespace
