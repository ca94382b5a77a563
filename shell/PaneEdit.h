#pragma once
// One text pane of the practice view.
//
// 1. The upper pane is written only by the program: it takes no input, yet
//    shows its text in the normal colours. Tab reaches it and the caret keys
//    read it (a screen reader follows that caret); a click does not take the
//    focus away from the lower pane.
// 2. The lower pane stores typed and pasted letters as capitals and reports
//    every key release (auto-repeat excluded) as the upper-case character it
//    typed, or NoCharacterKey for keys that type none.
// 3. Both panes offer the context menu "Edit" with Cut, Copy and Paste.
// 4. Tab leaves either pane rather than typing a tab character.

#include <QColor>
#include <QTextEdit>
#include <cstdint>

class PaneEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class Role { Upper, Lower };
    // What a released key that types no character reports; no pool holds it.
    static constexpr int32_t NoCharacterKey = -2;

    PaneEdit(Role role, QWidget *parent = nullptr);

    Role GetRole() const { return _role; }
    // Replaces the whole text; the part that differs from the text shown is
    // written in the current colour (normal or grey).
    void SetTextKeepingPrefix(const QString &text);
    void SetGrey(bool grey) { _bGrey = grey; }
    bool IsGrey() const { return _bGrey; }
    static QColor GreyColour() { return QColor(192, 192, 192); }

    // The character a key release reports (upper case), or NoCharacterKey.
    static int32_t KeyCode(const QString &typedText);

signals:
    void keyReleased(int32_t key);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    // The "Edit" menu: Cut, Copy and Paste.
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    Role _role;
    bool _bGrey = false;
};
