#pragma once
// The application looks: their command ids, texts and what switching to each
// does to the ribbon.
//
// 1. Ids 205-210 come only as stored values (the classic menu's looks), the
//    Style menu offers 215-219 and 32821 ("Office 365", the default).
// 2. Any other id is the fallback look: the Office 2007 drawing with its
//    colour scheme left as it was.

#include <QSize>
#include <QString>
#include <vector>

namespace looks {
enum class AppButton { Unchanged, ImageF45, NoImage56 };

struct Look {
    int id = 0;
    QString text;        // "" for the fallback look
    QString schemeName;  // the colours drawn (styles/VisualManager)
    bool smartDocking = false;
    bool windows7Appearance = false;
    AppButton appButton = AppButton::Unchanged;
    bool known = false;
};

// All twelve looks in id order.
const std::vector<Look> &All();
// The six looks of the ribbon's Style menu, in menu order.
std::vector<int> StyleMenuIds();
// The look of an id; the fallback look (known == false) for any other id.
Look ForId(int id);
QString Text(int id);
}  // namespace looks
