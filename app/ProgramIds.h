// The program's string and command ids: every id of the frame's string table and of the exports'
// table, and every command number of the frame, named once. Ids whose texts or names belong to a
// lower library (files, views, windows, datafiles, location, calibration, desk) are used by
// that library's names. Header only.
#pragma once

#include "calibration/ClbStrings.h"
#include "location/LocStrings.h"
#include "platform/Win.h"

#include <cstdint>

namespace ids
{

using Id = uint32_t;

// ---- the frame's string table ----
// Message boxes and prompts.
constexpr Id IDS_LOADING_WAIT = 106; // "Загружаются данные... Подождите, пожалуйста."
constexpr Id IDS_RUNNING_NO_EXIT = 107; // "Комплекс работает.\nПеред выходом его следует..."
constexpr Id IDS_BAD_PATH = 112; // "Неверный путь %s.\nИзменить?"
constexpr Id IDS_ASK_NEW_MEAS = 117; // "Вы действительно хотите завершить сбор данных..."
constexpr Id IDS_ASK_RESTART = 129; // "Вы действительно хотите перезапустить комплекс?"
constexpr Id IDS_FILTERS_LOST = 139; // "\nВнешние загруженные фильтры будут недоступны!"
constexpr Id IDS_ASK_EXIT = 141; // "Вы действительно хотите закончить работу?"
constexpr Id IDS_ASK_STOP_MEAS = 179; // "Вы действительно хотите завершить сбор данных?"
constexpr Id IDS_STOP_TIME_LIMIT = 10024; // "Время измерения истекло.\nКомплекс остановлен!"
constexpr Id IDS_STOP_HITS_LIMIT = 10664; // "Указанное число импульсов получено.\nКомплекс..."
constexpr Id IDS_STOP_COUNTS_LIMIT = 10665; // "Указанное число выбросов получено.\nКомплекс ..."
constexpr Id IDS_STOP_SIZE_LIMIT = 10666; // "Указанный размер файла достигнут.\nКомплекс о..."
constexpr Id IDS_STOP_OSC_LIMIT = 10667; // "Указанное число осциллограмм получено.\nКомпл..."
constexpr Id IDS_CFG_NOT_FOUND = 20047; // "Файл %s не найден по указанным путям:\n"
constexpr Id IDS_CFG_LOAD_DEFAULT = 20048; // "Загрузить умолчательный\n["
constexpr Id IDS_NO_TIMER = 20312;         // "Не могу создать таймер!"
constexpr Id IDS_INIT_ERROR = 20313;       // "Ошибка инициализации"
constexpr Id IDS_NO_LOCAL_MAN = 20314; // "Не могу открыть менеджер локализации"
constexpr Id IDS_NO_POST_MAN = 20315; // "Не могу открыть менеджер новых окон"
constexpr Id IDS_RUNNING = 20318;     // "- Сбор данных "
constexpr Id IDS_SDO_DAMAGED = 20320; // "Файл измерений SDO содержит ошибку"
constexpr Id IDS_PAUSED = 20321;      // " - КОМПЛЕКС В ПАУЗЕ "
constexpr Id IDS_RADIO_TUNING_ON = 20322; // "Для начала измерения необходимо выключить реж..."
constexpr Id IDS_NO_PRINT_DIALOG = 20324; // "Не могу открыть диалог печати"
constexpr Id IDS_DATA_SAVE_AS_FILTER = 20331; // "Файлы с измеренными данными (*.zkd, *.dat)|*...."
constexpr Id IDS_SDO_SAVE_AS_FILTER = 20332; // "OSC файлы (*.osc)|*.osc|Все файлы ( *.* )|*.*||"

// File-name extensions (without the dot) and default names.
constexpr Id IDS_WMF_EXT = 114;            // "wmf"
constexpr Id IDS_EMF_EXT = 115;            // "emf"
constexpr Id IDS_CFG_EXT = 116;            // "cfg"
constexpr Id IDS_TXT_EXT = 10650;          // "txt"

// Bars, status bar and window-class names.
constexpr Id IDS_STATUS_NARROW = 1483;     // "                              "
constexpr Id IDS_STATUS_WIDE = 1484;       // "                                             ..."
constexpr Id IDS_TEST = 20006;             // "Test"
constexpr Id IDS_CALIBRATION = 20291;      // "Калибровка"
constexpr Id IDS_REPLAY_PAUSED = 20296;    // " - ЧТЕНИЕ ПРИОСТАНОВЛЕНО"
constexpr Id IDS_REPLAY_CANCELLED = 20297; // " - ЧТЕНИЕ ОТМЕНЕНО"
constexpr Id IDS_READ_BAR = 20316;         // "Панель чтения файлов"
constexpr Id IDS_CALIBR_BAR = 20317;       // "Панель калибровки"
constexpr Id IDS_VB_CHANNEL = 23026;       // "Канал"
constexpr Id IDS_VB_OSC = 23027;           // "OSC"
constexpr Id IDS_VB_SHOW_ALL = 23028;      // "показать все"
constexpr Id IDS_VB_OSC_ALL = 23029;       // "вкл. все OSC"
constexpr Id IDS_VB_FRAME = 23030;         // "кадр:"
constexpr Id IDS_VB_FILTER = 23031;        // "Фильтр"
constexpr Id IDS_VB_HITS = 27130;          // "SN[имп]"
constexpr Id IDS_VB_COUNTS = 27131;        // "SN[выб]"

// About box.
constexpr Id IDS_ABOUT_CAPTION = 23000; // "О программе Zelkor"
constexpr Id IDS_VERSION = 23001;       // "Bерсия 6.10d"
constexpr Id IDS_ABOUT_TEXT1 = 23002; // "Программа сбора, отображения и анализа данных..."
constexpr Id IDS_ABOUT_TEXT2 = 23004; // "Программное обеспечение"
constexpr Id IDS_ABOUT_TEXT3 = 23005; // "Kestrova"
constexpr Id IDS_ABOUT_TEXT4 = 23006; // "акустико-эмиссионных комплексов Zelkor"
constexpr Id IDS_ABOUT_LINK = 24124;  // "https://kestrova.example/zelkor"

// Main menu labels.
constexpr Id IDS_MENU_MERGE = 26043;             // "Объединение"
constexpr Id IDS_MENU_CLASS_GBT = 26044;         // "Критерий GB/T 18182-2012"
constexpr Id IDS_MENU_CLASS_JBT = 26045;         // "Критерий JB/T 10764-2023"
constexpr Id IDS_MENU_FILE = 27027;              // "&Файл"
constexpr Id IDS_MENU_NEW_PROJECT = 27028;       // "Создать проект..."
constexpr Id IDS_MENU_OPEN = 27029;              // "&Открыть..."
constexpr Id IDS_MENU_SHOW_HEADER = 27030;       // "Показать &заголовок"
constexpr Id IDS_MENU_OPEN_SDO = 27032;          // "Открыть OSC"
constexpr Id IDS_MENU_SHOW_SDO_HEADER = 27033;   // "Показать заголовок OSC"
constexpr Id IDS_MENU_OPEN_PROJECT = 27035;      // "Открыть проект..."
constexpr Id IDS_MENU_CLOSE_PROJECT = 27036;     // "Закрыть проект"
constexpr Id IDS_MENU_PRINT_SETUP = 27037;       // "&Установка принтера"
constexpr Id IDS_MENU_PRINT = 27038;             // "&Печать..."
constexpr Id IDS_MENU_PRINT_PROTOCOL = 27039;    // "Печать протокола..."
constexpr Id IDS_MENU_FILTER_VIEW = 27040;       // "&Фильтр и просмотр"
constexpr Id IDS_MENU_FILTER_CURRENT = 27041;    // "Фильтр &текущего файла"
constexpr Id IDS_MENU_RECOVER = 27042;           // "Восстановление и сортировка"
constexpr Id IDS_MENU_EXPORT_DATA = 27044;       // "&Экспорт данных ZKD"
constexpr Id IDS_MENU_EXPORT_OSC = 27045;        // "Экспорт данных OSC"
constexpr Id IDS_MENU_CREATE_CONFIG = 27046;     // "Создать настройки..."
constexpr Id IDS_MENU_OPEN_CONFIG = 27047;       // "Открыть настройки"
constexpr Id IDS_MENU_SAVE_CONFIG = 27048;       // "Сохранить настройки"
constexpr Id IDS_MENU_EXIT = 27049;              // "Выход"
constexpr Id IDS_MENU_VIEW = 27050;              // "&Вид"
constexpr Id IDS_MENU_TOOLBAR = 27051;           // "&Панель инструментов"
constexpr Id IDS_MENU_VIEWBAR = 27052;           // "Панель просмотра"
constexpr Id IDS_MENU_PAGEBAR = 27053;           // "Панель страниц"
constexpr Id IDS_MENU_READBAR = 27054;           // "Панель чтения файлов"
constexpr Id IDS_MENU_CALIBRBAR = 27055;         // "Панель калибровки"
constexpr Id IDS_MENU_STATUS_BAR = 27056;        // "Строка состояния"
constexpr Id IDS_MENU_PROJECT_WND = 27057;       // "&Окно проекта"
constexpr Id IDS_MENU_SYNC_VIEW = 27058;         // "&Синхр. просмотр"
constexpr Id IDS_MENU_RADIO_STATUS = 27059;      // "&Индикатор работы ППС"
constexpr Id IDS_MENU_ZOOM_IN = 27060;           // "&Крупнее"
constexpr Id IDS_MENU_ZOOM_OUT = 27061;          // "&Мельче"
constexpr Id IDS_MENU_BACK = 27062;              // "Назад"
constexpr Id IDS_MENU_SYNC_SCROLL = 27063;       // "С&инхр. скроллинг"
constexpr Id IDS_MENU_SCALE_X = 27064;           // "Шкала X"
constexpr Id IDS_MENU_SCALE_Z = 27066;           // "Шкала Z"
constexpr Id IDS_MENU_CONTROL = 27067;           // "&Управление"
constexpr Id IDS_MENU_START = 27068;             // "&Старт"
constexpr Id IDS_MENU_STOP = 27069;              // "С&топ"
constexpr Id IDS_MENU_PAUSE = 27070;             // "&Пауза"
constexpr Id IDS_MENU_SOUND = 27072;             // "З&вук"
constexpr Id IDS_MENU_AUTO_THRESHOLD = 27073;    // "А&втопорог"
constexpr Id IDS_MENU_RADIO_TUNING = 27074;      // "Режим настройки ППС"
constexpr Id IDS_MENU_OSC_START = 27075;         // "Ст&арт OSC"
constexpr Id IDS_MENU_OSC_STOP = 27076;          // "Ст&оп OSC"
constexpr Id IDS_MENU_OSC_RECORD = 27077;        // "&Запись OSC"
constexpr Id IDS_MENU_NEW_MEAS = 27078;          // "&Новое измерение"
constexpr Id IDS_MENU_RESTART = 27079;           // "П&ерезапуск"
constexpr Id IDS_MENU_MARKER = 27080;            // "&Маркер"
constexpr Id IDS_MENU_LOCATION = 27081;          // "&Локация"
constexpr Id IDS_MENU_OPEN_LOCATION = 27083;     // "Открыть локацию"
constexpr Id IDS_MENU_CLOSE_LOCATION = 27085;    // "Закрыть локацию"
constexpr Id IDS_MENU_CLEAR_WINDOWS = 27086;     // "&Очистка окон локации"
constexpr Id IDS_MENU_RESTORE_WINDOWS = 27087;   // "&Восстановление окон локации"
constexpr Id IDS_MENU_OPEN_VELOCITY = 27089;     // "Открыть измерение скорости"
constexpr Id IDS_MENU_CLOSE_VELOCITY = 27091;    // "Закрыть измерение скорости"
constexpr Id IDS_MENU_NEW_CALIBRATION = 27092;   // "Новая калибровка каналов"
constexpr Id IDS_MENU_OPEN_CALIBRATION = 27093;  // "Открыть калибровку каналов"
constexpr Id IDS_MENU_EDIT_CALIBRATION = 27094;  // "Изменить параметры калибровки"
constexpr Id IDS_MENU_CLOSE_CALIBRATION = 27095; // "Закрыть калибровку каналов"
constexpr Id IDS_MENU_CLASSIFY = 27096;          // "&Классификация"
constexpr Id IDS_MENU_CLASS_AMP = 27097;         // "Амплитудный критерий"
constexpr Id IDS_MENU_CLASS_LOCDYN = 27098;   // "Локально-динамический критерий"
constexpr Id IDS_MENU_CLASS_SH = 27099;       // "Диаграмма S-H "
constexpr Id IDS_MENU_CLASS_ENTROPY = 27100;  // "Статистический критерий"
constexpr Id IDS_MENU_SETTINGS = 27101;       // "&Настройки"
constexpr Id IDS_MENU_SETUP_CHANNELS = 27102; // "Параметры каналов"
constexpr Id IDS_MENU_CONFIGURE_OSC = 27103;  // "Параметры OSC"
constexpr Id IDS_MENU_CONFIGURE_TIMERS = 27104; // "Временные параметры"
constexpr Id IDS_MENU_CONFIGURE_CALIBR = 27105; // "Параметры калибраторов"
constexpr Id IDS_MENU_PARAM_INPUTS = 27106;     // "Параметрические входы"
constexpr Id IDS_MENU_PROFILES = 27107;         // "Профили аппаратуры..."
constexpr Id IDS_MENU_SERV_SETTINGS = 27108;    // "Параметры контроллеров"
constexpr Id IDS_MENU_CURRENT_WINDOW = 27109;   // "Текущее окно"
constexpr Id IDS_MENU_HOT_KEYS = 27110;         // "Горячие клавиши..."
constexpr Id IDS_MENU_GENERAL_SETTINGS = 27111; // "Параметры..."
constexpr Id IDS_MENU_HARDWARE = 27112;         // "Аппаратура"
constexpr Id IDS_MENU_MODULES_INFO = 27113;     // "Информация о модулях"
constexpr Id IDS_MENU_ALARM_SETUP = 27114;      // "&Настройка тревоги"
constexpr Id IDS_MENU_SCREEN = 27115;           // "Экран"
constexpr Id IDS_MENU_WINDOW = 27116;           // "&Окно"
constexpr Id IDS_MENU_PAGE_MAN = 27117;         // "Менеджер &страниц"
constexpr Id IDS_MENU_ALARM_MAN = 27118;        // "Менеджер &тревог"
constexpr Id IDS_MENU_WINDOW_MAN = 27119;       // "Менеджер &окон"
constexpr Id IDS_MENU_LOADING_LINES = 27120;    // "Линии нагружения"
constexpr Id IDS_MENU_RESTORE_ALL = 27121;      // "&Восстановить все"
constexpr Id IDS_MENU_CASCADE = 27122;          // "&Каскадом"
constexpr Id IDS_MENU_TILE = 27123;             // "&Мозаикой"
constexpr Id IDS_MENU_ARRANGE = 27124;          // "&Упорядочить значки"
constexpr Id IDS_MENU_HELP = 27125;             // "&Помощь"
constexpr Id IDS_MENU_HELP_CONTENTS = 27126;    // "Содер&жание"
constexpr Id IDS_MENU_HELP_TOPICS = 27127;      // "&Список тем"
constexpr Id IDS_MENU_ABOUT = 27128;            // "&О программе"
constexpr Id IDS_MENU_SHOW_MARKERS = 27129;     // "&Временные маркеры"
constexpr Id IDS_MENU_SCALE_Y = 32808;          // "Шкала Y"
constexpr Id IDS_APP_TITLE = 57344;             // "Zelkor"

// Opening stored files and settings files.
constexpr Id IDS_COUNTING_SDO = 20339; // "Подсчет числа осциллограмм ..."
constexpr Id IDS_READING_FILE = 20351; // "Чтение файла "
constexpr Id IDS_READING_SDO_LIST = 20353; // "Чтение списка OSC кадров ..."
// The frame's own texts, under numbers of their own: why a stored file was not opened.
constexpr Id IDS_OSC_LOOKUP_MEASURING = 25400; // "Файл %s не открыт: идет измерение.\n..."
constexpr Id IDS_OSC_LOOKUP_READING = 25401; // "Файл %s не открыт: идет чтение файла данных.\n..."
constexpr Id IDS_NOT_OPENED_MEAS_STARTED = 25402; // "Файл %s не открыт: пока шла подготовка..."

// Location (its report lines are zk::locstr::LOCATION_LOADED and LOCATION_FAILED); a calibration
// file's report lines (the calibration's ids, this table's texts).
constexpr Id IDS_CALIBR_LOADED = clbrun::IDS_CALIBR_LOADED;
constexpr Id IDS_CALIBR_FAILED = clbrun::IDS_CALIBR_FAILED;

} // namespace ids

// The exports', recovery's and printing's texts (the program takes them in with AddExportStrings).
namespace xids
{

// Oscillogram and data export.
constexpr uint32_t IDS_OSC_FORM_CAPTION = 20333; // "Задание типа итогового(-ых) файлов"
constexpr uint32_t IDS_OSC_FORM_QUESTION = 20334; // "Обычный формат - все кадры в одном файле (Да)..."
constexpr uint32_t IDS_NAMING_CAPTION = 20335; // "Задание итогового имени файла для экспорта"
constexpr uint32_t IDS_NAMING_HEAD = 20336; // "Задать имена индивидуально (Да)\nили по шабло..."
constexpr uint32_t IDS_NAMING_TAIL = 20337;      // ".txt (Нет) ?"
constexpr uint32_t IDS_OSC_PROGRESS = 20338;     // "Преобразование данных OSC..."
constexpr uint32_t IDS_OSC_FRAME_STATUS = 20341; // "SDO № "
constexpr uint32_t IDS_OSC_OBJECT = 20342;       // "Название объекта: "
constexpr uint32_t IDS_OSC_OPERATOR = 20343;     // "Имя оператора:    "
constexpr uint32_t IDS_OSC_REFERENCE = 20344;    // "Ссылка:           "
constexpr uint32_t IDS_OSC_ASKED = 20345;        // "Заказанное кол-во кадров OSC: "
constexpr uint32_t IDS_OSC_GOT = 20346;          // "Полученное кол-во кадров OSC: "
constexpr uint32_t IDS_OSC_COL_FRAME = 20458;    // "Кадр"
constexpr uint32_t IDS_OSC_COL_FIRST = IDS_OSC_COL_FRAME; // the frame list's 11 headings in order
constexpr uint32_t IDS_OSC_COL_TIME = 20459;              // "Время"
constexpr uint32_t IDS_OSC_COL_CHANNEL = 20460;           // "Канал"
constexpr uint32_t IDS_OSC_COL_WINDOW = 20461;            // "Окно"
constexpr uint32_t IDS_OSC_COL_FREQUENCY = 20462;         // "Частота,кГц"
constexpr uint32_t IDS_OSC_COL_SIZE = 20463;              // "Размер"
constexpr uint32_t IDS_OSC_COL_LENGTH = 20464;            // "Длит.,мкс"
constexpr uint32_t IDS_OSC_COL_PRETRIGGER = 20465;        // "Претригг."
constexpr uint32_t IDS_OSC_COL_SYNC = 20466;              // "Синхр."
constexpr uint32_t IDS_OSC_COL_THRESHOLD_ADC = 20467;     // "Порог,ед.АЦП"
constexpr uint32_t IDS_OSC_COL_THRESHOLD_DB = 20468;      // "Порог,дБ"
constexpr uint32_t IDS_OSC_SAMPLE_COL_FRAME = 20469;      // "Номер кадра"
constexpr uint32_t IDS_OSC_SAMPLE_COL_FIRST = IDS_OSC_SAMPLE_COL_FRAME; // the 4 sample headings in order
constexpr uint32_t IDS_OSC_SAMPLE_COL_POINT = 20470;                    // "Точка"
constexpr uint32_t IDS_OSC_SAMPLE_COL_TIME = 20471;                     // "Время, мкс"
constexpr uint32_t IDS_OSC_SAMPLE_COL_AMP = 20472;                      // "Амплитуда"
constexpr uint32_t IDS_SYNC_MASTER = 21213;                             // "мастер"
constexpr uint32_t IDS_SYNC_SLAVE = 21214;                              // "слейв"
constexpr uint32_t IDS_SYNC_MASTER_SLAVE = 21215;                       // "м./сл."

// Test protocol: the text file and the printed page.
constexpr uint32_t IDS_PROT_TEST_DATE = 20302; // "\r\nДата проведения контроля: %02d.%02d.%d  -..."
constexpr uint32_t IDS_PROT_DATE = 20303; // "\r\nДата составления протокола: %02d.%02d.%d"
constexpr uint32_t IDS_PROT_TITLE = 20304;     // "\t\t\tПРОТОКОЛ ИСПЫТАНИЯ\r\n"
constexpr uint32_t IDS_PROT_OBJECT = 20305;    // "\r\nОбъект контроля: "
constexpr uint32_t IDS_PROT_OPERATOR = 20306;  // "\r\n\r\nФИО оператора: "
constexpr uint32_t IDS_PROT_RESULTS = 20307;   // "\r\n\r\nРезультаты контроля: \r\n"
constexpr uint32_t IDS_PROT_SIGNATURE = 20308; // "            Подпись:"
constexpr uint32_t IDS_PROT_DATA_FILE = 20309; // "\r\n\r\nФайл данных: "
constexpr uint32_t IDS_PROT_DOC_NAME = 20311;  // "протокол"
constexpr uint32_t IDS_PRINT_ERROR = 20323;    // "Ошибка печати"
constexpr uint32_t IDS_PAGE_TITLE = 20325;     // "ПРОТОКОЛ ИСПЫТАНИЯ"
constexpr uint32_t IDS_PAGE_OBJECT = 20326;    // "Объект контроля: "
constexpr uint32_t IDS_PAGE_OPERATOR = 20327;  // "ФИО оператора: "
constexpr uint32_t IDS_PAGE_RESULTS = 20328;   // "Результаты контроля: \n"
constexpr uint32_t IDS_PAGE_TEST_DATE = 20329; // "Дата контроля: %02d.%02d.%d  -  %02d:%02d:%02d"
constexpr uint32_t IDS_PAGE_DATE = 20330; // "Дата составления протокола: %02d.%02d.%d     ..."

// Alarm parameter names (those the program's table does not carry yet).
constexpr uint32_t IDS_ALARM_HIT = 21112;           // "АЭ импульс"
constexpr uint32_t IDS_ALARM_EVENT = 21113;         // "Слоцированное событие"
constexpr uint32_t IDS_ALARM_CONT_ACTIVITY = 21045; // "Непрер. активность (c)"
constexpr uint32_t IDS_ALARM_POWER_DB = 21046;      // "Мощность (дБ)"
constexpr uint32_t IDS_ALARM_DUTY = 21048;          // "Средняя скважность"
constexpr uint32_t IDS_MK_NOISE_FAILED = 21052; // "Контроль уровня шума не выполнен"
constexpr uint32_t IDS_MK_TEST_FAILED = 21057; // "Предв. калибровка не выполнена"
constexpr uint32_t IDS_MK_GAIN_START = 21059; // "Подстройка уровня усиления начата"
constexpr uint32_t IDS_MK_GAIN_GOING = 21060; // "Подстройка уровня усиления продолжается"
constexpr uint32_t IDS_MK_GAIN_OK = 21061; // "Подстройка уровня усиления успешно завешена"
constexpr uint32_t IDS_MK_GAIN_FAILED = 21062; // "Подстройка уровня усиления не выполнена"
constexpr uint32_t IDS_MK_GAIN_ABORT = 21063; // "Подстройка уровня усиления прервана"
constexpr uint32_t IDS_MK_MAIN_FAILED = 21066;     // "Калибровка не выполнена"
constexpr uint32_t IDS_MK_CALIBR_PAUSE = 21070;    // "Пауза калибровки"
constexpr uint32_t IDS_MK_CALIBR_CONTINUE = 21071; // "Продолжение калибровки"
constexpr uint32_t IDS_MK_SHELF_FIX = 21072;       // "Фиксация полки нагружения"
constexpr uint32_t IDS_MK_SHELF_RESET = 21073; // "Сброс фиксации полки нагружения"
constexpr uint32_t IDS_MK_SHELF_FIXED = 21074; // "Зафиксирована полка нагружения"
constexpr uint32_t IDS_MK_SHELF_NOT_FIXED = 21075; // "Не зафиксирована полка нагружения"
constexpr uint32_t IDS_MK_LINK_LOST = 21076; // "Потеряна связь с аппаратной частью"

} // namespace xids

// Command numbers of the frame. The scale commands of the View menu are the views' own
// (viewcmd::ID_VIEW_SCALE_X, ID_VIEW_SCALE_Y, ID_VIEW_GRAPH_PROPERTIES, viewcmd::ID_GRAPH_SCALE_Z).
namespace cmd
{
// File menu.
constexpr UINT ID_NEW_PROJECT = 32956;
constexpr UINT ID_DATA_OPEN = 32817;
constexpr UINT ID_SHOW_HEADER = 32896;
constexpr UINT ID_SDO_OPEN = 32877;
constexpr UINT ID_SHOW_SDO_HEADER = 32899;
constexpr UINT ID_OPEN_PROJECT = 32955;
constexpr UINT ID_CLOSE_PROJECT = 32958;
constexpr UINT ID_PRINT_SETUP = 32909;
constexpr UINT ID_PRINT = 32811;
constexpr UINT ID_PRINT_PROTOCOL = 32793;
constexpr UINT ID_FILTER_VIEW = 32821; // "&Фильтр и просмотр"
constexpr UINT ID_FILTER_CURRENT = 32917;
constexpr UINT ID_RECOVER_AND_SORT = 32782;
constexpr UINT ID_MERGE_FILES = 32897;
constexpr UINT ID_EXPORT_DATA = 32786;
constexpr UINT ID_EXPORT_OSC = 32876;
constexpr UINT ID_CREATE_CONFIG = 32778;
constexpr UINT ID_OPEN_CONFIG = 32890;
constexpr UINT ID_SAVE_CONFIG = 32863;
constexpr UINT ID_APP_EXIT = 57665;
constexpr UINT ID_FILE_MRU_FILE1 = 57616;     // standard recent-file entries 1-10: 57616-57625
constexpr UINT ID_FILE_MRU_SDO1 = 57626;      // oscillogram recent-file entries 1-6: 57626-57631
constexpr UINT ID_STORED_FILES_OTHER = 32916; // a stored-files command without a menu item (hot keys)
// View menu.
constexpr UINT ID_VIEW_TOOLBAR = 59392;
constexpr UINT ID_VIEW_VIEWBAR = 32861;
constexpr UINT ID_VIEW_PAGEBAR = 32925;
constexpr UINT ID_VIEW_READBAR = 32970;
constexpr UINT ID_CALIBR_BAR = clbrun::CMD_CALIBR_BAR;
constexpr UINT ID_VIEW_STATUS_BAR = 59393; // also IDC_PROFILE_COMBO: a control id, not a command
constexpr UINT ID_PROJECT_WND = 32957;
constexpr UINT ID_SYNC_VIEW = 32805;
constexpr UINT ID_SHOW_MARKERS = 32831;
constexpr UINT ID_RADIO_STATUS = 32961;
constexpr UINT ID_ZOOM_IN = 32911;
constexpr UINT ID_ZOOM_OUT = 32785;
constexpr UINT ID_BACK = 32783;
constexpr UINT ID_SYNC_SCROLL = 32959;
// Control menu.
constexpr UINT ID_START = 32771;
constexpr UINT ID_PAUSE = 32772;
constexpr UINT ID_STOP = 32773;
constexpr UINT ID_SOUND = 32892;
constexpr UINT ID_AUTO_THRESHOLD = 32920;
constexpr UINT ID_RADIO_TUNING = 32960;
constexpr UINT ID_OSC_START = 32903;
constexpr UINT ID_OSC_STOP = 32904;
constexpr UINT ID_OSC_RECORD = 32902;
constexpr UINT ID_NEW_MEAS = 32810;
constexpr UINT ID_RESTART = 32948;
constexpr UINT ID_MARKER = 32777;
// Location menu (its first item, new location, is zk::locstr::CMD_LOCATION).
constexpr UINT ID_OPEN_LOCATION = zk::locstr::CMD_OPEN_LOCATION;
constexpr UINT ID_CLOSE_LOCATION = zk::locstr::CMD_CLOSE_LOCATION;
constexpr UINT ID_CLEAR_WINDOWS = 32953;
constexpr UINT ID_RESTORE_WINDOWS = 32954;
constexpr UINT ID_NEW_VELOCITY = clbrun::CMD_NEW_VELOCITY;
constexpr UINT ID_OPEN_VELOCITY = clbrun::CMD_OPEN_VELOCITY;
constexpr UINT ID_CLOSE_VELOCITY = clbrun::CMD_CLOSE_VELOCITY;
constexpr UINT ID_NEW_CALIBRATION = clbrun::CMD_NEW_CALIBRATION;  // also prj::ID_PAGE_ADD_WINDOW: another menu (page manager)
constexpr UINT ID_OPEN_CALIBRATION = clbrun::CMD_OPEN_CALIBRATION; // also prj::ID_PAGE_REMOVE_WINDOW: another menu (page manager)
constexpr UINT ID_EDIT_CALIBRATION = clbrun::CMD_EDIT_CALIBRATION;
constexpr UINT ID_CLOSE_CALIBRATION = clbrun::CMD_CLOSE_CALIBRATION;
// Classification menu.
constexpr UINT ID_CLASS_AMP = 32939;
constexpr UINT ID_CLASS_LOCDYN = 32940;
constexpr UINT ID_CLASS_SH = 32950;
constexpr UINT ID_CLASS_ENTROPY = 32962;
constexpr UINT ID_CLASS_GBT = 32972;
constexpr UINT ID_CLASS_JBT = 32973;
// Settings menu and its hardware popup.
constexpr UINT ID_SETUP_CHANNELS = 32780;
constexpr UINT ID_CONFIGURE_OSC = 32936;
constexpr UINT ID_CONFIGURE_TIMERS = 32806;
constexpr UINT ID_CONFIGURE_CALIBR = 32937;
constexpr UINT ID_PARAM_INPUTS = 32873;
constexpr UINT ID_PROFILES = 32787;
constexpr UINT ID_SERV_SETTINGS = 196;
constexpr UINT ID_HOT_KEYS = 32952; // also viewcmd::ID_GRAPH_COPY: another menu (plot area's context menu)
constexpr UINT ID_GENERAL_SETTINGS = 32938;
constexpr UINT ID_MODULES_INFO = 32894;
constexpr UINT ID_ALARM_SETUP = 32807;
constexpr UINT ID_SCREEN = 32779;
// Window menu.
constexpr UINT ID_PAGE_MAN = 32926;
constexpr UINT ID_ALARM_MAN = 32951;
constexpr UINT ID_WINDOW_NEW = 57648; // the window manager
constexpr UINT ID_LOADING_LINES = 32943;
constexpr UINT ID_RESTORE_ALL = 32901;
constexpr UINT ID_WINDOW_CASCADE = 57650;
constexpr UINT ID_WINDOW_TILE_HORZ = 57651;
constexpr UINT ID_WINDOW_TILE_VERT = 57652;
constexpr UINT ID_WINDOW_ARRANGE = 57649;
constexpr UINT ID_FILTER_VIEW1 = 61473; // the stored-data views in the Window menu: 61473-61477
// Help menu.
constexpr UINT ID_HELP_INDEX = 57666;
constexpr UINT ID_HELP_FINDER = 57667;
constexpr UINT ID_APP_ABOUT = 57664;
// Main toolbar buttons without a menu item.
constexpr UINT ID_PREV_OSC_FRAME = 191;
constexpr UINT ID_NEXT_OSC_FRAME = 190;
constexpr UINT ID_REGION_MODE = 32923;
constexpr UINT ID_SHIFT_MODE = 185;
// Calibration bar.
constexpr UINT ID_CALIBR_NOISE = clbrun::CMD_CALIBR_NOISE;
constexpr UINT ID_CALIBR_TEST = clbrun::CMD_CALIBR_TEST;
constexpr UINT ID_CALIBR_MAIN = clbrun::CMD_CALIBR_MAIN;
constexpr UINT ID_CALIBR_START = clbrun::CMD_CALIBR_START;
constexpr UINT ID_CALIBR_STOP = clbrun::CMD_CALIBR_STOP;
constexpr UINT ID_CALIBR_PAUSE = clbrun::CMD_CALIBR_PAUSE;
constexpr UINT ID_CALIBR_CONTINUE = clbrun::CMD_CALIBR_CONTINUE;
constexpr UINT ID_CALIBR_OPTION = clbrun::CMD_CALIBR_OPTION;
constexpr UINT ID_CALIBR_THIRD = clbrun::CMD_CALIBR_THIRD;
constexpr UINT ID_FIX_SHELF = 32832; // loading-plateau fixing
// File-reading bar (replay).
constexpr UINT ID_REPLAY_FASTER = 32964;
constexpr UINT ID_REPLAY_SLOWER = 32965;
constexpr UINT ID_REPLAY_CANCEL = 32966;
constexpr UINT ID_REPLAY_PAUSE = 32967;
constexpr UINT ID_REPLAY_CONTINUE = 32969;
// Controls of the bars that are commands too.
constexpr UINT IDC_VIEWBAR_FILTER = zk::locstr::CMD_LOCATION_FILTER;
constexpr UINT IDC_CLOCK = 1221;
constexpr UINT IDC_PROFILE_COMBO = 59393; // also ID_VIEW_STATUS_BAR: a control id, not a command
} // namespace cmd
