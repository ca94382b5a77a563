#pragma once
// Command numbers of the ribbon, the application menu and the accelerators.
// Every command reaches the practice commands first (CommandTable), then the
// main window's own, then the application's. Plain numbers, no widgets: the
// practice rules, the material lists and the looks name their commands from
// here.

namespace cmd {
// Application menu ("File") and the quick access toolbar.
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_LIVEUPDATE = 32795;
constexpr int ID_FILE_TECHNICALSUPPORT = 32796;
constexpr int ID_FILE_ERRORREPORT = 32797;
constexpr int ID_FILE_WEBLOCATION = 32798;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP = 57670;

// Edit and pane commands handled by the panes themselves.
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Category "Home", panel "Actions".
constexpr int ID_ACTIONS_STARTCW = 32783;
constexpr int ID_ACTIONS_STOPCW = 32784;
constexpr int ID_ACTIONS_COMPARETEXT = 32785;
constexpr int ID_ACTIONS_SENDTEXTFILE = 32786;
constexpr int ID_ACTIONS_SENDWORDS = 32787;
constexpr int ID_ACTIONS_SENDQSO = 32788;
constexpr int ID_TYPEHEAR = 32808;
constexpr int ID_BT_CLS = 32809;
constexpr int ID_BT_SHOWMORSETABLE = 32810;
constexpr int ID_CH_SAVE2FILE = 32816;
constexpr int ID_BT_SEND_CALLS = 32820;

// Panel "CW".
constexpr int ID_CB_SPEED = 32778;
constexpr int ID_CB_EFFECTIVESPEED = 32779;
constexpr int ID_SP_TONEFRQ = 32781;
constexpr int ID_CB_SCOUT = 32794;   // Device
constexpr int ID_CB_CW = 32811;      // Tranceiver
constexpr int ID_CB_KEY = 32817;     // Key

// Panel "Lesson".
constexpr int ID_LESSONLENGTH_TIME = 32782;
constexpr int ID_CB_LESSONS = 32789;
constexpr int ID_CB_CHARMODE = 32791;
constexpr int ID_BT_LESSON_DETAILS = 32803;
constexpr int ID_CH_PRESHOW = 32813;
constexpr int ID_CH_WAITBEFORENEXT = 32814;
constexpr int ID_CH_BEEPONERROR = 32822;

// Panel "View".
constexpr int ID_BT_DECREASE_FONTS = 32815;
constexpr int ID_BT_FONT_INCREASE = 32818;

// Looks: 205-210 from the classic menu (stored values only), the rest from the Style menu.
constexpr int ID_VIEW_APPLOOK_WIN_2000 = 205;
constexpr int ID_VIEW_APPLOOK_OFF_XP = 206;
constexpr int ID_VIEW_APPLOOK_WIN_XP = 207;
constexpr int ID_VIEW_APPLOOK_OFF_2003 = 208;
constexpr int ID_VIEW_APPLOOK_VS_2005 = 209;
constexpr int ID_VIEW_APPLOOK_VS_2008 = 210;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLUE = 215;
constexpr int ID_VIEW_APPLOOK_OFF_2007_BLACK = 216;
constexpr int ID_VIEW_APPLOOK_OFF_2007_SILVER = 217;
constexpr int ID_VIEW_APPLOOK_OFF_2007_AQUA = 218;
constexpr int ID_VIEW_APPLOOK_WINDOWS_7 = 219;
constexpr int ID_VIEW_APPLOOK_WINDOWS10 = 32821;

// Menu items of the Send Words and Send QSO buttons, one per listed file.
// The first 21 word files take 10..30 and the first 20 QSO files 31..50;
// further files continue in ranges of their own that no other command uses.
constexpr int ID_WORDFILE_FIRST = 10;
constexpr int ID_WORDFILE_LAST = 30;
constexpr int ID_QSOFILE_FIRST = 31;
constexpr int ID_QSOFILE_LAST = 50;
constexpr int ID_WORDFILE_MORE_FIRST = 40000;
constexpr int ID_WORDFILE_MORE_LAST = 44999;
constexpr int ID_QSOFILE_MORE_FIRST = 45000;
constexpr int ID_QSOFILE_MORE_LAST = 49999;

// Sending practice (panel "Actions").
constexpr int ID_BT_SEND_PRACTICE = 32830;
constexpr int ID_CB_SENDTEXT = 32831;   // Text to Send

// Status bar panes.
constexpr int ID_STATUSBAR_PANE1 = 120;   // activity
constexpr int ID_STATUSBAR_PANE2 = 121;   // lesson time

// Panel "Progress": the Progress view and Favour Weak Characters.
constexpr int ID_BT_PROGRESS = 32860;
constexpr int ID_CH_FAVOURWEAK = 32861;
// Panel "Conditions": band conditions (noise, fading, interference, static, fist).
constexpr int ID_CH_BANDCONDITIONS = 32901;
constexpr int ID_SP_SNR = 32902;
constexpr int ID_SP_QSB = 32903;
constexpr int ID_CH_QRM = 32904;
constexpr int ID_SP_QRN = 32905;
constexpr int ID_SP_JITTER = 32906;
// Category "Training", panel "Scoring": Compare Text by alignment.
constexpr int ID_CH_ALIGNEDSCORING = 32920;
// Panel "Listening" (category "Training"): Make Listening File.
constexpr int ID_BT_LISTENING_FILE = 32950;
// Panel "Listening" (category "Training"): Hear the Table, every code played on a click.
constexpr int ID_BT_HEAR_TABLE = 32951;
// Panel "Progress" (category "Training"): Course Mode.
constexpr int ID_CH_COURSEMODE = 32970;
// Panel "Recognition" (category "Training"): Instant Recognition and its settings.
constexpr int ID_BT_INSTANT_RECOGNITION = 32960;
constexpr int ID_CB_RECOGNITION_ITEMS = 32961;
constexpr int ID_SP_RECOGNITION_GAP = 32962;
constexpr int ID_SP_RECOGNITION_LIMIT = 32963;
// Panel "Pileup" (category "Training"): the pileup trainer and its settings.
constexpr int ID_BT_PILEUP = 32980;
constexpr int ID_SP_PILEUP_MINUTES = 32981;
constexpr int ID_SP_PILEUP_ACTIVITY = 32982;
constexpr int ID_CB_PILEUP_MYCALL = 32983;
constexpr int ID_CH_PILEUP_BREAKIN = 32984;
constexpr int ID_CB_PILEUP_EXCHANGE = 32985;
// Panel "Sending": how a screen reader reads the decoded copy of Send Practice.
constexpr int ID_CB_READDECODED = 33000;
// Panel "Timing" (category "Training"): speeds between the lists' steps, the
// gaps and the lesson's group length.
constexpr int ID_SP_EXACTSPEED = 33100;
constexpr int ID_SP_EXACTSPEEDEFF = 33101;
constexpr int ID_CH_STANDARDSPACING = 33102;
constexpr int ID_CB_GROUPLENGTH = 33103;
// Panel "Copying" (category "Training"): the sent text held back while copying.
constexpr int ID_CH_HIDESENTTEXT = 33110;
// Panel "Copying" too: the volume of everything played.
constexpr int ID_SP_VOLUME = 33120;
}  // namespace cmd
