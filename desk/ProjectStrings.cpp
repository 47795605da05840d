/*
 * Adds the texts of the project dialogs, page manager, hot keys dialog and calibration question to
 * a string table. The texts are templates as well as labels: code that loads one fills in %s, as
 * CProjectDlg::Validate does with the project's name, and an ampersand marks the access key of a
 * label or menu item.
 */
#include "DeskStrings.h"

#include <QString>

#include <utility>

namespace prj
{

void AddProjectStrings(platform::StringTable& table)
{
    // The four file labels are looked up by CProjectDlg as IDS_NEW_PROJECT_LOC_FILE plus 0 to 3,
    // so their numbers must stay consecutive, whatever the order of the rows here. In the text for
    // a taken hot key the first %s is the key combination and the second the command, an order a
    // reworded text has to keep. The calibration pieces begin with a line break because they
    // continue a text that comes before them.
    static const std::pair<uint32_t, const char*> entries[] = {
        // Projects.
        {IDS_NO_PAGES, "Количество страниц не может быть нулевым!"},
        {IDS_BAD_PROJECT_NAME, "Недопустимое имя проекта: %s!"},
        {IDS_PROJECT_FILTER, "Проекты Zelkor (*.zkp)|*.zkp|Все файлы (*.*)|*.*||"},
        {IDS_CANNOT_SET_DIR, "Невозможно установить текущий каталог: %s!"},
        {IDS_NEW_PROJECT_TITLE, "Установки нового проекта"},
        {IDS_NEW_PROJECT_CREATE, "Создать"},
        {IDS_NEW_PROJECT_NAME, "&Имя:"},
        {IDS_NEW_PROJECT_PATH, "&Путь:"},
        {IDS_NEW_PROJECT_BROWSE, "Обзор"},
        {IDS_NEW_PROJECT_LOC_FILE, "Файл &локации:"},
        {IDS_NEW_PROJECT_SPEED_FILE, "Файл &скорости:"},
        {IDS_NEW_PROJECT_LOAD_FILE, "Файл &нагружения:"},
        {IDS_NEW_PROJECT_CONFIG_FILE, "&Файл настроек:"},
        {IDS_PROJECT_OPEN, "&Открыть"},
        {IDS_PROJECT_EDIT, "&Редактировать"},
        {IDS_PROJECT_INSERT, "&Вставить..."},
        {IDS_PROJECT_DELETE, "&Удалить"},
        // Page manager.
        {IDS_PAGE_MAN_TITLE, "Менеджер страниц"},
        {IDS_PAGE_MENU, "&Страница"},
        {IDS_PAGE_ADD, "&Добавить..."},
        {IDS_PAGE_DELETE, "&Удалить"},
        {IDS_PAGE_RENAME, "&Переименовать..."},
        {IDS_PAGE_CLEAR, "&Очистить"},
        {IDS_PAGE_FILL, "&Наполнить"},
        {IDS_PAGE_WINDOW_MENU, "&Окно"},
        {IDS_PAGE_ADD_WINDOW, "&Добавить на страницу"},
        {IDS_PAGE_REMOVE_WINDOW, "&Удалить со страницы"},
        // Hot keys.
        {IDS_HOTKEY_TITLE, "Настройка горячих клавиш"},
        {IDS_HOTKEY_CLOSE, "Закрыть"},
        {IDS_HOTKEY_CATEGORIES, "Категории:"},
        {IDS_HOTKEY_COMMANDS, "Команды:"},
        {IDS_HOTKEY_KEY, "Горячая клавиша:"},
        {IDS_HOTKEY_ASSIGN, "Назначить"},
        {IDS_HOTKEY_TAKEN, "Сочетание %s уже назначено команде \"%s\".\nНазначить его этой команде?"},
        {IDS_HOTKEY_REFUSED, "Сочетание %s не может быть горячей клавишей программы."},
        // The calibration start question (its first line belongs to the calibration's texts).
        {IDS_CALIBR_ASK_START, "\nУверены, что хотите начать калибровку?"},
        {IDS_CALIBR_ASK_YES_NO,
         "\n(Да) - всё равно начать,\n(Нет) - перейти к настройке (тесту) калибровки,"},
        {IDS_CALIBR_ASK_CANCEL, "\n(Отмена) - отменить операцию."},
    };
    // The literals are stored as UTF-8 bytes, so they are decoded explicitly here; reading them as
    // Latin-1 would garble the Cyrillic.
    for (const auto& e : entries)
        table.Add(e.first, QString::fromUtf8(e.second));
}

} // namespace prj
