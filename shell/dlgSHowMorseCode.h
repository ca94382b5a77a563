#pragma once
// The Morse table window: modeless, several may be open at once. The picture
// is drawn from the transmitter table: A-H, I-P and Q-X in three columns, a
// fourth with Y, Z, Period, Comma, ?, / and @, a fifth with 1-9 and 0.

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

class dlgSHowMorseCode : public QDialog {
    Q_OBJECT
public:
    explicit dlgSHowMorseCode(QWidget *parent = nullptr);

    // The entries of each column: the label shown and its code.
    using Entry = std::pair<QString, QString>;
    static std::vector<std::vector<Entry>> Columns();

protected:
    void paintEvent(QPaintEvent *event) override;
};
