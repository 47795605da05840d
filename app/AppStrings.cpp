// The program's string table: every text the program shows, loaded by number.
#include "AppStrings.h"
#include "common/ModuleStrings.h"
#include "desk/DeskStrings.h"
#include "files/FileStrings.h"
#include "views/ViewStrings.h"

#include "ClbStrings.h"
#include "SchemeStrings.h"
#include "location/setup/SetupStrings.h"
#include "ExportStrings.h"
#include "ProgramIds.h"
#include "datafiles/FilterStrings.h"
#include "windows/WndStrings.h"

#include "datafiles/DataFilesStrings.h"
#include "views3d/Views3DStrings.h"

namespace zk
{

namespace
{

// The frame's own texts.
void AddFrameStrings(platform::StringTable& t)
{
    using namespace ::ids;
    // Built once, on the first call. Unqualified ids come from the global ids namespace; the
    // directive needs its leading "::" because inside zk a plain "ids" would name zk::ids. Several
    // texts have a form that other code relies on. Extensions carry no dot, since
    // CCommandLine::SlotOfFile puts one in front: "cfg" is matched as ".cfg". IDS_VERSION must
    // keep a blank, one major digit, a separator, two minor digits and an optional letter, because
    // GetProgramVersion reads them by position. IDS_ABOUT_LINK is both shown and opened as the
    // address, so it must stay a complete URL.
    static const platform::StringTable base{
        // Message boxes and prompts.
        {IDS_LOADING_WAIT, "Загружаются данные... Подождите, пожалуйста."},
        {IDS_RUNNING_NO_EXIT, "Комплекс работает.\nПеред выходом его следует остановить."},
        {IDS_BAD_PATH, "Неверный путь %s.\nИзменить?"},
        {IDS_ASK_NEW_MEAS, "Вы действительно хотите завершить сбор данных и запустить новое измерение?"},
        {IDS_ASK_RESTART, "Вы действительно хотите перезапустить комплекс?"},
        {IDS_FILTERS_LOST, "\nВнешние загруженные фильтры будут недоступны!"},
        {IDS_ASK_EXIT, "Вы действительно хотите закончить работу?"},
        {IDS_ASK_STOP_MEAS, "Вы действительно хотите завершить сбор данных?"},
        {IDS_STOP_TIME_LIMIT, "Время измерения истекло.\nКомплекс остановлен!"},
        {IDS_STOP_HITS_LIMIT, "Указанное число импульсов получено.\nКомплекс остановлен!"},
        {IDS_STOP_COUNTS_LIMIT, "Указанное число выбросов получено.\nКомплекс остановлен!"},
        {IDS_STOP_SIZE_LIMIT, "Указанный размер файла достигнут.\nКомплекс остановлен!"},
        {IDS_STOP_OSC_LIMIT, "Указанное число осциллограмм получено.\nКомплекс остановлен!"},
        {IDS_CFG_NOT_FOUND, "Файл %s не найден по указанным путям:\n"},
        {IDS_CFG_LOAD_DEFAULT, "Загрузить умолчательный\n["},
        {IDS_NO_TIMER, "Не могу создать таймер!"},
        {IDS_INIT_ERROR, "Ошибка инициализации"},
        {IDS_NO_LOCAL_MAN, "Не могу открыть менеджер локализации"},
        {IDS_NO_POST_MAN, "Не могу открыть менеджер новых окон"},
        {IDS_RUNNING, "- Сбор данных "},
        {zk::ids::IDS_DATA_DAMAGED, "Файл с измеренными данными содержит ошибку"},
        {IDS_SDO_DAMAGED, "Файл измерений SDO содержит ошибку"},
        {IDS_PAUSED, " - КОМПЛЕКС В ПАУЗЕ "},
        {IDS_RADIO_TUNING_ON, "Для начала измерения необходимо выключить режим настройки радио!"},
        {IDS_NO_PRINT_DIALOG, "Не могу открыть диалог печати"},
        {IDS_DATA_SAVE_AS_FILTER,
         "Файлы с измеренными данными (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*||"},
        {IDS_SDO_SAVE_AS_FILTER, "OSC файлы (*.osc)|*.osc|Все файлы ( *.* )|*.*||"},
        {IDS_OSC_LOOKUP_MEASURING,
         "Файл %s не открыт: идет измерение.\nОсциллограммы другого файла можно просмотреть после "
         "остановки комплекса."},
        {IDS_OSC_LOOKUP_READING,
         "Файл %s не открыт: идет чтение файла данных.\nОсциллограммы другого файла можно просмотреть "
         "после окончания чтения."},
        {IDS_NOT_OPENED_MEAS_STARTED,
         "Файл %s не открыт: пока шла подготовка аппаратуры, комплекс начал измерение."},

        // File-name extensions (without the dot) and default names.
        {IDS_WMF_EXT, "wmf"},
        {IDS_EMF_EXT, "emf"},
        {IDS_CFG_EXT, "cfg"},
        {prj::IDS_PROJECT_EXT, "zkp"},
        {zk::ids::IDS_DATA_EXT, "zkd"},
        {viewstr::IDS_MESH_EXT, "ase"},
        {locsetup::IDS_CRG_EXT, "crg"},
        {zk::ids::IDS_SDO_EXT, "osc"},
        {zk::ids::IDS_FLT_EXT, "flt"},
        {zk::locstr::LFG_EXT, "lfg"},
        {IDS_TXT_EXT, "txt"},
        {viewstr::IDS_EXPORT_EXT, "csv"},

        // Bars, status bar and window-class names.
        {IDS_STATUS_NARROW, "                              "},
        {IDS_STATUS_WIDE, "                                                       "},
        {IDS_TEST, "Test"},
        {IDS_CALIBRATION, "Калибровка"},
        {IDS_REPLAY_PAUSED, " - ЧТЕНИЕ ПРИОСТАНОВЛЕНО"},
        {IDS_REPLAY_CANCELLED, " - ЧТЕНИЕ ОТМЕНЕНО"},
        {IDS_READ_BAR, "Панель чтения файлов"},
        {IDS_CALIBR_BAR, "Панель калибровки"},
        {IDS_VB_CHANNEL, "Канал"},
        {IDS_VB_OSC, "OSC"},
        {IDS_VB_SHOW_ALL, "показать все"},
        {IDS_VB_OSC_ALL, "вкл. все OSC"},
        {IDS_VB_FRAME, "кадр:"},
        {IDS_VB_FILTER, "Фильтр"},
        {IDS_VB_HITS, "SN[имп]"},
        {IDS_VB_COUNTS, "SN[выб]"},

        // Tool tips of the main toolbar's buttons that have no menu item.
        {cmd::ID_SHIFT_MODE, "Сдвиг области видимости"},
        {cmd::ID_NEXT_OSC_FRAME, "Следующий кадр OSC"},
        {cmd::ID_PREV_OSC_FRAME, "Предыдущий кадр OSC"},
        {cmd::ID_REGION_MODE, "Регион / многоугольник"},

        // About box.
        {IDS_ABOUT_CAPTION, "О программе Zelkor"},
        {IDS_VERSION, "Bерсия 6.10d"},
        {IDS_ABOUT_TEXT1, "Программа сбора, отображения и анализа данных акустической эмиссии"},
        {IDS_ABOUT_TEXT2, "Программное обеспечение"},
        {IDS_ABOUT_TEXT3, "Kestrova"},
        {IDS_ABOUT_TEXT4, "акустико-эмиссионных комплексов Zelkor"},
        {IDS_ABOUT_LINK, "https://kestrova.example/zelkor"},

        // Main menu labels.
        {IDS_MENU_MERGE, "Объединение"},
        {IDS_MENU_CLASS_GBT, "Критерий GB/T 18182-2012"},
        {IDS_MENU_CLASS_JBT, "Критерий JB/T 10764-2023"},
        {IDS_MENU_FILE, "&Файл"},
        {IDS_MENU_NEW_PROJECT, "Создать проект..."},
        {IDS_MENU_OPEN, "&Открыть..."},
        {IDS_MENU_SHOW_HEADER, "Показать &заголовок"},
        {IDS_MENU_OPEN_SDO, "Открыть OSC"},
        {IDS_MENU_SHOW_SDO_HEADER, "Показать заголовок OSC"},
        {IDS_MENU_OPEN_PROJECT, "Открыть проект..."},
        {IDS_MENU_CLOSE_PROJECT, "Закрыть проект"},
        {IDS_MENU_PRINT_SETUP, "&Установка принтера"},
        {IDS_MENU_PRINT, "&Печать..."},
        {IDS_MENU_PRINT_PROTOCOL, "Печать протокола..."},
        {IDS_MENU_FILTER_VIEW, "&Фильтр и просмотр"},
        {IDS_MENU_FILTER_CURRENT, "Фильтр &текущего файла"},
        {IDS_MENU_RECOVER, "Восстановление и сортировка"},
        {IDS_MENU_EXPORT_DATA, "&Экспорт данных ZKD"},
        {IDS_MENU_EXPORT_OSC, "Экспорт данных OSC"},
        {IDS_MENU_CREATE_CONFIG, "Создать настройки..."},
        {IDS_MENU_OPEN_CONFIG, "Открыть настройки"},
        {IDS_MENU_SAVE_CONFIG, "Сохранить настройки"},
        {IDS_MENU_EXIT, "Выход"},
        {IDS_MENU_VIEW, "&Вид"},
        {IDS_MENU_TOOLBAR, "&Панель инструментов"},
        {IDS_MENU_VIEWBAR, "Панель просмотра"},
        {IDS_MENU_PAGEBAR, "Панель страниц"},
        {IDS_MENU_READBAR, "Панель чтения файлов"},
        {IDS_MENU_CALIBRBAR, "Панель калибровки"},
        {IDS_MENU_STATUS_BAR, "Строка состояния"},
        {IDS_MENU_PROJECT_WND, "&Окно проекта"},
        {IDS_MENU_SYNC_VIEW, "&Синхр. просмотр"},
        {IDS_MENU_RADIO_STATUS, "&Индикатор работы ППС"},
        {IDS_MENU_ZOOM_IN, "&Крупнее"},
        {IDS_MENU_ZOOM_OUT, "&Мельче"},
        {IDS_MENU_BACK, "Назад"},
        {IDS_MENU_SYNC_SCROLL, "С&инхр. скроллинг"},
        {IDS_MENU_SCALE_X, "Шкала X"},
        {IDS_MENU_SCALE_Z, "Шкала Z"},
        {IDS_MENU_CONTROL, "&Управление"},
        {IDS_MENU_START, "&Старт"},
        {IDS_MENU_STOP, "С&топ"},
        {IDS_MENU_PAUSE, "&Пауза"},
        {IDS_MENU_SOUND, "З&вук"},
        {IDS_MENU_AUTO_THRESHOLD, "А&втопорог"},
        {IDS_MENU_RADIO_TUNING, "Режим настройки ППС"},
        {IDS_MENU_OSC_START, "Ст&арт OSC"},
        {IDS_MENU_OSC_STOP, "Ст&оп OSC"},
        {IDS_MENU_OSC_RECORD, "&Запись OSC"},
        {IDS_MENU_NEW_MEAS, "&Новое измерение"},
        {IDS_MENU_RESTART, "П&ерезапуск"},
        {IDS_MENU_MARKER, "&Маркер"},
        {IDS_MENU_LOCATION, "&Локация"},
        {zk::locstr::NEW_LOCATION, "&Новая локация"},
        {IDS_MENU_OPEN_LOCATION, "Открыть локацию"},
        {zk::locstr::EDIT_LOCATION, "Изменить локацию"},
        {IDS_MENU_CLOSE_LOCATION, "Закрыть локацию"},
        {IDS_MENU_CLEAR_WINDOWS, "&Очистка окон локации"},
        {IDS_MENU_RESTORE_WINDOWS, "&Восстановление окон локации"},
        {clbrun::IDS_NEW_VELOCITY, "Новое измерение скорости"},
        {IDS_MENU_OPEN_VELOCITY, "Открыть измерение скорости"},
        {clbrun::IDS_EDIT_VELOCITY, "Изменить измерение скорости"},
        {IDS_MENU_CLOSE_VELOCITY, "Закрыть измерение скорости"},
        {IDS_MENU_NEW_CALIBRATION, "Новая калибровка каналов"},
        {IDS_MENU_OPEN_CALIBRATION, "Открыть калибровку каналов"},
        {IDS_MENU_EDIT_CALIBRATION, "Изменить параметры калибровки"},
        {IDS_MENU_CLOSE_CALIBRATION, "Закрыть калибровку каналов"},
        {IDS_MENU_CLASSIFY, "&Классификация"},
        {IDS_MENU_CLASS_AMP, "Амплитудный критерий"},
        {IDS_MENU_CLASS_LOCDYN, "Локально-динамический критерий"},
        {IDS_MENU_CLASS_SH, "Диаграмма S-H "},
        {IDS_MENU_CLASS_ENTROPY, "Статистический критерий"},
        {IDS_MENU_SETTINGS, "&Настройки"},
        {IDS_MENU_SETUP_CHANNELS, "Параметры каналов"},
        {IDS_MENU_CONFIGURE_OSC, "Параметры OSC"},
        {IDS_MENU_CONFIGURE_TIMERS, "Временные параметры"},
        {IDS_MENU_CONFIGURE_CALIBR, "Параметры калибраторов"},
        {IDS_MENU_PARAM_INPUTS, "Параметрические входы"},
        {IDS_MENU_PROFILES, "Профили аппаратуры..."},
        {IDS_MENU_SERV_SETTINGS, "Параметры контроллеров"},
        {IDS_MENU_CURRENT_WINDOW, "Текущее окно"},
        {IDS_MENU_HOT_KEYS, "Горячие клавиши..."},
        {IDS_MENU_GENERAL_SETTINGS, "Параметры..."},
        {IDS_MENU_HARDWARE, "Аппаратура"},
        {IDS_MENU_MODULES_INFO, "Информация о модулях"},
        {IDS_MENU_ALARM_SETUP, "&Настройка тревоги"},
        {IDS_MENU_SCREEN, "Экран"},
        {IDS_MENU_WINDOW, "&Окно"},
        {IDS_MENU_PAGE_MAN, "Менеджер &страниц"},
        {IDS_MENU_ALARM_MAN, "Менеджер &тревог"},
        {IDS_MENU_WINDOW_MAN, "Менеджер &окон"},
        {IDS_MENU_LOADING_LINES, "Линии нагружения"},
        {IDS_MENU_RESTORE_ALL, "&Восстановить все"},
        {IDS_MENU_CASCADE, "&Каскадом"},
        {IDS_MENU_TILE, "&Мозаикой"},
        {IDS_MENU_ARRANGE, "&Упорядочить значки"},
        {IDS_MENU_HELP, "&Помощь"},
        {IDS_MENU_HELP_CONTENTS, "Содер&жание"},
        {IDS_MENU_HELP_TOPICS, "&Список тем"},
        {IDS_MENU_ABOUT, "&О программе"},
        {IDS_MENU_SHOW_MARKERS, "&Временные маркеры"},
        {IDS_MENU_SCALE_Y, "Шкала Y"},

        {IDS_APP_TITLE, "Zelkor"},
        // Measurement dialogs.
        {zk::ids::IDS_DATA_SAVE_FILTER, "Данные Zelkor (*.zkd)|*.zkd|Все файлы ( *.* )|*.*||"},
        {zk::ids::IDS_SDO_FILTER, "Данные Zelkor OSC (*.osc)|*.osc|Все файлы ( *.* )|*.*||"},
        {locsetup::IDS_INFO_CAPTION, "Сведения об аппаратной и программной части комплекса"},
        {hdrs::IDS_SCROLLING, "Скроллинг"},
        // Stored-data view, filtering parameters, burst filter and filter history.
        {zk::ids::IDS_BAD_CHAN_LIST, "Неверный список каналов!"},
        {zk::ids::IDS_OSC_NOT_FOUND,
         "Файл осциллограмм: %s не найден!\nЖелаете найти его самостоятельно или выбрать другой?"},
        {zk::ids::IDS_OSC_INCOMPATIBLE,
         "Файл данных: %s и файл осциллограмм: %s несовместимы!\nЖелаете выбрать другой файл "
         "осциллограмм?"},
        {zk::ids::IDS_UNSAVED_SAVE, "Есть несохраненные данные.\nСохранить?"},
        {zk::ids::IDS_UNSAVED_CONTINUE, "Изменения в файле не сохранены!\nПродолжить?"},
        {zk::ids::IDS_ENTER_CHAN_LIST, "Введите список каналов!"},
        {zk::ids::IDS_END_OPERATION, "Завершить операцию?"},
        {zk::ids::IDS_NOT_FILTER_FILE, "Неверный файл фильтров!"},
        {zk::ids::IDS_SIZE_TOO_SMALL,
         "Установленный характерный размер, равный %s %s, мал для указанных параметров объекта "
         "контроля\nРекомендуется увеличить характерный размер до %s %s.\nУвеличить?  "},
        {zk::ids::IDS_CHOOSE_FILTER, "Выберите параметры фильтрации!"},
        {zk::ids::IDS_DATA_OPEN_FILTER, "Данные Zelkor (*.zkd, *.dat)|*.zkd;*.dat|Все файлы ( *.* )|*.*||"},
        // Opening stored files and settings files.
        {IDS_COUNTING_SDO, "Подсчет числа осциллограмм ..."},
        {IDS_READING_FILE, "Чтение файла "},
        {IDS_READING_SDO_LIST, "Чтение списка OSC кадров ..."},
        {zk::ids::IDS_FLT_FILTER, "Файлы фильтров (*.flt)|*.flt|Все файлы (*.*)|*.*||"},
        {zk::ids::IDS_LOADING_HITS, "Загружаю импульсы..."},
        {zk::ids::IDS_LOADING_HEADER, "Загружаю заголовок..."},
        {zk::ids::IDS_OPENING_FILE, "Открываю файл..."},
        {zk::ids::IDS_LOADING_DATA, "Загружаю данные..."},
        {zk::ids::IDS_WRITING_HITS, "Записываю импульсы..."},
        {zk::ids::IDS_SAVING_DATA, "Сохраняю данные..."},
        {zk::ids::IDS_PACK_SIZE_LABEL, "Характерный размер объекта (мм)"},
        {zk::ids::IDS_PACK_DISTANCE_LABEL, "Наибольшее удаление между датчиками (мм)"},
        {zk::ids::IDS_PAR_NONE, "---Ничего---"},
        {zk::ids::IDS_PAR_AMP_ADC, "Амплитуда (ед.АЦП)"},
        {zk::ids::IDS_PAR_ENERGY_ADC, "Энергия (ед.АЦП^2)"},
        {zk::ids::IDS_PAR_TIME, "Время"},
        {zk::ids::IDS_PAR_DATE, "Дата"},
        {zk::ids::IDS_PAR_NUMBER, "Номер"},
        {viewstr::IDS_LOC_AMPLITUDE, "Лок. Амплитуда (дБ)"},
        {zk::ids::IDS_PAR_DT, "РВП (мкс)"},
        {zk::ids::IDS_PAR_FLAG_A, "Флаг А"},
        {zk::ids::IDS_PAR_FLAG_D, "Флаг D"},
        {zk::ids::IDS_PAR_FLAG_O, "Флаг O"},
        {zk::ids::IDS_PAR_NOT_LOCATED, "Лок. *****"},
        {zk::ids::IDS_PAR_CLUSTER, "Событий в кластере"},
        {zk::ids::IDS_COL_FLAGS, "Флаги"},
        {zk::ids::IDS_COL_PACK_NUM, " № пачки"},
        {zk::ids::IDS_COL_X, "X (мм)"},
        {zk::ids::IDS_COL_Y, "Y (мм)"},
        {zk::ids::IDS_COL_Z, "Z (мм)"},
        {zk::ids::IDS_COL_V_DR, "V (м/с) |dR (мм)"},
        {zk::ids::IDS_COL_LOC_AMP, "ЛА (дБ(дБ/м))"},
        {zk::ids::IDS_COL_KIND, "Тип"},
        {zk::ids::IDS_PACK_CAPTION, "Параметры пачки импульсов АЭ"},
        {zk::ids::IDS_PACK_ACTION, "Действие фильтра"},
        {zk::ids::IDS_PACK_DELETE, "Удаление импульсов АЭ, относящихся к пачке"},
        {zk::ids::IDS_PACK_KEEP, "Сохранение импульсов АЭ, относящихся к пачке"},
        {zk::ids::IDS_PACK_SELECTION, "Параметры выделения пачки"},
        {zk::ids::IDS_PACK_DURATION, "Длительность пачки импульсов АЭ (мкс):"},
        {zk::ids::IDS_PACK_DEAD_TIME, "Мертвое время (мкс):"},
        {zk::ids::IDS_PACK_START_AMP, "Амплитуда стартового импульса не менее (дБ):"},
        {zk::ids::IDS_PACK_START_CHAN, "Канал стартового импульса пачки"},
        {zk::ids::IDS_PACK_ANY, "любой"},
        {zk::ids::IDS_PACK_FROM_LIST, "из списка:"},
        {zk::ids::IDS_PACK_LIST_HINT,
         "Введите номера и/или диапазоны каналов, разделенные запятыми, например: 1,3,5:8 или 1/1, "
         "1/3, 2/1:2/4."},
        {zk::ids::IDS_PACK_MEMBERS, "Импульсы АЭ, относящиеся к пачке"},
        {zk::ids::IDS_PACK_ALL, "Все импульсы АЭ"},
        {zk::ids::IDS_PACK_FIRST_PER_CHAN, "Первый импульс АЭ по каждому каналу"},
        {zk::ids::IDS_PACK_MAX_PER_CHAN, "Импульс АЭ с максимальной амплитудой по каждому каналу"},
        {zk::ids::IDS_PACK_START_ONLY, "Первый (стартовый) импульс АЭ"},
        {zk::ids::IDS_VIEW_CAPTION, "Фильтрация"},
        {zk::ids::IDS_VIEW_CLOSE, "&Закрыть"},
        {zk::ids::IDS_VIEW_FILTER, "&Фильтр"},
        {zk::ids::IDS_VIEW_OPEN, "&Открыть"},
        {zk::ids::IDS_VIEW_LOAD, "Заг&рузить"},
        {zk::ids::IDS_VIEW_HEADER, "За&головок"},
        {zk::ids::IDS_VIEW_DELETE, "&Удалить"},
        {zk::ids::IDS_VIEW_SAVE, "&Сохранить"},
        {zk::ids::IDS_VIEW_PAGES, "Стр.       текущая                всего"},
        {zk::ids::IDS_VIEW_NEXT, "С&лед."},
        {zk::ids::IDS_VIEW_PREV, "&Пред."},
        {zk::ids::IDS_FLT_CAPTION, "Параметры фильтрации"},
        {zk::ids::IDS_FLT_ACTION, "Действие"},
        {zk::ids::IDS_FLT_DELETE, "Удаление записей, удовлетворяющих критериям"},
        {zk::ids::IDS_FLT_KEEP, "Сохранение записей, удовлетворяющих критериям"},
        {zk::ids::IDS_FLT_PRE_ACTIONS, "Действия пре-фильтра"},
        {zk::ids::IDS_FLT_NO_SAVE, "Не сохранять удаленные импульсы АЭ"},
        {zk::ids::IDS_FLT_NO_PROCESS, "Не обрабатывать удаленные импульсы АЭ"},
        {zk::ids::IDS_FLT_CLEAR, "Очистить"},
        {zk::ids::IDS_FLT_MORE, "Дополнительные действия"},
        {zk::ids::IDS_FLT_DEL_PARAM, "Удаление данных с параметрических входов"},
        {zk::ids::IDS_FLT_DEL_NOISE, "Удаление информации о шумах, командах и контроллерах"},
        {zk::ids::IDS_FLT_FORMULA, "Применить фильтрацию по формуле"},
        {zk::ids::IDS_FLT_REGION, "Применить фильтрацию по региону"},
        {zk::ids::IDS_FLT_COMMON, "Применить фильтрацию синфазной помехи"},
        {zk::ids::IDS_FLT_PACK, "Применить фильтрацию пачек импульсов АЭ"},
        {zk::ids::IDS_FLT_PACK_PARAMS, "Параметры пачки"},
        {zk::ids::IDS_FLT_PARAM, "Параметр"},
        {zk::ids::IDS_FLT_GE1, "Больше или равно"},
        {zk::ids::IDS_FLT_LE1, "Меньше или равно"},
        {zk::ids::IDS_FLT_GE2, "Больше или равно"},
        {zk::ids::IDS_FLT_LE2, "Меньше или равно"},
        {zk::ids::IDS_FLT_GE3, "Больше или равно"},
        {zk::ids::IDS_FLT_LE3, "Меньше или равно"},
        {zk::ids::IDS_FLT_OPERATION, "Операция"},
        {zk::ids::IDS_FLT_AND_OR, "И   ИЛИ"},
        {zk::ids::IDS_FLT_FORMULA_P1, "Параметр"},
        {zk::ids::IDS_FLT_FORMULA_P2, "Параметр"},
        {zk::ids::IDS_FLT_REGION_LINK, "И   ИЛИ"},
        {zk::ids::IDS_FLT_FORMULA_LINK, "И   ИЛИ"},
        {zk::ids::IDS_FLT_MAX_DT, "Макс. различие во временах прихода (мкс)"},
        {zk::ids::IDS_FLT_PACK_LINK, "И   ИЛИ"},
        {zk::ids::IDS_FLT_SAVE_FLT, "Сохранить .flt"},
        {zk::ids::IDS_FLT_LOAD_FLT, "Загрузить .flt"},
        {zk::ids::IDS_FLT_LONG_DUR,
         "Применить фильтрацию импульсов АЭ следующих за превышением максимальной длительности"},
        {zk::ids::IDS_FLT_LONG_DUR_LINK, "И   ИЛИ"},
        {zk::ids::IDS_HIT_KIND, "имп."},
        {zk::ids::IDS_COPY_CSV, "Копировать в буфер обмена в csv-формате"},
        {zk::ids::IDS_COPY_TXT, "Копировать в буфер обмена в txt-формате\tCtrl+C"},
        // Location.
        {zk::locstr::LOCATION_LOADED, "Загружен локационный файл %s."},
        {zk::locstr::LOCATION_FAILED, "Локационный файл %s не удалось загрузить."},
        {IDS_CALIBR_LOADED, "Загружен калибровочный файл %s."},
        {IDS_CALIBR_FAILED, "Калибровочный файл %s не удалось загрузить."},
        {zk::locstr::DELETE_GROUPS, "Удалить имеющиеся сформированные группы?"},
        {zk::locstr::SAVE_LOCATION, "Параметры локации не сохранены! Сохранить?"},
        {zk::locstr::MISSING_CHANNELS,
         "В составленных схемах локации использованы несуществующие в комплексе каналы!\n"
         "Продолжить работу с выбранной локацией?"},
        {zk::locstr::WRONG_LOCATION_FILE, "Неверный файл локации!"},
        {zk::locstr::LFG_FILTER, "Настройки локации (*.lfg)|*.lfg|Все файлы ( *.* )|*.*||"},
        {zk::locstr::LEAK_WORD, "Течь"},
        {zk::locstr::FILTER_FILE_FOREIGN,
         "Файл %s не является файлом, отфильтрованным по локации, и не будет перезаписан."},
        {zk::locstr::SETUP_DIALOG, "Настройка локационных групп - "},
        {zk::locstr::GROUP_NAME, "Группа №%d"},
        {zk::locstr::CREATE_GROUP_FAILED, "CreateNewGroup - Ошибка"},
        {zk::locstr::TYPE_LINEAR, "Линейная"},
        {zk::locstr::TYPE_PLANAR, "Планарная"},
        {zk::locstr::TYPE_CYLINDER, "Цилиндр"},
        {zk::locstr::TYPE_CONE, "Конус"},
        {zk::locstr::TYPE_SPHERE, "Сфера"},
        {zk::locstr::TYPE_BOTTOM, "Днище"},
        {zk::locstr::TYPE_VOLUME, "Объемная"},
        {zk::locstr::TYPE_ZONES, "Зонная"},
        {zk::locstr::TYPE_TANK_WALL, "Стенка РВС"},
        {zk::locstr::TYPE_PICTURE, "Рисунок"},
    };
    // Copies each text into the caller's table under its own id. The static base is only read, so
    // it keeps its contents and a second call with another table would add the same texts again.
    // Ids() drives the loop, so a text added to the list above reaches the program's table with no
    // further change here. An id must not be reused by another source, because all of them add to
    // one table and a lookup there has nothing but the number to go by.
    for (const uint32_t id : base.Ids())
        t.Add(id, base.Load(id));
}

} // namespace

// Pairs a source name with the function that adds its texts. ModuleStrings walks this list and
// calls the functions; it doesn't use the names. A new group of texts reaches the program's table
// only through an entry here, or through a function already listed. Each entry needs a real
// function, since the pointer is called without a null check. The first entry, AddFrameStrings,
// has internal linkage, so it can be named only in this source file, while the others come from
// the included headers.
const std::vector<SStringSource>& ProgramStringSources()
{
    // The frame's texts with those of the data windows, their framework and the classification
    // criteria, of the calibration, of the location-scheme dialogs, of the filtering results and
    // merging dialogs, of the exports and of printing. Each source owns its ids.
    static const std::vector<SStringSource> sources{
        {"app", AddFrameStrings},
        {"files", filestr::AddFileStrings},
        {"views", AddViewStrings},
        {"windows", wnds::AddWindowsStrings},
        {"windows/data", dwnd::AddDataWndStrings},
        {"calibration", clb::AddCalibrationStrings},
        {"calibration/run", clbrun::AddRunStrings},
        {"location/schemes", schemes::AddSchemeStrings},
        {"location/setup", locsetup::AddSetupStrings},
        {"datafiles", zk::ids::AddDataFilesStrings},
        {"app/exports", xids::AddExportStrings},
        {"desk/print", prn::AddPrintStrings},
        {"desk/headers", hdrs::AddHeaderStrings},
        {"windows/osc", oscs::AddOscStrings},
        {"windows/location", locwnd::AddLocWndStrings},
        {"desk", desk::AddDeskStrings},
        {"desk/projects", prj::AddProjectStrings},
        {"views3d", AddViews3DStrings},
    };
    // The vector is a function-local static, so the reference stays valid after the return and
    // each call gives the same object. It is const, which keeps callers from adding or reordering
    // sources after the program's table has been built from it.
    return sources;
}

// Gives the one table that holds the texts of all listed sources. The first call does the work: it
// fetches the source list, lets each source add its texts to a local table and keeps the result.
// Later calls only return the reference. An id such as IDS_CFG_EXT thus goes from the static list
// in AddFrameStrings into this table, where it can be looked up without knowing which source
// supplied it.
const platform::StringTable& ModuleStrings()
{
    // The lambda is called on the spot, which lets the table be filled while it is built and be
    // const from then on. The language runs this initialisation once, and other threads that
    // arrive during it wait until it ends. For the same reason an add function must not call
    // ModuleStrings, directly or through a helper: entering the initialisation again from the same
    // thread is undefined behaviour. Sources should therefore take their texts from their own
    // data, as AddFrameStrings does with its static base.
    static const platform::StringTable table = [] {
        // One local table collects the texts of all sources. It is still changeable here, and no
        // other code can see it half filled, because callers get a reference only after the lambda
        // has returned.
        platform::StringTable t;
        // Sources run in list order, from "app" to "views3d", and each receives the same table by
        // reference, so the texts of earlier sources are already in it when a later one runs. As
        // the ids are meant to be distinct between sources, the order should not decide which text
        // an id gets.
        for (const SStringSource& source : ProgramStringSources())
            source.add(t);
        // Returned by value: the result initialises the static table, so nothing refers to the
        // local t after this point.
        return t;
    }();
    // The table lives until the program shuts down, so callers may keep the reference while the
    // program runs. Code that runs from the destructors of other static objects can't rely on it,
    // because statics are destroyed in the reverse order of their completed construction.
    return table;
}

// Gives the fixed application name, which DefaultReport in the command-line code uses as the
// caption of its message box. It doesn't read the string table, so calling it doesn't trigger the
// building of that table. The same word stands in the table as IDS_APP_TITLE, and the two are
// independent: a change of name has to be made in both places.
QString ModuleAppName()
{
    // QStringLiteral puts the characters into the program at compile time, so a call converts no
    // text and needs no heap memory for it.
    return QStringLiteral("Zelkor");
}

} // namespace zk
