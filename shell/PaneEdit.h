#pragma once
// One text pane of the practice view.
//
// 1. The upper pane is written only by the program: it takes no input, yet
//    shows its text in the normal colours. Tab reaches it and the caret keys
//    read it (a screen reader follows that caret); a click does not take the
//    focus away from the lower pane.
// 2. The lower pane stores typed and pasted letters as capitals and reports
//    every key release (auto-repeat excluded) as the upper-case character its
//    press typed (so "?" stays "?" when Shift is let go first), or
//    NoCharacterKey for keys that type none. The release of a modifier key
//    alone (Shift, Ctrl, Alt, AltGr, Meta, the lock keys) is no answer and is
//    not reported, nor is the release of a key whose press the pane never saw
//    (a shortcut's, a dialog's).
// 4. The upper pane's refresh keeps the text it already shows, re-inserting
//    only what differs. Marks left by a comparison in the kept text are taken
//    away; text written in normal colour follows the pane's palette, so a
//    change of look recolours it; grey text stays grey. Line ends are counted
//    the way the pane holds them, so "\r\n" matches its one line break.
// 5. A refresh of a pane that shows its end (or has nothing to scroll) keeps
//    the end in sight, so the newest text is seen; a pane scrolled back to
//    reread stays put.
// 3. Both panes offer the context menu "Edit" with Cut, Copy and Paste.
// 4. Tab leaves either pane rather than typing a tab character.

#include <QColor>
#include <QHash>
#include <QTextEdit>
#include <cstdint>

class PaneEdit : public QTextEdit {
    Q_OBJECT
public:
    enum class Role { Upper, Lower };
    // What a released key that types no character reports; no pool holds it.
    static constexpr int32_t NoCharacterKey = -2;

    explicit PaneEdit(Role role, QWidget *parent = nullptr);

    Role GetRole() const { return _role; }
    // Replaces the whole text; the part that differs from the text shown is
    // written in the current colour (normal or grey).
    void SetTextKeepingPrefix(const QString &text);
    void SetGrey(bool grey) { _bGrey = grey; }
    // True for the keys that only modify others.
    static bool IsModifierKey(int key);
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
    void RemoveMarks(int end);
    static int PressId(const QKeyEvent *event);

    Role _role;
    bool _bGrey = false;
    QHash<int, QString> _pressedText;  // key -> the text its press typed
};
