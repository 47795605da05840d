/*
 * Supplies the wording of the data windows, their axis strips, menus and dialogs as rows pairing a
 * numeric id with a text. The rows are private to this source file, and the one way out is
 * AddViewStrings, which walks them in order, converts each text from UTF-8 and hands it to the
 * string table it is given. Nothing is kept between calls, so every table that should know these
 * texts needs its own call before one of them is looked up. A few ids of the header have no row
 * here, because their text belongs to the program's own table.
 */
#include "ViewStrings.h"

#include <iterator>
#include <utility>

namespace
{

using namespace viewstr;

// Some texts are formats, and their placeholders are a contract with the code that fills them in.
// Most use printf conversions, whose order and types must match the arguments: with 40.0, "%.1f"
// in the threshold text gives 40.0, while "%.f" in a legend line gives 40, and "%-4s" pads a
// shorter name on the right to four characters. The two range messages use numbered %1 and %2
// instead, so 1 and 10 read "от 1 до 10". In file filters, bars separate each label from its
// patterns and a double bar ends the list; in menu texts, & marks the access key and a tab
// precedes the shortcut.
const std::pair<uint32_t, const char*> kViewStrings[] = {
    // Message boxes.
    {IDS_NO_MEMORY, "Failed to allocate memory."},
    {IDS_SAME_COLOURS, "Warning. Background color is \nthe same as foreground."},
    {IDS_TOO_MANY_DIVISIONS, "Слишком много делений шкалы.\nУменьшить до %lu?"},
    {IDS_CANNOT_REGISTER, "Невозможно зарегистрировать окно."},
    {IDS_RANGE_ORDER,
     "Минимальное значение не может быть больше или равно максимальному.\nПожалуйста, исправьте!"},
    {IDS_TICKS_NO_MEMORY,
     "Невозможно выделить требуемое количество памяти.\nНекоторые функции будут недоступны."},
    {IDS_BAD_SCROLL_WIDTH, "Недопустимое значение участка скроллинга!"},
    {IDS_CANNOT_CREATE_VIEW, "Невозможно создать окно View"},
    {IDS_CANNOT_CREATE_WND, "Невозможно создать окно CMyWnd"},

    // Axis titles and the parts of view titles the axes rewrite.
    {IDS_NO_TITLE, "Без названия"},
    {IDS_OSC_ADC_TITLE, "Осциллограмма (ед.АЦП)/Время (мкс)"},
    {IDS_OSC_MKV_TITLE, "Осциллограмма (мкВ)/Время (мкс)"},
    {IDS_OSC_DB_TITLE, "Осциллограмма (дБ)/Время (мкс)"},
    {IDS_TIME_SEC, "Время (с)"},
    {IDS_TIME_MIN, "Время (мин)"},
    {IDS_TIME_HOUR, "Время, (ч)"},

    // The axis strip's menu.
    {IDS_SCALE_PROPERTIES, "Свойства"},
    {IDS_SCALE_HIDE, "Убрать шкалу"},
    {IDS_SCALE_SHOW_OTHER, "Показать другую шкалу"},

    // The axis settings dialog.
    {IDS_SCALE_DLG_CAPTION, "Параметры шкалы"},
    {IDS_SCALE_DLG_TYPE, "Тип"},
    {IDS_SCALE_DLG_LINEAR, "Линейная"},
    {IDS_SCALE_DLG_LOG, "Логарифмическая"},
    {IDS_SCALE_DLG_RANGE, "Диапазон"},
    {IDS_SCALE_DLG_AUTO, "Авто"},
    {IDS_SCALE_DLG_AUTO_DIVISIONS, "Авто"},
    {IDS_SCALE_DLG_RANGE_TO_ALL, "Применить ко всем"},
    {IDS_SCALE_DLG_SCALE_COLOUR, "Цвет шкалы"},
    {IDS_SCALE_DLG_BACK_COLOUR, "Цвет фона"},
    {IDS_SCALE_DLG_COLOURS_TO_ALL, "Применить ко всем"},
    {IDS_SCALE_DLG_VISIBLE, "Показывать"},
    {IDS_SCALE_DLG_AUTO_MINOR, "Авто"},
    {IDS_SCALE_DLG_THRESHOLD, "Показывать порог"},
    {IDS_SCALE_DLG_AUTO_FROM, "Авто"},
    {IDS_SCALE_DLG_FROM, "От:"},
    {IDS_SCALE_DLG_TO, "До:"},
    {IDS_SCALE_DLG_SHOW, "Отображение"},
    {IDS_SCALE_DLG_DIVISIONS, "Деления:"},
    {IDS_SCALE_DLG_MINOR, "Minor:"},
    {IDS_SCALE_DLG_AMP_UNITS, "Ед. измерения"},
    {IDS_SCALE_DLG_TIME_UNITS, "Ед. измерения"},
    {IDS_SCALE_DLG_TIME_TO_ALL, "Прим. ко всем"},
    {IDS_SCALE_DLG_SEC, "сек."},
    {IDS_SCALE_DLG_MIN, "мин."},
    {IDS_SCALE_DLG_HOUR, "часы"},
    {IDS_SCALE_DLG_MARKER, "Маркер"},
    {IDS_SCALE_DLG_SCROLLING, "Скроллинг  участка (с):"},
    {IDS_SCALE_DLG_NORMALISE, "Нормировка"},
    {IDS_SCALE_DLG_ADC, "Ед. АЦП"},
    {IDS_SCALE_DLG_MKV, "мкВ"},
    {IDS_SCALE_DLG_DB, "дБ"},

    // The plot area.
    {IDS_THRESHOLD_DB, "Порог = %.1f дБ"},
    {IDS_LEGEND_AMP, " %-4s  %.f дБ:%.1f мкВ"},
    {IDS_LEGEND_FREQ, " %-4s  %.f кГц"},
    {IDS_SMOOTHING, "Сглаживание №"},
    {IDS_LOC_DISTANCE, "Расстояние (мм):"},
    {IDS_LOC_SPEED, "Скорость (м/с):"},
    {IDS_LOC_ATTEN, "Затухание (дБ/м):"},
    {IDS_EXPORT_CHANNEL, "Канал"},

    // The plot area's context menu.
    {IDS_MENU_PROPERTIES, "&Свойства"},
    {IDS_MENU_PULSES, "&Показать импульсы"},
    {IDS_MENU_SCALE_X, "Шкала X"},
    {IDS_MENU_SCALE_Y, "Шкала Y"},
    {IDS_MENU_SCALE_Z, "Шкала Z"},
    {IDS_MENU_SCALE_Y2, "Вторая шкала Y"},
    {IDS_MENU_EXPORT, "Экспорт графика"},
    {IDS_MENU_EXPORT_MARKERS, "Экспорт маркеров"},
    {IDS_MENU_COPY, "Копировать\tCtrl+C"},

    // The window-parameters dialog.
    {IDS_GSETUP_CAPTION, "Параметры окна"},
    {IDS_GSETUP_SCALE_GROUP, "Шкала"},
    {IDS_GSETUP_SCALE_X, "Шкала X"},
    {IDS_GSETUP_SCALE_Y, "Шкала Y"},
    {IDS_GSETUP_SCALE_Z, "Шкала Z"},
    {IDS_GSETUP_SCALE_Y2, "Шкала Y2"},
    {IDS_GSETUP_GRID_GROUP, "Сетка"},
    {IDS_GSETUP_GRID_X, "Сетка по X"},
    {IDS_GSETUP_GRID_Y, "Сетка по Y"},
    {IDS_GSETUP_GRID_Z, "Сетка по Z"},
    {IDS_GSETUP_TYPE_GROUP, "Тип графиков"},
    {IDS_GSETUP_LINES, "Линии"},
    {IDS_GSETUP_POINTS, "Точки"},
    {IDS_GSETUP_OVERLAY_GROUP, "Наложение"},
    {IDS_GSETUP_LINE, "Линия"},
    {IDS_GSETUP_PICTURE, "Графика"},
    {IDS_GSETUP_BACK_COLOUR, "Цвет фона"},
    {IDS_GSETUP_APPLY_ALL, "Прим. ко всем"},
    {IDS_GSETUP_LINE_COLOUR, "Цвет линии"},
    {IDS_GSETUP_OBJECT_COLOUR, "Цвет объекта"},
    {IDS_GSETUP_LOC_GROUP, "Локация"},
    {IDS_GSETUP_CLEAR, "Очистить"},
    {IDS_GSETUP_RESTORE, "Вернуть"},
    {IDS_GSETUP_CLUSTER_GROUP, "Кластеризация"},
    {IDS_GSETUP_SMOOTH, "Сгладить"},
    {IDS_GSETUP_UNDO, "Вернуть"},
    {IDS_GSETUP_MESH, "Сетка"},
    {IDS_GSETUP_SMOOTH_RADIUS, "Параметр\nсглаж."},

    // The imported-graphics dialog.
    {IDS_PICTURE_FILTER, "Графические файлы (*.emf, *.wmf, *.png, *.jpg, "
                         "*.bmp)|*.emf;*.wmf;*.png;*.jpg;*.bmp|Все файлы ( *.* )|*.*||\n"},
    {IDS_PICTURE_EXT, "*.emf;*.wmf"},
    {IDS_MESH_FILTER, "Файлы 3D-графики (*.ase)|*.ase|Все файлы ( *.* )|*.*||"},
    {IDS_PICTURE_CAPTION, "Настройка импортируемой графики"},
    {IDS_PICTURE_SHOW, "Показывать импортированную графику"},
    {IDS_PICTURE_BROWSE, "Обзор"},
    {IDS_PICTURE_FILE_GROUP, "Имя графического файла"},
    {IDS_PICTURE_PLACE_GROUP, "Координатная привязка"},
    {IDS_PICTURE_SHIFT_GROUP, "Сдвиг"},
    {IDS_PICTURE_SHIFT_X, "по оси X:"},
    {IDS_PICTURE_SHIFT_Y, "по оси Y:"},
    {IDS_PICTURE_SIZE_GROUP, "Размеры"},
    {IDS_PICTURE_SIZE_H, "горизонтальный:"},
    {IDS_PICTURE_SIZE_V, "вертикальный:"},
    {IDS_PICTURE_KEEP, "соблюсти пропорцию"},

    // The additional-line dialog.
    {IDS_LINE_CAPTION, "Настройка дополнительной линии"},
    {IDS_LINE_SHOW, "Показывать дополнительную линию"},
    {IDS_LINE_ALL_WINDOWS, "Применить ко всем окнам зависимости \nот времени."},
    {IDS_LINE_FROM_FILE, "... из файла:"},
    {IDS_LINE_FROM_INPUT, "... с параметрического входа модуля:"},
    {IDS_LINE_BROWSE, "Обзор"},
    {IDS_LINE_COLOUR, "Цвет"},
    {IDS_LINE_SOURCE_GROUP, "Получить данные ..."},
    {IDS_LINE_THICKNESS, "Толщина:"},
    {IDS_LINE_PARAMS_GROUP, "Параметры линии"},
    {IDS_LINE_NAME, "Наименование:"},
    {IDS_LINE_EXT, "*.csv"},
    {IDS_LINE_FILTER,
     "Табличные файлы (*.csv)|*.csv|Текстовые файлы (*.txt, *.nag)|*.txt;*.nag|Все файлы ( *.* )|*.*||"},
    {IDS_LINE_READ, "Название: %s\n%ld строк данных считано из файла.\nМинимальное значение = "
                    "%.2f,\nмаксимальное значение = %.2f."},
    // Shared buttons, input messages and the length units' labels.
    {IDS_OK, "OK"},
    {IDS_CANCEL, "Отмена"},
    {IDS_UNIT_MM, "(мм)"},
    {IDS_UNIT_CM, "(см)"},
    {IDS_UNIT_DM, "(дм)"},
    {IDS_UNIT_M, "(м)"},
    {IDS_PARSE_INT, "Введите целое число."},
    {IDS_PARSE_REAL, "Введите число."},
    {IDS_PARSE_INT_RANGE, "Введите целое число в диапазоне от %1 до %2."},
    {IDS_PARSE_REAL_RANGE, "Введите число в диапазоне от %1 до %2."},
    {IDS_PARSE_UINT, "Введите положительное целое число."},
};

} // namespace

// Adds to whatever the table already holds and clears nothing, so it can be combined with other
// pieces of a string table. The ids share one number space with those pieces, so a new id has to
// be unused there as well as in this list. A text becomes available by having a row; declaring its
// id in the header is not enough. The order of the rows matters only if an id occurs twice, since
// both would be passed to Add and the table decides which one counts.
void AddViewStrings(platform::StringTable& table)
{
    // The literals are plain char strings holding Cyrillic, so the compiler has to store them as
    // UTF-8 for fromUtf8 to read them back; in another encoding the Russian letters would come out
    // as replacement characters. The conversion runs up to the terminating zero and builds a new
    // QString, so line breaks and tabs inside a text survive. For example, the row of IDS_TIME_SEC
    // becomes a call of Add with 21077 and "Время (с)". Binding by reference reads the pairs in
    // place.
    for (const auto& [id, text] : kViewStrings)
        table.Add(id, QString::fromUtf8(text));
}
