/*
 * Builds a modal QMessageBox, waits for the answer and returns it as one of the message box
 * interface's own result codes. Show translates the icon and the button set, decides which button
 * Enter and Escape press, and then blocks in exec. CaptionWidthPx estimates the title bar's width,
 * which Show turns into an invisible spacer in the box's layout.
 */
#include "shell/QtMessageBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

int QtMessageBox::CaptionWidthPx(const QString &caption)
{
    // The title bar shows the caption with the program's name after it, in a
    // bold face, beside the window menu and three buttons.
    QString shown = caption;
    const QString program = QGuiApplication::applicationDisplayName();
    // A caption that already holds the program's name is measured as it is; an empty name adds
    // nothing either.
    if (!program.isEmpty() && !caption.contains(program))
        shown += QStringLiteral(" \u2014 ") + program;
    QFont bold = QApplication::font();
    bold.setBold(true);
    // 144 px for the window menu and buttons, added to the measured text: a caption 200 px wide
    // asks for 344 px.
    constexpr int kTitleBarButtonsPx = 4 * 24 + 48;
    return QFontMetrics(bold).horizontalAdvance(shown) + kTitleBarButtonsPx;
}

int QtMessageBox::Show(const QString &text, const QString &caption, Icon icon, Buttons buttons)
{
    // Without a set parent, the window active at the time of the call is used.
    QMessageBox box(_pParent ? _pParent : QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setText(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    switch (icon) {
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    }
    // These hold for Ok and OkCancel; the other cases override what differs.
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    QMessageBox::StandardButton escapeButton = QMessageBox::Ok;
    switch (buttons) {
    case Buttons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        escapeButton = QMessageBox::Cancel;
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        defaultButton = QMessageBox::Yes;
        escapeButton = QMessageBox::No;
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        defaultButton = QMessageBox::Yes;
        escapeButton = QMessageBox::Cancel;
        break;
    }
    const std::pair<QMessageBox::StandardButton, const char *> texts[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Cancel, "Cancel"}, {QMessageBox::Yes, "&Yes"}, {QMessageBox::No, "&No"}};
    // button() gives null for a button the box lacks, so the whole table can be tried on every
    // set.
    for (const auto &[which, label] : texts)
        if (QAbstractButton *button = box.button(which))
            button->setText(QString::fromLatin1(label));
    // Never narrower than its caption, so a short text does not cut the
    // caption to "Morse ... Telvaro".
    if (auto *grid = qobject_cast<QGridLayout *>(box.layout()))
        grid->addItem(new QSpacerItem(CaptionWidthPx(caption), 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    // Set after the standard buttons, because Qt looks the given button up among those already in
    // the box.
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(escapeButton);
    box.exec();
    // Anything but these four buttons falls through to the default, which picks No, Ok or Cancel
    // from the set that was asked for.
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Ok: return Ok;
    case QMessageBox::Yes: return Yes;
    case QMessageBox::No: return No;
    case QMessageBox::Cancel: return Cancel;
    default:
        // Closed with Escape or the close box: the answer of the box's escape button.
        return buttons == Buttons::YesNo ? No : buttons == Buttons::Ok ? Ok : Cancel;
    }
}
