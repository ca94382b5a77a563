/*
 * Builds a fixed two-column dialog in its constructor and leaves closing to the button box, whose
 * accepted signal ends the dialog.
 */
#include "shell/CAboutDlg.h"

#include "shell/RibbonIcons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

CAboutDlg::CAboutDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("About Telvaro"));
    setObjectName(QStringLiteral("AboutDialog"));
    setAccessibleName(QStringLiteral("About Telvaro"));
    auto *layout = new QGridLayout(this);
    auto *icon = new QLabel(this);
    icon->setPixmap(ribbonicons::ApplicationIcon().pixmap(32, 32));
    icon->setAccessibleName(QStringLiteral("Telvaro icon"));
    auto *text = new QLabel(QStringLiteral("Telvaro, Version 1.0"), this);
    text->setObjectName(QStringLiteral("AboutText"));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // The box creates and owns the button; it is fetched only to fix its text, default state and
    // accessible name.
    QPushButton *ok = buttons->button(QDialogButtonBox::Ok);
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setAccessibleName(QStringLiteral("OK"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(icon, 0, 0, Qt::AlignTop);
    layout->addWidget(text, 0, 1);
    // The buttons span both columns, below the icon and the text.
    layout->addWidget(buttons, 1, 0, 1, 2);
    layout->setHorizontalSpacing(16);
    setMinimumWidth(300);
}
