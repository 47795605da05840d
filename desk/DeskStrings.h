// The string and command ids of the desk: every id the alarm dialogs, the synchronised text view,
// the channel panel, the data-file header dialog, the print dialogs, the projects, the page manager
// and the hot keys use is named here once, with the functions that add the desk's texts to the
// program's string table (and to the test programs' tables). Ids whose names live in a lower
// folder's header (views, windows, datafiles, location, calibration) are used under those names.
#pragma once

#include "calibration/ClbStrings.h"
#include "platform/StringTable.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace desk
{

// ---- alarm editor ----
constexpr uint32_t IDS_ALARM_NO_NOTICE = 10026; // "Выберите параметры тревоги и способ оповещения!"
constexpr uint32_t IDS_ALL_SECTIONS = 20046;    // "все"
constexpr uint32_t IDS_ALARM_EDIT_TITLE = 23703; // "Настройка параметров тревоги"
constexpr uint32_t IDS_WAV_EXT = 10603;          // "wav"
constexpr uint32_t IDS_WAV_FILTER = 10604;       // "Звуковые файлы (*.wav)|..."
constexpr uint32_t IDS_ALARM_ACTIVE = 23706;     // "Активировать тревогу:"
constexpr uint32_t IDS_ALARM_MARKER = 23707; // "Установить маркер во временных окнах"
constexpr uint32_t IDS_ALARM_SOUND_GROUP = 23708;
constexpr uint32_t IDS_ALARM_SOUND_ON = 23709;
constexpr uint32_t IDS_ALARM_SOUND_FILE = 23710;
constexpr uint32_t IDS_ALARM_PLAY = 23711; // "Проба"
constexpr uint32_t IDS_ALARM_BROWSE = 23712;
constexpr uint32_t IDS_ALARM_PICTURE_GROUP = 23713; // "Отображение на картинке"
constexpr uint32_t IDS_ALARM_SECTION_ON = 23714; // "Использовать локационный участок"
constexpr uint32_t IDS_ALARM_LOC_GROUP = 23715; // "Лок. группа:"
constexpr uint32_t IDS_ALARM_CHOOSE = 23716;
constexpr uint32_t IDS_ALARM_SECTION = 23717; // "Участок:"
constexpr uint32_t IDS_ALARM_ACTION = 23718;
constexpr uint32_t IDS_ALARM_LIGHT = 23719;   // "Засветить"
constexpr uint32_t IDS_ALARM_PUT_OUT = 23720; // "Погасить"
constexpr uint32_t IDS_ALARM_PUT_OUT_ALL = 23721;
constexpr uint32_t IDS_ALARM_SHELF = 23722; // "Активировать на полке"
constexpr uint32_t IDS_ALARM_SHELF_SETTINGS = 23723;
constexpr uint32_t IDS_ALARM_OPERATION = 23724;
constexpr uint32_t IDS_ALARM_AND_OR = 23725;
constexpr uint32_t IDS_ALARM_PARAM = 23726;
constexpr uint32_t IDS_ALARM_GE1 = 23727; // "Больше или равно"
constexpr uint32_t IDS_ALARM_LE1 = 23728; // "Меньше или равно"
constexpr uint32_t IDS_ALARM_GE2 = 23729;
constexpr uint32_t IDS_ALARM_LE2 = 23730;
constexpr uint32_t IDS_ALARM_GE3 = 23731;
constexpr uint32_t IDS_ALARM_LE3 = 23732;
constexpr uint32_t IDS_ALARM_CHANNELS = 23733; // " Номера АЭ-каналов"
// ---- alarm manager ----
constexpr uint32_t IDS_ALARM_MAN_TITLE = 23693; // "Менеджер тревог"
constexpr uint32_t IDS_ALR_EXT = 10538;         // "alr"
constexpr uint32_t IDS_ALR_FILTER = 10539;      // "Файлы настройки тревог (*.alr)|..."
constexpr uint32_t IDS_ALARM_COLUMN0 = 20037;   // first of the nine column headings: "Вкл."
constexpr uint32_t IDS_ALARM_COL_NAME = 20038;
constexpr uint32_t IDS_ALARM_COL_SOUND = 20039;
constexpr uint32_t IDS_ALARM_COL_SOUND_FILE = 20040;
constexpr uint32_t IDS_ALARM_COL_MARKER = 20041;
constexpr uint32_t IDS_ALARM_COL_PICTURE = 20042;
constexpr uint32_t IDS_ALARM_COL_WINDOW = 20043;
constexpr uint32_t IDS_ALARM_COL_ZONE = 20044;
constexpr uint32_t IDS_ALARM_COL_SHELF = 20045; // "Вкл." (on the shelf)
constexpr uint32_t IDS_ALARM_EDIT = 23694;      // "Изменить"
constexpr uint32_t IDS_ALARM_ADD = 23697;
constexpr uint32_t IDS_ALARM_REMOVE = 23698;
constexpr uint32_t IDS_ALARM_SELECT_ALL = 23699;
constexpr uint32_t IDS_ALARM_COPY = 23700;
constexpr uint32_t IDS_ALARM_LOAD = 23701; // "Загрузить .alr"
constexpr uint32_t IDS_ALARM_SAVE = 23702; // "Сохранить .alr"
// ---- alarm markers of the shelf events ----
constexpr uint32_t IDS_ON_SHELF = 20298;  // "На полке"
constexpr uint32_t IDS_OFF_SHELF = 20299; // "Не на полке"
// ---- synchronised text view ----
constexpr uint32_t IDS_SYNC_TITLE = 23057; // "Синхронный текстовый просмотр импульсов АЭ"
using oscs::IDS_BAD_TIME; // "Неверное время"
// Commands of the view's context menu (the menu texts are datafiles' zk::ids::IDS_COPY_CSV/TXT).
constexpr uint32_t ID_COPY_CSV = 32837;
constexpr uint32_t ID_COPY_TXT = 32838;
// ---- marker text dialog ----
constexpr uint32_t IDS_MARKER_TEXT_TITLE = 20355; // "Текст сообщения маркера %d''" (the program's table)
// ---- channel panel ----
constexpr uint32_t IDS_LINE_LABEL = 261;       // "линия %d"
constexpr uint32_t IDS_LINE_HEADER = 137;      // "ЛИНИЯ %d"
constexpr uint32_t IDS_BOARD_HEADER = 138;     // "ПЛАТА %d"
constexpr uint32_t IDS_INPUT_HEADER = 262;     // "ВХОД %d"
constexpr uint32_t IDS_PANEL_ERRORS = 20442; // "Ошибка кнопки": the first of the allocation failures
constexpr uint32_t IDS_VIEW_BUTTON_ERROR = 20443;
constexpr uint32_t IDS_SDO_BUTTON_ERROR = 20444;
constexpr uint32_t IDS_COLORS_ERROR = 20445;
constexpr uint32_t IDS_FRAMES_ERROR = 20446;
constexpr uint32_t IDS_NAMES_ERROR = 20447;
constexpr uint32_t IDS_ERRORS_ERROR = 20448;   // "Ошибка ошибок"
constexpr uint32_t IDS_CALIBR_SWITCH = 20449;  // "Переключение калибратора"
constexpr uint32_t IDS_CHANNEL_HINT = 32781;   // "%s %i-го канала%s"

// ---- new-measurement dialog ----
constexpr uint32_t IDS_MEAS_TITLE = 23248;       // "Параметры нового измерения"
constexpr uint32_t IDS_PREFILTER_ASK = 175;      // the pre-filter question (yes, no, cancel)
constexpr uint32_t IDS_FREE_SPACE = 161;         // "На диске %c: свободно %.1f MB\n"
constexpr uint32_t IDS_DISK_UNAVAILABLE = 140;   // "Диск %c: недоступен\n"
constexpr uint32_t IDS_NO_LIMIT = 10668;         // "Не выбран тип измерения!"
constexpr uint32_t IDS_DEFAULT_CONFIG = 10702;   // "zelkor.cfg"
constexpr uint32_t IDS_NO_OBJECT = 10706;        // "Без названия"
constexpr uint32_t IDS_NO_OPERATOR = 10707;      // "Неизвестный оператор"
constexpr uint32_t IDS_NO_REFERENCE = 10708;     // "Не указана"
constexpr uint32_t IDS_FRAMES_UNLIMITED = 28319; // "Неогранич."
constexpr uint32_t IDS_MEAS_NO_DATA = 23251;
constexpr uint32_t IDS_MEAS_NO_PARAM = 23252;
constexpr uint32_t IDS_MEAS_NO_NOISE = 23253;
constexpr uint32_t IDS_MEAS_NO_SDO = 23254;
constexpr uint32_t IDS_MEAS_USE_PREFILTER = 23255;
constexpr uint32_t IDS_MEAS_PREFILTER_SETUP = 23256; // "Настройка"
constexpr uint32_t IDS_MEAS_SECONDS = 23257;
constexpr uint32_t IDS_MEAS_MAX_TIME = 23258; // "Максимальное время измерения:"
constexpr uint32_t IDS_MEAS_HOURS = 23259;
constexpr uint32_t IDS_MEAS_MINUTES = 23260;
constexpr uint32_t IDS_MEAS_NAMES_GROUP = 23261; // "Имена файлов"
constexpr uint32_t IDS_MEAS_INTERVAL = 23262;    // "Время усреднения:"
constexpr uint32_t IDS_MEAS_SCALE = 23263; // "Начальный размер шкалы времени:"
constexpr uint32_t IDS_MEAS_SCALE_HOURS = 23264;
constexpr uint32_t IDS_MEAS_SCALE_MINUTES = 23265;
constexpr uint32_t IDS_MEAS_CONFIG = 23266; // "Конфигурация:"
constexpr uint32_t IDS_MEAS_DATA = 23267;   // "Данные:"
constexpr uint32_t IDS_MEAS_SDO = 23268;    // "Данные OSC:"
constexpr uint32_t IDS_MEAS_LIMITS_GROUP = 23269;
constexpr uint32_t IDS_MEAS_SAVING_GROUP = 23270;
constexpr uint32_t IDS_MEAS_PREFILTER_GROUP = 23271;
constexpr uint32_t IDS_MEAS_OBJECT = 23272;
constexpr uint32_t IDS_MEAS_OPERATOR = 23273;
constexpr uint32_t IDS_MEAS_COMMENT = 23274;
constexpr uint32_t IDS_MEAS_REFERENCE = 23275;
constexpr uint32_t IDS_MEAS_GENERAL_GROUP = 23276; // "Общие сведения"
constexpr uint32_t IDS_MEAS_BROWSE_DATA = 23277;   // "Обзор"
constexpr uint32_t IDS_MEAS_BROWSE_SDO = 23278;    // "Обзор"
constexpr uint32_t IDS_MEAS_SDO_FRAMES = 23280;    // "Число кад-\nров OSC:"
constexpr uint32_t IDS_MEAS_REPEAT = 23281; // "Автоматически перезапускать измерение"
constexpr uint32_t IDS_MEAS_MAX_HITS = 23282;
constexpr uint32_t IDS_MEAS_MAX_COUNTS = 23283;
constexpr uint32_t IDS_MEAS_MAX_FILE_SIZE = 23284;
constexpr uint32_t IDS_MEAS_MAX_SDO = 23285;
constexpr uint32_t IDS_MEAS_SDO_UNIT = 23286;    // "осциллограмм"
constexpr uint32_t IDS_MEAS_SIZE_UNIT = 23287;   // "кБайт"
constexpr uint32_t IDS_MEAS_COUNTS_UNIT = 23288; // "выбросов"
constexpr uint32_t IDS_MEAS_HITS_UNIT = 23289;   // "импульсов"
constexpr uint32_t IDS_PARSE_REAL = viewstr::IDS_PARSE_REAL; // the views' text

// ---- project window and the frame: settings files (the location settings are
// zk::locstr::LFG_EXT and LFG_FILTER) ----
constexpr uint32_t IDS_CFG_EXT = 10640;    // "cfg"
constexpr uint32_t IDS_CFG_FILTER = 10641; // "Настройки Zelkor (*.cfg)|..."

void AddDeskStrings(platform::StringTable& table);

} // namespace desk

// The data-file header dialog.
namespace hdrs
{

constexpr uint32_t IDS_SCROLLING = 23279; // "Скроллинг" (the program's table)

constexpr uint32_t IDS_CAPTION = 23379;      // "Заголовок файла"
constexpr uint32_t IDS_CAPTION_PATH = 20373; // "Заголовок файла - "
constexpr uint32_t IDS_SAVE = 23382;         // "Сохранить"
constexpr uint32_t IDS_STOP_REASON_LABEL = 23383;
constexpr uint32_t IDS_SCALE_LABEL = 23384;
constexpr uint32_t IDS_HOURS = 23385;
constexpr uint32_t IDS_MINUTES = 23386;
constexpr uint32_t IDS_INTERVAL_LABEL = 23387;
constexpr uint32_t IDS_SECONDS = 23388;
constexpr uint32_t IDS_START_LABEL = 23390;
constexpr uint32_t IDS_END_LABEL = 23391;
constexpr uint32_t IDS_GROUP_MEAS = 23392;
constexpr uint32_t IDS_GROUP_FILE = 23393;
constexpr uint32_t IDS_FILE_SIZE = 23394; // to 23398: the labels of 1122, 1126, 1116, 1115, 1117
constexpr uint32_t IDS_HIT_COUNT = 23395;
constexpr uint32_t IDS_SOURCE_FILE = 23396;
constexpr uint32_t IDS_DATA_SOURCE = 23397;
constexpr uint32_t IDS_LOCATION_INFO = 23398;
constexpr uint32_t IDS_NOISE = 23399; // to 23402: 1319, 1316, 1317, 1318
constexpr uint32_t IDS_PARAM_INPUTS = 23400;
constexpr uint32_t IDS_PREFILTER_USED = 23401;
constexpr uint32_t IDS_SHOW_PREFILTER = 23402;
constexpr uint32_t IDS_GROUP_MORE = 23403;
constexpr uint32_t IDS_SDO_SAVED = 23404; // to 23407: 1321, 1124, 1123, 1118
constexpr uint32_t IDS_SDO_FRAMES = 23405;
constexpr uint32_t IDS_SDO_FILE = 23406;
constexpr uint32_t IDS_CONFIG_FILE = 23407;
constexpr uint32_t IDS_GROUP_COMMON = 23408;
constexpr uint32_t IDS_OBJECT = 23409; // to 23412: 1176, 1177, 1178, 1112
constexpr uint32_t IDS_OPERATOR = 23410;
constexpr uint32_t IDS_REFERENCE = 23411;
constexpr uint32_t IDS_COMMENT = 23412;
constexpr uint32_t IDS_HARD_INFO = 23413;
constexpr uint32_t IDS_CHOICE_FIRST = 23414; // to 23420: 1353, 1352, 1026, 1027, 1028, 1030, 1029
constexpr uint32_t IDS_CHOICE_REPLAY = 23415;
constexpr uint32_t IDS_CHOICE_THRESHOLD = 23416;
constexpr uint32_t IDS_CHOICE_GAIN = 23417;
constexpr uint32_t IDS_CHOICE_COLORS = 23418;
constexpr uint32_t IDS_CHOICE_COMMON = 23419;
constexpr uint32_t IDS_CHOICE_SDO = 23420;

// File kinds of the record.
constexpr uint32_t IDS_KIND_RECORDED = 10800;
constexpr uint32_t IDS_KIND_FILTERED = 10801;
constexpr uint32_t IDS_KIND_BY_LOCATION = 10802;
constexpr uint32_t IDS_KIND_MERGED = 10803;
constexpr uint32_t IDS_KIND_UNKNOWN = 10804; // with %d
constexpr uint32_t IDS_KIND_BY_CALIBRATION = 10805;
constexpr uint32_t IDS_KIND_CHANGED = 10816;
constexpr uint32_t IDS_KIND_SORTED = 10817;
constexpr uint32_t IDS_KIND_RESTORED = 10818;

// Stop reasons 1 to 6, then any other.
constexpr uint32_t IDS_STOP_FIRST = 20356; // "Получены импульсы"
constexpr uint32_t IDS_STOP_COUNTS = 20357;
constexpr uint32_t IDS_STOP_FILE_SIZE = 20358;
constexpr uint32_t IDS_STOP_SDO = 20359;
constexpr uint32_t IDS_STOP_TIME = 20360;
constexpr uint32_t IDS_STOP_LINK_LOST = 20361;
constexpr uint32_t IDS_STOP_OPERATOR = 20362;

// Location scheme names besides the location types' (zk::locstr::TYPE_NAMES).
constexpr uint32_t IDS_SCHEME_CALIBR = 20372;

using oscs::IDS_ASK_SAVE; // "Заголовок файла изменен.\nСохранить?"

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddHeaderStrings(platform::StringTable& table);

} // namespace hdrs

// The print settings, page set-up and protocol preview dialogs.
namespace prn
{

// Print settings (dialog 160).
constexpr uint32_t IDS_SETUP_CAPTION = 23161;
constexpr uint32_t IDS_CLEAR = 23164;
constexpr uint32_t IDS_PER_PAGE_GROUP = 23165;
constexpr uint32_t IDS_COLLATE = 23166;
constexpr uint32_t IDS_COPIES_LABEL = 23175;
constexpr uint32_t IDS_CHOICE_GROUP = 23176;
constexpr uint32_t IDS_EXISTING = 23177;
constexpr uint32_t IDS_CHOSEN = 23178;
constexpr uint32_t IDS_COPIES_GROUP = 23179;
constexpr uint32_t IDS_HEADER = 23182;
constexpr uint32_t IDS_FOOTER = 23183;
constexpr uint32_t IDS_HEADERS_GROUP = 23184;

// Page set-up (dialog 161).
constexpr uint32_t IDS_PAGE_CAPTION = 23221;
constexpr uint32_t IDS_PAGE_HEADER = 23224;
constexpr uint32_t IDS_PAGE_FOOTER = 23225;
constexpr uint32_t IDS_PAGE_GROUP = 23228;

// Protocol preview (dialog 189).
constexpr uint32_t IDS_PREVIEW_CAPTION = 23955;
constexpr uint32_t IDS_PREVIEW_PRINT = 23956;
constexpr uint32_t IDS_PREVIEW_CLOSE = 23957;

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above that the program's table does not carry already, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddPrintStrings(platform::StringTable& table);

} // namespace prn

// The projects (the project file, its window and the new-project dialog), the page manager and the
// hot keys dialog, and the ids the frame and these dialogs share.
namespace prj
{

constexpr uint32_t IDS_PROJECT_EXT = 10536;    // "zkp" (the program's table)
constexpr uint32_t IDS_PROJECT_FILTER = 10537; // "Проекты Zelkor (*.zkp)|..."
constexpr uint32_t IDS_CANNOT_SET_DIR = 10662; // "Невозможно установить текущий каталог: %s!"
constexpr uint32_t IDS_BAD_PROJECT_NAME = 131; // "Недопустимое имя проекта: %s!"
constexpr uint32_t IDS_NO_PAGES = 113; // "Количество страниц не может быть нулевым!"
// New-project dialog.
constexpr uint32_t IDS_NEW_PROJECT_TITLE = 23151; // "Установки нового проекта"
constexpr uint32_t IDS_NEW_PROJECT_CREATE = 23152;
constexpr uint32_t IDS_NEW_PROJECT_NAME = 23154;
constexpr uint32_t IDS_NEW_PROJECT_PATH = 23155;
constexpr uint32_t IDS_NEW_PROJECT_BROWSE = 23156;
constexpr uint32_t IDS_NEW_PROJECT_LOC_FILE = 23157; // the first of the four file check boxes
constexpr uint32_t IDS_NEW_PROJECT_SPEED_FILE = 23158;
constexpr uint32_t IDS_NEW_PROJECT_LOAD_FILE = 23159;
constexpr uint32_t IDS_NEW_PROJECT_CONFIG_FILE = 23160;
// Project window's context menu.
constexpr uint32_t IDS_PROJECT_OPEN = 27014;
constexpr uint32_t IDS_PROJECT_EDIT = 27015;
constexpr uint32_t IDS_PROJECT_INSERT = 27016;
constexpr uint32_t IDS_PROJECT_DELETE = 27017;
// Page manager.
constexpr uint32_t IDS_PAGE_MAN_TITLE = 23218; // "Менеджер страниц"
constexpr uint32_t IDS_PAGE_MENU = 27018;      // "&Страница"
constexpr uint32_t IDS_PAGE_ADD = 27019;
constexpr uint32_t IDS_PAGE_DELETE = 27020;
constexpr uint32_t IDS_PAGE_RENAME = 27021;
constexpr uint32_t IDS_PAGE_CLEAR = 27022;
constexpr uint32_t IDS_PAGE_FILL = 27023;
constexpr uint32_t IDS_PAGE_WINDOW_MENU = 27024; // "&Окно"
constexpr uint32_t IDS_PAGE_ADD_WINDOW = 27025;
constexpr uint32_t IDS_PAGE_REMOVE_WINDOW = 27026;
// Page manager's menu commands.
constexpr uint32_t ID_PAGE_ADD = 32927;
constexpr uint32_t ID_PAGE_DELETE = 32928;
constexpr uint32_t ID_PAGE_RENAME = 32929;
constexpr uint32_t ID_PAGE_ADD_WINDOW = 32930;    // also cmd::ID_NEW_CALIBRATION: another menu (main)
constexpr uint32_t ID_PAGE_REMOVE_WINDOW = 32931; // also cmd::ID_OPEN_CALIBRATION: another menu (main)
constexpr uint32_t ID_PAGE_FILL = 32934;
constexpr uint32_t ID_PAGE_CLEAR = 32941;
// Hot keys dialog.
constexpr uint32_t IDS_HOTKEY_TITLE = 23373; // "Настройка горячих клавиш"
constexpr uint32_t IDS_HOTKEY_CLOSE = 23374;
constexpr uint32_t IDS_HOTKEY_CATEGORIES = 23375;
constexpr uint32_t IDS_HOTKEY_COMMANDS = 23376;
constexpr uint32_t IDS_HOTKEY_KEY = 23377;
constexpr uint32_t IDS_HOTKEY_ASSIGN = 23378;
constexpr uint32_t IDS_HOTKEY_TAKEN = 23380;   // a combination held by another command
constexpr uint32_t IDS_HOTKEY_REFUSED = 23381; // a key that cannot be a shortcut
// The calibration start question (its first line belongs to the calibration's texts; the ids are
// the calibration's, the texts this table's).
constexpr uint32_t IDS_CALIBR_ASK_START = clbrun::IDS_CALIBR_ASK_START;
constexpr uint32_t IDS_CALIBR_ASK_YES_NO = clbrun::IDS_CALIBR_ASK_YES_NO;
constexpr uint32_t IDS_CALIBR_ASK_CANCEL = clbrun::IDS_CALIBR_ASK_CANCEL;

void AddProjectStrings(platform::StringTable& table);

} // namespace prj
