#pragma once
// Hear the Table: every character and prosign the sound card sends, each as
// a button with its code; a click (or Space on the focused button) plays it
// through the practice's own output at the practice speed and tone.
//
// 1. Letters, then digits, then the other characters in the order of their
//    codes, then the prosigns "<AR>" to "<SN>"; the codes come from the
//    transmitter table, so the window shows exactly what is sent.
// 2. Each button reads as its label and its code spoken ("K: dah dit dah").
// 3. The hear handler plays the character and answers "" or why it could
//    not (Morse being sent, no output); the status line shows the
//    character heard or that reason.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

class QLabel;
class QPushButton;

class HearTableDialog : public QDialog {
    Q_OBJECT
public:
    struct Entry {
        int32_t code;
        QString label;    // "A", "<AR>"
        QString symbols;  // ".-"
    };
    static std::vector<Entry> Entries();

    explicit HearTableDialog(std::function<QString(int32_t code)> hear, QWidget *parent = nullptr);

    QPushButton *ButtonFor(const QString &label) const;
    QLabel *StatusLine() const { return _pStatus; }

private:
    void Hear(const Entry &entry);

    std::function<QString(int32_t)> _hear;
    std::vector<std::pair<QString, QPushButton *>> _buttons;
    QLabel *_pStatus;
};
