// The string ids of the stored-data view, the filter dialogs, the filter history and the file
// merging: every id they use is named here once (the texts are in the program's string table and in
// DataFilesStrings.cpp). Ids the view framework (views/ViewStrings.h) and the windows
// (windows/WndStrings.h) name are used under their names: the hit parameters the windows name
// besides those below are wnds::IDS_PAR_AMP_MKV, IDS_PAR_ENERGY, IDS_PAR_COUNTS_DUR and
// dwnd::IDS_CHANNEL, IDS_THRESHOLD, IDS_P_AMP_RMS, IDS_P_MARSE, IDS_P_AMP_COUNTS,
// IDS_P_LN_AMP_COUNTS, IDS_P_BURST, IDS_P_LOC_X, IDS_P_LOC_Y, IDS_P_LOC_Z.
#pragma once

#include "platform/Win.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"

namespace zk::ids
{

// ---- Messages -----------------------------------------------------------------------------
constexpr UINT IDS_BAD_RANGE = 10001;         // "Указан неверный диапазон.\nИсправьте, пожалуйста."
using locwnd::IDS_LOAD_RESULT; // "Загрузить полученный файл?"
constexpr UINT IDS_SIZE_TOO_SMALL = 10005;    // characteristic size question (burst dialog)
constexpr UINT IDS_CHOOSE_FILTER = 10018;     // "Выберите параметры фильтрации!"
constexpr UINT IDS_NOT_FILTER_FILE = 214;     // "Неверный файл фильтров!"
constexpr UINT IDS_ENTER_CHAN_LIST = 160;     // "Введите список каналов!"
constexpr UINT IDS_BAD_CHAN_LIST = 134;       // "Неверный список каналов!"
constexpr UINT IDS_INPUT_ERROR = 151;         // "Ошибка ввода"
constexpr UINT IDS_OSC_NOT_FOUND = 135;       // oscillogram file not found, look for it?
constexpr UINT IDS_OSC_INCOMPATIBLE = 136;    // data and oscillogram files do not match
constexpr UINT IDS_UNSAVED_CONTINUE = 147;    // "Изменения в файле не сохранены!\nПродолжить?"
constexpr UINT IDS_UNSAVED_SAVE = 145;        // "Есть несохраненные данные.\nСохранить?"
constexpr UINT IDS_END_OPERATION = 178;       // "Завершить операцию?"
constexpr UINT IDS_DATA_DAMAGED = 20319;      // "Файл с измеренными данными содержит ошибку"

// ---- File dialogs -------------------------------------------------------------------------
constexpr UINT IDS_DATA_EXT = 10600;          // "zkd"
constexpr UINT IDS_DATA_SAVE_FILTER = 10601;  // "Данные Zelkor (*.zkd)|..."
constexpr UINT IDS_DATA_OPEN_FILTER = 10602;  // "Данные Zelkor (*.zkd, *.dat)|..."
constexpr UINT IDS_SDO_EXT = 10610;           // "osc"
constexpr UINT IDS_SDO_FILTER = 10611;        // "Данные Zelkor OSC (*.osc)|..."
constexpr UINT IDS_FLT_EXT = 10622;           // "flt"
constexpr UINT IDS_FLT_FILTER = 10623;        // "Файлы фильтров (*.flt)|..."

// ---- Common buttons -----------------------------------------------------------------------
using viewstr::IDS_CANCEL; // "Отмена"
using viewstr::IDS_OK;     // "OK"

// ---- Progress texts of the stored-data view -------------------------------------------------
constexpr UINT IDS_LOADING_HITS = 20213;   // "Загружаю импульсы..."
constexpr UINT IDS_LOADING_HEADER = 20214; // "Загружаю заголовок..."
constexpr UINT IDS_OPENING_FILE = 20215;   // "Открываю файл..."
constexpr UINT IDS_LOADING_DATA = 20216;   // "Загружаю данные..."
constexpr UINT IDS_WRITING_HITS = 20217;   // "Записываю импульсы..."
constexpr UINT IDS_SAVING_DATA = 20218;    // "Сохраняю данные..."

// ---- Burst-filter dialog labels in distance mode ---------------------------------------------
constexpr UINT IDS_PACK_SIZE_LABEL = 20376;     // "Характерный размер объекта (мм)"
constexpr UINT IDS_PACK_DISTANCE_LABEL = 20377; // "Наибольшее удаление между датчиками (мм)"

// ---- Parameter labels and column headers --------------------------------------------------
constexpr UINT IDS_PAR_NONE = 21000;         // "---Ничего---"
constexpr UINT IDS_PAR_AMP_ADC = 21001;      // "Амплитуда (ед.АЦП)"
using wnds::IDS_PAR_AMP_DB; // "Амплитуда (дБ)"
using wnds::IDS_PAR_COUNTS; // "Выбросы"
using wnds::IDS_PAR_DURATION; // "Длительность (мкс)"
constexpr UINT IDS_PAR_ENERGY_ADC = 21015;   // "Энергия (ед.АЦП^2)"
using wnds::IDS_PAR_ENERGY_DB; // "Энергия (дБ)"
using wnds::IDS_PAR_RISE; // "Время нарастания (мкс)"
constexpr UINT IDS_PAR_TIME = 21078;         // "Время"
constexpr UINT IDS_PAR_DATE = 21081;         // "Дата"
constexpr UINT IDS_PAR_NUMBER = 21082;       // "Номер"
using wnds::IDS_PAR_FREQUENCY; // "Частота (кГц)"
constexpr UINT IDS_PAR_DT = 21099;           // "РВП (мкс)"
constexpr UINT IDS_PAR_FLAG_A = 21100;       // "Флаг А"
constexpr UINT IDS_PAR_FLAG_D = 21101;       // "Флаг D"
constexpr UINT IDS_PAR_FLAG_O = 21102;       // "Флаг O"
constexpr UINT IDS_PAR_NOT_LOCATED = 21103;  // "Лок. *****"
constexpr UINT IDS_PAR_CLUSTER = 21104;      // "Событий в кластере"
constexpr UINT IDS_COL_FLAGS = 21105;        // "Флаги"
constexpr UINT IDS_COL_PACK_NUM = 21106;     // " № пачки"
constexpr UINT IDS_COL_X = 21107;            // "X (мм)"
constexpr UINT IDS_COL_Y = 21108;            // "Y (мм)"
constexpr UINT IDS_COL_Z = 21109;            // "Z (мм)"
constexpr UINT IDS_COL_V_DR = 21110;         // "V (м/с) |dR (мм)"
constexpr UINT IDS_COL_LOC_AMP = 21111;      // "ЛА (дБ(дБ/м))"
using wnds::IDS_PAR_AMAX_ARMS; // "Amax/Arms"
constexpr UINT IDS_COL_KIND = 21222;         // "Тип"
constexpr UINT IDS_HIT_KIND = 24126;         // "имп."

// ---- Burst-filter dialog ------------------------------------------------------------------
constexpr UINT IDS_PACK_CAPTION = 23229;       // "Параметры пачки импульсов АЭ"
constexpr UINT IDS_PACK_ACTION = 23232;        // "Действие фильтра"
constexpr UINT IDS_PACK_DELETE = 23233;        // "Удаление импульсов АЭ, относящихся к пачке"
constexpr UINT IDS_PACK_KEEP = 23234;          // "Сохранение импульсов АЭ, относящихся к пачке"
constexpr UINT IDS_PACK_SELECTION = 23235;     // "Параметры выделения пачки"
constexpr UINT IDS_PACK_DURATION = 23236;      // "Длительность пачки импульсов АЭ (мкс):"
constexpr UINT IDS_PACK_DEAD_TIME = 23237;     // "Мертвое время (мкс):"
constexpr UINT IDS_PACK_START_AMP = 23238;     // "Амплитуда стартового импульса не менее (дБ):"
constexpr UINT IDS_PACK_START_CHAN = 23239;    // "Канал стартового импульса пачки"
constexpr UINT IDS_PACK_ANY = 23240;           // "любой"
constexpr UINT IDS_PACK_FROM_LIST = 23241;     // "из списка:"
constexpr UINT IDS_PACK_LIST_HINT = 23242;     // channel list hint
constexpr UINT IDS_PACK_MEMBERS = 23243;       // "Импульсы АЭ, относящиеся к пачке"
constexpr UINT IDS_PACK_ALL = 23244;           // "Все импульсы АЭ"
constexpr UINT IDS_PACK_FIRST_PER_CHAN = 23245; // "Первый импульс АЭ по каждому каналу"
constexpr UINT IDS_PACK_MAX_PER_CHAN = 23246;  // "Импульс АЭ с максимальной амплитудой по каждому каналу"
constexpr UINT IDS_PACK_START_ONLY = 23247;    // "Первый (стартовый) импульс АЭ"

// ---- Stored-data view -----------------------------------------------------------------------
constexpr UINT IDS_VIEW_CAPTION = 23487;  // "Фильтрация"
constexpr UINT IDS_VIEW_CLOSE = 23488;    // "&Закрыть"
constexpr UINT IDS_VIEW_FILTER = 23489;   // "&Фильтр"
constexpr UINT IDS_VIEW_OPEN = 23490;     // "&Открыть"
constexpr UINT IDS_VIEW_LOAD = 23491;     // "Заг&рузить"
constexpr UINT IDS_VIEW_HEADER = 23492;   // "За&головок"
constexpr UINT IDS_VIEW_DELETE = 23493;   // "&Удалить"
constexpr UINT IDS_VIEW_SAVE = 23494;     // "&Сохранить"
constexpr UINT IDS_VIEW_PAGES = 23495;    // "Стр.       текущая                всего"
constexpr UINT IDS_VIEW_NEXT = 23496;     // "С&лед."
constexpr UINT IDS_VIEW_PREV = 23497;     // "&Пред."
constexpr UINT IDS_COPY_CSV = 32835;      // "Копировать в буфер обмена в csv-формате"
constexpr UINT IDS_COPY_TXT = 32836;      // "Копировать в буфер обмена в txt-формате\tCtrl+C"

// ---- Filtering parameters dialog ----------------------------------------------------------
constexpr UINT IDS_FLT_CAPTION = 23498;        // "Параметры фильтрации"
constexpr UINT IDS_FLT_ACTION = 23499;         // "Действие"
constexpr UINT IDS_FLT_DELETE = 23500;         // "Удаление записей, удовлетворяющих критериям"
constexpr UINT IDS_FLT_KEEP = 23501;           // "Сохранение записей, удовлетворяющих критериям"
constexpr UINT IDS_FLT_PRE_ACTIONS = 23502;    // "Действия пре-фильтра"
constexpr UINT IDS_FLT_NO_SAVE = 23503;        // "Не сохранять удаленные импульсы АЭ"
constexpr UINT IDS_FLT_NO_PROCESS = 23504;     // "Не обрабатывать удаленные импульсы АЭ"
constexpr UINT IDS_FLT_CLEAR = 23505;          // "Очистить"
constexpr UINT IDS_FLT_MORE = 23508;           // "Дополнительные действия"
constexpr UINT IDS_FLT_DEL_PARAM = 23509;      // "Удаление данных с параметрических входов"
constexpr UINT IDS_FLT_DEL_NOISE = 23510;      // "Удаление информации о шумах, командах и контроллерах"
constexpr UINT IDS_FLT_FORMULA = 23511;        // "Применить фильтрацию по формуле"
constexpr UINT IDS_FLT_REGION = 23512;         // "Применить фильтрацию по региону"
constexpr UINT IDS_FLT_COMMON = 23513;         // "Применить фильтрацию синфазной помехи"
constexpr UINT IDS_FLT_PACK = 23514;           // "Применить фильтрацию пачек импульсов АЭ"
constexpr UINT IDS_FLT_PACK_PARAMS = 23515;    // "Параметры пачки"
constexpr UINT IDS_FLT_PARAM = 23516;          // "Параметр"
constexpr UINT IDS_FLT_GE1 = 23517;            // "Больше или равно"
constexpr UINT IDS_FLT_LE1 = 23518;            // "Меньше или равно"
constexpr UINT IDS_FLT_GE2 = 23519;
constexpr UINT IDS_FLT_LE2 = 23520;
constexpr UINT IDS_FLT_GE3 = 23521;
constexpr UINT IDS_FLT_LE3 = 23522;
constexpr UINT IDS_FLT_OPERATION = 23523;      // "Операция"
constexpr UINT IDS_FLT_AND_OR = 23524;         // "И   ИЛИ"
constexpr UINT IDS_FLT_FORMULA_P1 = 23525;     // "Параметр"
constexpr UINT IDS_FLT_FORMULA_P2 = 23526;     // "Параметр"
constexpr UINT IDS_FLT_REGION_LINK = 23527;    // "И   ИЛИ"
constexpr UINT IDS_FLT_FORMULA_LINK = 23528;   // "И   ИЛИ"
constexpr UINT IDS_FLT_MAX_DT = 23529;         // "Макс. различие во временах прихода (мкс)"
constexpr UINT IDS_FLT_PACK_LINK = 23530;      // "И   ИЛИ"
constexpr UINT IDS_FLT_SAVE_FLT = 23531;       // "Сохранить .flt"
constexpr UINT IDS_FLT_LOAD_FLT = 23532;       // "Загрузить .flt"
constexpr UINT IDS_FLT_LONG_DUR = 23533;       // over-long duration condition
constexpr UINT IDS_FLT_LONG_DUR_LINK = 23534;  // "И   ИЛИ"

// ---- Filtering results dialog -----------------------------------------------------------------
constexpr UINT IDS_FST_CAPTION = 23449;      // "Результаты фильтрации"
constexpr UINT IDS_FST_OK = 23450;           // "OK"
constexpr UINT IDS_FST_SOURCE = 23451;       // "Исходный файл:"
constexpr UINT IDS_FST_RESULT = 23452;       // "Результирующий файл:"
constexpr UINT IDS_FST_CRITERIA = 23453;     // "Критерии"
constexpr UINT IDS_FST_STATE = 23454;        // "Состояние"
constexpr UINT IDS_FST_READ = 23455;         // "Прочитано записей"
constexpr UINT IDS_FST_SAVED = 23456;        // "Сохранено записей"
constexpr UINT IDS_FST_GE1 = 23457;          // "Больше или равно"
constexpr UINT IDS_FST_LE1 = 23458;          // "Меньше или равно"
constexpr UINT IDS_FST_PARAM = 23459;        // "Параметр"
constexpr UINT IDS_FST_OPERATION = 23460;    // "Операция"
constexpr UINT IDS_FST_AND_OR = 23461;       // "И   ИЛИ"
constexpr UINT IDS_FST_ACTION = 23462;       // "Действие"
constexpr UINT IDS_FST_DELETE = 23463;       // "Удаление записей, удовлетворяющих критериям"
constexpr UINT IDS_FST_KEEP = 23464;         // "Сохранение записей, удовлетворяющих критериям"
constexpr UINT IDS_FST_MORE = 24120;         // "Дополнительные действия"
constexpr UINT IDS_FST_DEL_PARAM = 23466;    // "Удаление данных с параметрических входов"
constexpr UINT IDS_FST_DEL_NOISE = 23467;    // "Удаление информации о шумах и командах"
constexpr UINT IDS_FST_GE2 = 23468;          // "Больше или равно"
constexpr UINT IDS_FST_LE2 = 23469;          // "Меньше или равно"
constexpr UINT IDS_FST_GE3 = 23470;          // "Больше или равно"
constexpr UINT IDS_FST_LE3 = 23471;          // "Меньше или равно"
constexpr UINT IDS_FST_FORMULA_LINK = 23472; // "И  ИЛИ"
constexpr UINT IDS_FST_P1 = 23473;           // "Параметр"
constexpr UINT IDS_FST_P2 = 23474;           // "Параметр"
constexpr UINT IDS_FST_FORMULA = 23475;      // "Фильтрация по формуле"
constexpr UINT IDS_FST_REGION_LINK = 23476;  // "И  ИЛИ"
constexpr UINT IDS_FST_REGION = 23477;       // "Фильтрация по региону"
constexpr UINT IDS_FST_COMMON_LINK = 23478;  // "И  ИЛИ"
constexpr UINT IDS_FST_MAX_DT = 23479;       // "Макс. различие во временах прихода (мкс)"
constexpr UINT IDS_FST_COMMON = 23480;       // "Фильтрация синфазной помехи"
constexpr UINT IDS_FST_PACK_PARAMS = 23481;  // "Параметры пачки"
constexpr UINT IDS_FST_PACK_LINK = 23482;    // "И  ИЛИ"
constexpr UINT IDS_FST_PACK = 23483;         // "Фильтрация пачек импульсов АЭ"
constexpr UINT IDS_FST_TO_GO = 23484;        // "Еще записей:"
constexpr UINT IDS_FST_LONG_LINK = 23485;    // "И  ИЛИ"
constexpr UINT IDS_FST_LONG = 23486;         // over-long duration condition

// ---- File merging ---------------------------------------------------------------------------
constexpr UINT IDS_MRG_CAPTION = 23554;       // "Объединение файлов"
constexpr UINT IDS_MRG_SOURCES = 23557;       // "Объединяемые файлы"
constexpr UINT IDS_MRG_ADD = 23558;           // "Добавить"
constexpr UINT IDS_MRG_REPLACE = 23559;       // "Заменить"
constexpr UINT IDS_MRG_DELETE = 23560;        // "Удалить"
constexpr UINT IDS_MRG_KIND = 23561;          // "Тип"
constexpr UINT IDS_MRG_TEMPLATE = 23562;      // "Шаблон"
constexpr UINT IDS_MRG_SET = 23563;           // "Задать"
constexpr UINT IDS_MRG_TO_LIST = 23564;       // "В список"
constexpr UINT IDS_MRG_CONFIRM = 23565;       // "Подтвердить"
constexpr UINT IDS_MRG_TO_RESULT = 23566;     // "В результат"
constexpr UINT IDS_MRG_DATA_RESULT = 23567;   // "Результирующий zkd-файл:"
constexpr UINT IDS_MRG_BROWSE_DATA = 23568;   // "Обзор"
constexpr UINT IDS_MRG_SDO_RESULT = 23569;    // "Результирующий osc-файл:"
constexpr UINT IDS_MRG_BROWSE_SDO = 23570;    // "Обзор"
constexpr UINT IDS_MRG_COL_DATA = 20138;      // "Имя файла Zkd"
constexpr UINT IDS_MRG_COL_START = 20139;     // "Начальное время"
constexpr UINT IDS_MRG_COL_STOP = 20140;      // "Конечное время"
constexpr UINT IDS_MRG_COL_LENGTH = 20141;    // "Размер файла (байт)"
constexpr UINT IDS_MRG_COL_DATA_LEN = 20142;  // "Размер данных (байт)"
constexpr UINT IDS_MRG_COL_SDO = 20143;       // "Имя файла OSC"
constexpr UINT IDS_MRG_COL_SDO_LEN = 20144;   // "Размер OSC-данных (байт)"
constexpr UINT IDS_MRG_COL_FRAMES = 20145;    // "Число кадров"
constexpr UINT IDS_MRG_CHANNELS = 20146;      // " Различное число каналов"
constexpr UINT IDS_MRG_FILE = 20147;          // "Файл "
constexpr UINT IDS_MRG_LISTED = 20148;        // " уже есть в списке"
constexpr UINT IDS_MRG_OTHER_TIME = 20149;    // "Файлы %s и %s\nполучены в разное время!"
constexpr UINT IDS_MRG_ADD_CAPTION = 20150;   // "Подтверждение добавления файла"
constexpr UINT IDS_MRG_DONE = 20151;          // "Объединение файлов успешно завершено"
constexpr UINT IDS_MRG_TOO_LARGE = 20154;     // "Размер результирующего файла\n%s\nбудет %lu > %lu байт"
constexpr UINT IDS_MRG_DATA_STAGE = 20155;    // "Объединение файлов данных..."
constexpr UINT IDS_MRG_SDO_STAGE = 20156;     // "Объединение файлов осциллограмм..."
constexpr UINT IDS_MRG_DEL_CAPTION = 20157;   // "Подтверждение удаления из списка"
constexpr UINT IDS_MRG_DEL_QUESTION = 20158;  // "Удалить выделенные файлы?"
constexpr UINT IDS_MRG_VERSIONS = 10100;      // "Файлы разных версий не пригодны для объединения!"
constexpr UINT IDS_MRG_UNFIT = 10101;         // "Файлы:\n%s\nи\n%s\nне пригодны для объединения!%s"

// ---- Texts of this program that the system's table lacks (29900 on) ---------------------------
constexpr UINT IDS_MRG_RESULT_LISTED = 29900; // the merge's result is one of its sources
constexpr UINT IDS_RESULT_IS_SOURCE = 29901;  // a filter result would overwrite its source
constexpr UINT IDS_RESULTS_EQUAL = 29902;     // the data and oscillogram results are one file
constexpr UINT IDS_MRG_PARTIAL = 29903;       // the merge was ended by the operator: results partial
constexpr UINT IDS_FLT_CANCELLED = 29904;     // the filter pass was cancelled, nothing written
constexpr UINT IDS_FLT_PROGRESS = 29905;      // progress caption of the filter pass
constexpr UINT IDS_FLT_COUNTING = 29906;      // status of the preparatory pass
constexpr UINT IDS_FLT_WRITING_SDO = 29907;   // status of the oscillogram copy
constexpr UINT IDS_SOURCE_CUT = 29908;        // a source's record stream ends inside a record
constexpr UINT IDS_MRG_PARTIAL_END = 29909;   // where a partial merge result ends
constexpr UINT IDS_MRG_PARTIAL_EMPTY = 29910; // a partial merge result without records

} // namespace zk::ids
