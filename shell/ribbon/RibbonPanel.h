#pragma once
// A panel of a ribbon category: controls in columns above the panel's name.
//
// 1. Large buttons take a column of their own; small controls stack three to
//    a column; a justified column gives every row the column's full width.
// 2. Short of room, the panel first shows its large buttons small (Small),
//    stacked like the small controls; buttons placed "always large" stay.
//    Shorter still, it collapses into one button with its name and image
//    (Collapsed) that opens its controls, laid out large, in a popup.
// 3. SizeFor measures a mode from the controls' size hints without switching,
//    so a category can choose the modes of all its panels at once.
// 4. The popup closes on Escape, on a click outside and when one of its
//    controls sends a command (the ribbon keeps it open for a spin step and
//    a repeatable button); popupClosed then tells the ribbon. Opened by the
//    pointer it holds no control; a printable key typed into it then closes
//    it and goes on to the window (keyForWindow): the learner's copy.
// 5. KeyboardStops lists what the keyboard reaches of the panel in the
//    ribbon: its enabled controls in panel order, or the collapsed button.

#include <QIcon>
#include <QWidget>

class QKeyEvent;
#include <vector>

class QHBoxLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;
class RibbonButton;

class RibbonPanel : public QWidget {
    Q_OBJECT
public:
    enum class Mode { Large, Small, Collapsed };
    static constexpr int kModeCount = 3;

    RibbonPanel(const QString &name, bool justified, QWidget *parent = nullptr);

    QString Name() const { return _strName; }
    void SetImage(const QIcon &image);
    QString KeyTip() const { return _strKeyTip; }
    void SetKeyTip(const QString &letter) { _strKeyTip = letter; }

    // --- building ---------------------------------------------------------------
    // A large button; alwaysLarge keeps it large when the panel shrinks.
    void AddLarge(RibbonButton *button, bool alwaysLarge = false);
    void AddSmall(QWidget *control);
    void AddSeparator();
    // The next small control starts a new column.
    void StartColumn();

    // --- shrinking --------------------------------------------------------------
    Mode GetMode() const { return _mode; }
    void SetMode(Mode mode);
    // Whether Small differs from Large (the panel has a large button that may shrink).
    bool CanShrinkButtons() const;
    QSize SizeFor(Mode mode) const;

    // --- the collapsed panel ------------------------------------------------------
    QToolButton *CollapsedButton() const { return _pCollapsed; }
    QWidget *Popup() const { return _pPopup; }
    bool IsPopupOpen() const;
    void OpenPopup();
    void ClosePopup();
    // The keyboard focus goes to the panel's first control; a collapsed panel
    // opens its popup first. False when no control takes the focus.
    bool FocusFirstControl();
    // Every control of the panel, wherever it is shown.
    QWidget *Body() const { return _pBody; }
    // What the keyboard reaches of the panel in the ribbon, in panel order:
    // its enabled controls, or the collapsed panel's button.
    std::vector<QWidget *> KeyboardStops() const;
    // The enabled controls that take the focus, in panel order.
    std::vector<QWidget *> FocusableControls() const;

signals:
    void popupClosed();
    // A printable key typed into the open popup with none of its controls in hand.
    void keyForWindow(const QKeyEvent *key);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Role { Small, Large, AlwaysLarge, Separator, Break };
    struct Item {
        QWidget *control;
        RibbonButton *button;  // large buttons only
        Role role;
    };
    struct Column {
        std::vector<QWidget *> controls;
        bool tall = false;  // a large button or a separator, alone in its column
    };
    std::vector<Column> Columns(bool large) const;
    QSize MeasureColumns(bool large) const;
    QSize ControlSize(QWidget *control, bool large) const;
    void BuildColumns(bool large);

    QString _strName;
    QString _strKeyTip;
    bool _bJustified;
    std::vector<Item> _arrItems;
    Mode _mode = Mode::Large;
    bool _bBuiltLarge = true;
    bool _bDirty = true;  // the columns layout is to be built again
    QVBoxLayout *_pOuter = nullptr;
    QWidget *_pBody = nullptr;
    QLabel *_pTitle = nullptr;
    QToolButton *_pCollapsed = nullptr;
    QWidget *_pPopup = nullptr;
    qint64 _iPopupClosedMs = -1;
};
