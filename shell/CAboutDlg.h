#pragma once
// The about box: the program's icon, "Telvaro, Version 1.0" and OK.

#include <QDialog>

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget *parent = nullptr);
};
