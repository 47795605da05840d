/*
 * Registers the Russian interface texts of the alarm editor and manager, the shelf markers, the
 * synchronised text view and the channel panel in a string table that the caller supplies. Each
 * text is paired with a numeric id, and windows such as the alarm manager ask for it by that id.
 * It therefore has to run before those windows load their texts.
 */
#include "DeskStrings.h"

#include "app/ProgramIds.h"

#include <QString>

#include <utility>

namespace desk
{

void AddDeskStrings(platform::StringTable& table)
{
    // Some entries have a form that their users depend on. File filters are pairs of label and
    // pattern divided by "|" and closed by "||". Placeholders such as %d, %s and %i are stored
    // unfilled, so a changed text has to keep their kind and order. The alarm manager reaches its
    // headings as IDS_ALARM_COLUMN0 plus 0 to 8, so the ids of the other eight columns have to
    // follow that one without a gap; the last heading is number 8.
    static const std::pair<uint32_t, const char*> entries[] = {
        // Alarm editor.
        {ids::IDS_ALARM_NO_NOTICE, "Выберите параметры тревоги и способ оповещения!"},
        {IDS_WAV_EXT, "wav"},
        {IDS_WAV_FILTER, "Звуковые файлы (*.wav)|*.wav|Все файлы (*.*)|*.*||"},
        {IDS_ALARM_EDIT_TITLE, "Настройка параметров тревоги"},
        {IDS_ALARM_ACTIVE, "Активировать тревогу:"},
        {IDS_ALARM_MARKER, "Установить маркер во временных окнах"},
        {IDS_ALARM_SOUND_GROUP, "Звук"},
        {IDS_ALARM_SOUND_ON, "Использовать звуковой сигнал"},
        {IDS_ALARM_SOUND_FILE, "Имя звукового файла:"},
        {IDS_ALARM_PLAY, "Проба"},
        {IDS_ALARM_BROWSE, "Обзор"},
        {IDS_ALARM_PICTURE_GROUP, "Отображение на картинке"},
        {IDS_ALARM_SECTION_ON, "Использовать локационный участок"},
        {IDS_ALARM_LOC_GROUP, "Лок. группа:"},
        {IDS_ALARM_CHOOSE, "Выбрать"},
        {IDS_ALARM_SECTION, "Участок:"},
        {IDS_ALARM_ACTION, "Действие:"},
        {IDS_ALARM_LIGHT, "Засветить"},
        {IDS_ALARM_PUT_OUT, "Погасить"},
        {IDS_ALARM_PUT_OUT_ALL, "Погасить всё"},
        {IDS_ALARM_SHELF, "Активировать на полке"},
        {IDS_ALARM_SHELF_SETTINGS, "Настройки"},
        {IDS_ALARM_OPERATION, "Операция"},
        {IDS_ALARM_AND_OR, "И  ИЛИ"},
        {IDS_ALARM_PARAM, "Параметр"},
        {IDS_ALARM_GE1, "Больше или равно"},
        {IDS_ALARM_LE1, "Меньше или равно"},
        {IDS_ALARM_GE2, "Больше или равно"},
        {IDS_ALARM_LE2, "Меньше или равно"},
        {IDS_ALARM_GE3, "Больше или равно"},
        {IDS_ALARM_LE3, "Меньше или равно"},
        {IDS_ALARM_CHANNELS, " Номера АЭ-каналов"},
        // Alarm manager.
        {IDS_ALR_EXT, "alr"},
        {IDS_ALR_FILTER, "Файлы настройки тревог (*.alr)|*.alr|Все файлы ( *.* )|*.*||"},
        {IDS_ALARM_COLUMN0, "Вкл."},
        {IDS_ALARM_COL_NAME, "Название тревоги"},
        {IDS_ALARM_COL_SOUND, "Звук"},
        {IDS_ALARM_COL_SOUND_FILE, "Звуковой файл"},
        {IDS_ALARM_COL_MARKER, "Маркер"},
        {IDS_ALARM_COL_PICTURE, "Картинка"},
        {IDS_ALARM_COL_WINDOW, "Окно"},
        {IDS_ALARM_COL_ZONE, "Зона"},
        {IDS_ALARM_COL_SHELF, "Вкл."},
        {IDS_ALARM_MAN_TITLE, "Менеджер тревог"},
        {IDS_ALARM_EDIT, "Изменить"},
        {IDS_ALARM_ADD, "Добавить..."},
        {IDS_ALARM_REMOVE, "Удалить"},
        {IDS_ALARM_SELECT_ALL, "Выделить все"},
        {IDS_ALARM_COPY, "Скопировать"},
        {IDS_ALARM_LOAD, "Загрузить .alr"},
        {IDS_ALARM_SAVE, "Сохранить .alr"},
        // Alarm markers of the shelf events.
        {IDS_ON_SHELF, "На полке"},
        {IDS_OFF_SHELF, "Не на полке"},
        // Synchronised text view.
        {IDS_SYNC_TITLE, "Синхронный текстовый просмотр импульсов АЭ"},
        // Channel panel.
        {ids::IDS_LINE_HEADER, "ЛИНИЯ %d"},
        {ids::IDS_BOARD_HEADER, "ПЛАТА %d"},
        {IDS_LINE_LABEL, "линия %d"},
        {ids::IDS_INPUT_HEADER, "ВХОД %d"},
        {IDS_PANEL_ERRORS, "Ошибка кнопки"},
        {IDS_VIEW_BUTTON_ERROR, "Ошибка кнопки View"},
        {IDS_SDO_BUTTON_ERROR, "Ошибка кнопки SDO"},
        {IDS_COLORS_ERROR, "Ошибка цветов"},
        {IDS_FRAMES_ERROR, "Ошибка фреймов"},
        {IDS_NAMES_ERROR, "Ошибка названий"},
        {IDS_ERRORS_ERROR, "Ошибка ошибок"},
        {IDS_CALIBR_SWITCH, "Переключение калибратора"},
        {IDS_CHANNEL_HINT, "%s %i-го канала%s"},
    };
    // The literals are decoded as UTF-8, so the compiler has to emit them in that encoding or the
    // Cyrillic texts come out garbled.
    for (const auto& e : entries)
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace desk
