#pragma once
// The fist analysis after sending practice: a picture of the last line's
// marks against ideal timing, and the same figures as text a screen reader
// and the clipboard can take.

#include "training/sending/FistAnalysis.h"

#include <QDialog>

class QPlainTextEdit;

class DlgFistAnalysis : public QDialog {
    Q_OBJECT
public:
    static constexpr const char *kTitle = "Fist Analysis";
    explicit DlgFistAnalysis(const FistAnalysis &analysis, QWidget *parent = nullptr);

    QString ReportText() const;

private:
    QPlainTextEdit *_pText;
};
