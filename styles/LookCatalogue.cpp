/*
 * Keeps one table of looks and finds entries in it by command id. All builds the table, ForId
 * searches it and makes up an entry when nothing matches, and Text goes through ForId. The scheme
 * name in a row is compared letter for letter with the names in VisualManager::SchemeFor, so the
 * two tables must spell it alike.
 */
#include "styles/LookCatalogue.h"

#include "training/CommandIds.h"

namespace looks {
const std::vector<Look> &All()
{
    using namespace cmd;
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Each row fills Look in member order, so a member inserted in the middle of Look would
    // shift the values after it.
    static const std::vector<Look> all = {
        {ID_VIEW_APPLOOK_WIN_2000, QStringLiteral("Windows &2000"), QStringLiteral("classic"), false, false,
         AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_OFF_XP, QStringLiteral("Office &XP"), QStringLiteral("officexp"), false, false,
         AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_WIN_XP, QStringLiteral("&Windows XP"), QStringLiteral("winxp"), false, false,
         AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_OFF_2003, QStringLiteral("Office 200&3"), QStringLiteral("office2003"), true, false,
         AppButton::ImageF45, true},
        {ID_VIEW_APPLOOK_VS_2005, QStringLiteral("Visual Studio 200&5"), QStringLiteral("vs2005"), true, false,
         AppButton::ImageF45, true},
        {ID_VIEW_APPLOOK_VS_2008, QStringLiteral("Visual Studio 200&8"), QStringLiteral("vs2008"), true, false,
         AppButton::ImageF45, true},
        {ID_VIEW_APPLOOK_OFF_2007_BLUE, QStringLiteral("Office 2007 (&Blue Style)"), QStringLiteral("office2007-blue"),
         true, false, AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_OFF_2007_BLACK, QStringLiteral("Office 2007 (B&lack Style)"),
         QStringLiteral("office2007-black"), true, false, AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_OFF_2007_SILVER, QStringLiteral("Office 2007 (&Silver Style)"),
         QStringLiteral("office2007-silver"), true, false, AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_OFF_2007_AQUA, QStringLiteral("Office 2007 (&Aqua Style)"), QStringLiteral("office2007-aqua"),
         true, false, AppButton::Unchanged, true},
        {ID_VIEW_APPLOOK_WINDOWS_7, QStringLiteral("Win&dows 7"), QStringLiteral("windows7"), true, true,
         AppButton::ImageF45, true},
        {ID_VIEW_APPLOOK_WINDOWS10, QStringLiteral("Office 365"), QStringLiteral("office365"), true, true,
         AppButton::NoImage56, true},
    };
    return all;
}

std::vector<int> StyleMenuIds()
{
    using namespace cmd;
    // An id added here also needs a row in All; without one ForId gives it an empty text.
    return {ID_VIEW_APPLOOK_OFF_2007_BLUE, ID_VIEW_APPLOOK_OFF_2007_BLACK, ID_VIEW_APPLOOK_OFF_2007_SILVER,
            ID_VIEW_APPLOOK_OFF_2007_AQUA, ID_VIEW_APPLOOK_WINDOWS_7,      ID_VIEW_APPLOOK_WINDOWS10};
}

// Returns by value, because the fallback entry is made on the spot and carries the id that was
// asked for.
Look ForId(int id)
{
    for (const Look &look : All())
        if (look.id == id)
            return look;
    // Office 2007 drawing, its colour scheme as it was (empty: keep).
    return Look{id, QString(), QString(), true, false, AppButton::Unchanged, false};
}

// The ampersand stays in the text as the mnemonic mark: ID_VIEW_APPLOOK_WINDOWS_7 gives "Win&dows
// 7".
QString Text(int id)
{
    return ForId(id).text;
}
}  // namespace looks
