#pragma once
// A panel of a ribbon category: controls in columns above the panel's name.
// Large buttons take a column of their own; small controls stack three to a
// column; a justified column gives every row the column's full width.

#include <QWidget>

class QHBoxLayout;
class QVBoxLayout;

class RibbonPanel : public QWidget {
    Q_OBJECT
public:
    RibbonPanel(const QString &name, bool justified, QWidget *parent = nullptr);

    QString Name() const { return _strName; }
    void AddLarge(QWidget *control);
    void AddSmall(QWidget *control);
    void AddSeparator();
    // The next small control starts a new column.
    void StartColumn();

private:
    QString _strName;
    bool _bJustified;
    QHBoxLayout *_pColumns;
    QVBoxLayout *_pColumn = nullptr;
    int _iInColumn = 0;
};
