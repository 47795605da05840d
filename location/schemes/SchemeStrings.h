// The texts of the location-scheme dialogs: their string ids, named once, and the entries they add
// to the program's string table (the program's table takes them in with AddSchemeStrings; a test
// program builds its table from the same entries).
#pragma once

#include "location/setup/SetupStrings.h"
#include "platform/StringTable.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace schemes
{

// The set-up dialogs' names: the shared texts (OK, Cancel, "Ошибка ввода", "%s", the channel
// selection list) and the texts of this table the set-up dialogs use too.
using namespace locsetup;

// Vessel channel selections, the vessel-scheme frame.
constexpr uint32_t IDS_VSEL_CAPTION = 23792;
constexpr uint32_t IDS_VSEL_LEFT_BOX = 23795;
constexpr uint32_t IDS_VSEL_LEFT_IN = 23796;
constexpr uint32_t IDS_VSEL_LEFT_COUNT = 23797;
constexpr uint32_t IDS_VSEL_LEFT_LIST = 23798;
constexpr uint32_t IDS_VSEL_LEFT_EDIT = 23799;
constexpr uint32_t IDS_VSEL_LEFT_CENTRE = 23800;
constexpr uint32_t IDS_VSEL_LEFT_HEIGHT = 23801;
constexpr uint32_t IDS_VSEL_SHELL_BOX = 23802;
constexpr uint32_t IDS_VSEL_SHELL_COUNT = 23803;
constexpr uint32_t IDS_VSEL_SHELL_LIST = 23804;
constexpr uint32_t IDS_VSEL_SHELL_EDIT = 23805;
constexpr uint32_t IDS_VSEL_BELTS = 23806;
constexpr uint32_t IDS_VSEL_EDGES = 23807;
constexpr uint32_t IDS_VSEL_RIGHT_BOX = 23808;
constexpr uint32_t IDS_VSEL_RIGHT_IN = 23809;
constexpr uint32_t IDS_VSEL_RIGHT_COUNT = 23810;
constexpr uint32_t IDS_VSEL_RIGHT_LIST = 23811;
constexpr uint32_t IDS_VSEL_RIGHT_EDIT = 23812;
constexpr uint32_t IDS_VSEL_RIGHT_CENTRE = 23813;
constexpr uint32_t IDS_VSEL_RIGHT_HEIGHT = 23814;
constexpr uint32_t IDS_VSEL_ANT_BOX = 23815;
constexpr uint32_t IDS_VSEL_ANT_TRIANGULAR = 23816;
constexpr uint32_t IDS_VSEL_ANT_QUADRANGULAR = 23817;
constexpr uint32_t IDS_VSEL_ANT_ARBITRARY = 23818;
constexpr uint32_t IDS_VSEL_POS_BOX = 23819;
constexpr uint32_t IDS_VSEL_HORIZONTAL = 23820;
constexpr uint32_t IDS_VSEL_VERTICAL = 23821;
constexpr uint32_t IDS_VSEL_NONE = 20032; // "Нет" (no centre channel)
constexpr uint32_t IDS_HSEL_NONE = 20066; // "Нет" (no centre channel)
// Refusals of the vessel channel selections (with a %d value where they have one).
constexpr uint32_t IDS_BAD_BELTS = 10019; // "Невозможно использовать %d поясов локации!\n"
constexpr uint32_t IDS_EDGE_BELT = 10020; // "%d пояс не может быть размещен по краям!\n"
constexpr uint32_t IDS_FEW_PER_BELT = 10021; // "Недостаточно датчиков для формирования %d ..."
constexpr uint32_t IDS_FEW_ON_HEAD1 = 10022;
constexpr uint32_t IDS_FEW_ON_HEAD2 = 10023;
constexpr uint32_t IDS_TOO_FEW = 152; // "Выбрано слишком мало каналов."
constexpr uint32_t IDS_CSEL_CAPTION = 24105;
constexpr uint32_t IDS_CSEL_COUNT = 24108;
constexpr uint32_t IDS_CSEL_LIST = 24109;
constexpr uint32_t IDS_CSEL_EDIT = 24110;
constexpr uint32_t IDS_CSEL_BELTS = 24111;
constexpr uint32_t IDS_CSEL_ANT_BOX = 24112;
constexpr uint32_t IDS_CSEL_ANT_TRIANGULAR = 24113;
constexpr uint32_t IDS_CSEL_ANT_QUADRANGULAR = 24114;
constexpr uint32_t IDS_CSEL_ANT_ARBITRARY = 24115;
constexpr uint32_t IDS_CSEL_POS_BOX = 24116;
constexpr uint32_t IDS_CSEL_HORIZONTAL = 24117;
constexpr uint32_t IDS_CSEL_VERTICAL = 24118;
constexpr uint32_t IDS_HSEL_CAPTION = 23650;
constexpr uint32_t IDS_HSEL_EDIT = 23653;
constexpr uint32_t IDS_HSEL_ANT_TRIANGULAR = 23654;
constexpr uint32_t IDS_HSEL_ANT_QUADRANGULAR = 23655;
constexpr uint32_t IDS_HSEL_COUNT = 23656;
constexpr uint32_t IDS_HSEL_LIST = 23657;
constexpr uint32_t IDS_HSEL_CENTRE = 23658;
constexpr uint32_t IDS_HSEL_ANT_BOX = 23659;
constexpr uint32_t IDS_SSEL_CAPTION = 23058;
constexpr uint32_t IDS_SSEL_COUNT = 23061;
constexpr uint32_t IDS_SSEL_LIST = 23062;
constexpr uint32_t IDS_SSEL_LAYOUT_BOX = 23063;
constexpr uint32_t IDS_SSEL_LAYOUT_SECTOR = 23064;
constexpr uint32_t IDS_SSEL_LAYOUT_CUBIC = 23065;
constexpr uint32_t IDS_SSEL_LAYOUT_ARBITRARY = 23066;
constexpr uint32_t IDS_SSEL_EDIT = 23067;
constexpr uint32_t IDS_SSEL_SECTOR_BOX = 23068;
constexpr uint32_t IDS_SSEL_BELTS = 23069;
constexpr uint32_t IDS_SSEL_TOP = 23070;
constexpr uint32_t IDS_SSEL_BOTTOM = 23071;
constexpr uint32_t IDS_SSEL_ANT_BOX = 23072;
constexpr uint32_t IDS_SSEL_ANT_TRIANGULAR = 23073;
constexpr uint32_t IDS_SSEL_ANT_QUADRANGULAR = 23074;
constexpr uint32_t IDS_SSEL_ANT_ARBITRARY = 23075;
constexpr uint32_t IDS_VESSEL_CAPTION = 23755;
constexpr uint32_t IDS_VES_OPTIONS = 23758;
constexpr uint32_t IDS_VES_FILTER = 23759;
constexpr uint32_t IDS_VES_VELOCITY = 23760;
constexpr uint32_t IDS_VES_CUTOFF = 23761;
constexpr uint32_t IDS_VES_IMAGE_SIZE = 23762;
constexpr uint32_t IDS_VES_PARAMS_BOX = 23763;
constexpr uint32_t IDS_VES_AUTO = 23764;
constexpr uint32_t IDS_VES_CHANNEL_LABEL = 23765;
constexpr uint32_t IDS_VES_OFFSET_X = 23767;
constexpr uint32_t IDS_VES_OFFSET_Y = 23768;
constexpr uint32_t IDS_VES_RELATIVE = 23769;
constexpr uint32_t IDS_VES_SENSOR_OFFSET = 23770;
constexpr uint32_t IDS_VES_DIRECTION = 23771;
constexpr uint32_t IDS_VES_APPLY = 23772;
constexpr uint32_t IDS_VES_COORD_BOX = 23773;
constexpr uint32_t IDS_VES_POS_BOX = 23774;
constexpr uint32_t IDS_CYL_CHANNEL = 23775;
constexpr uint32_t IDS_VES_SHIFT = 23776;
constexpr uint32_t IDS_VES_X = 23777;
constexpr uint32_t IDS_VES_Y = 23778;
constexpr uint32_t IDS_VES_ZONES_BOX = 23779;
constexpr uint32_t IDS_VES_EDITOR = 23780;
constexpr uint32_t IDS_VES_ZONE_COUNT = 23781;
constexpr uint32_t IDS_VES_NEW = 23782;
constexpr uint32_t IDS_VES_QUADS = 23783;
constexpr uint32_t IDS_VES_TRIADS = 23784;
constexpr uint32_t IDS_VOLD_CHANNEL_REF = 20033; // "%s канал"
constexpr uint32_t IDS_VOLD_ORIGIN = 20034;
constexpr uint32_t IDS_VOLD_BELT = 20035; // "пояс " (a belt's name prefix)

// Vessel head and sphere schemes.
constexpr uint32_t IDS_HEAD_REF_CHANNEL = 20054; // "%s канал"
constexpr uint32_t IDS_HEAD_REF_12 = 20055;      // "Дно,12-часов"
constexpr uint32_t IDS_HEAD_REF_3 = 20056;       // "Дно,3-часа"
constexpr uint32_t IDS_HEAD_CENTRE_X = 20057;
constexpr uint32_t IDS_HEAD_CENTRE_Y = 20058;
constexpr uint32_t IDS_HEAD_ARC = 20059;
constexpr uint32_t IDS_HEAD_HEIGHT = 20060;
constexpr uint32_t IDS_HEAD_X = 20061;
constexpr uint32_t IDS_HEAD_Y = 20062;
constexpr uint32_t IDS_HEAD_L = 20063;
constexpr uint32_t IDS_HEAD_H = 20064;
constexpr uint32_t IDS_HEAD_CAPTION = 20065;
constexpr uint32_t IDS_SPHERE_CAPTION = 20420;
constexpr uint32_t IDS_SPHERE_COORD_X = 20421;
constexpr uint32_t IDS_SPHERE_COORD_Y = 20422;
constexpr uint32_t IDS_CUBE_LONGITUDE = 20162;
constexpr uint32_t IDS_CUBE_LATITUDE = 20163;
constexpr uint32_t IDS_SPHERE_COMBINED_CAPTION =
    20016; // "Параметры схемы локации сферы" (the sphere variant of the volumetric dialog)
constexpr uint32_t IDS_SPHERE_LATITUDE = 20017;
constexpr uint32_t IDS_SPHERE_LONGITUDE = 20018;
constexpr uint32_t IDS_VOL_FILTER = 23825;
constexpr uint32_t IDS_VOL_OPTIONS = 23826;
constexpr uint32_t IDS_VOL_COORD_BOX = 23827;
constexpr uint32_t IDS_VOL_CHANNELS = 23828;
constexpr uint32_t IDS_VOL_APPLY = 23832;
constexpr uint32_t IDS_VOL_PARAMS_BOX = 23833;
constexpr uint32_t IDS_VOL_IMAGE_SIZE = 23836;
constexpr uint32_t IDS_VOL_IMPORT = 23837;

// Cylinder scheme.
constexpr uint32_t IDS_CYL_BELT_FIRST = 20165;
constexpr uint32_t IDS_CYL_CAPTION = 20166;

// Linear scheme.
constexpr uint32_t IDS_LIN_CAPTION = 23535;
constexpr uint32_t IDS_LIN_OPTIONS = 23538;
constexpr uint32_t IDS_LIN_FILTER = 23539;
constexpr uint32_t IDS_LIN_COORD_BOX = 23540;
constexpr uint32_t IDS_LIN_CHANNELS = 23541;
constexpr uint32_t IDS_LIN_AUTO = 23542;
constexpr uint32_t IDS_LIN_APPLY = 23543;
constexpr uint32_t IDS_LIN_OFFSET_X = 23544;
constexpr uint32_t IDS_LIN_RELATIVE = 23545;
constexpr uint32_t IDS_LIN_PARAMS_BOX = 23546;
constexpr uint32_t IDS_LIN_VELOCITY = 23547;
constexpr uint32_t IDS_LIN_IMAGE_SIZE = 23548;
constexpr uint32_t IDS_LIN_CHANNEL = 23549;
constexpr uint32_t IDS_LIN_X = 23550;
constexpr uint32_t IDS_LIN_PLACE = 23551;
constexpr uint32_t IDS_LIN_SHIFT = 23552;
constexpr uint32_t IDS_LIN_IMPORT = 23553;
constexpr uint32_t IDS_LIN_OPEN_FAILED = 23536; // "Не удалось открыть файл %s"
constexpr uint32_t IDS_LIN_IMPORT_SKIPPED = 23537; // "Строки файла, не принятые при импорте (...): %s"
constexpr uint32_t IDS_LIN_POS_BOX = 24122;
constexpr uint32_t IDS_LIN_COLUMN_COUNT = 28320;
constexpr uint32_t IDS_LIN_COLUMN_PERCENT = 28321;
constexpr uint32_t IDS_LIN_COLUMN_PERCENT_RANGE = 28345;
constexpr uint32_t IDS_LIN_COLUMN_MM = 28322;
constexpr uint32_t IDS_LIN_SENSOR_REF = 20167; // "%s канал"
constexpr uint32_t IDS_LIN_ORIGIN = 20168;
constexpr uint32_t IDS_LIN_LEFT_END = 20169;
constexpr uint32_t IDS_LIN_RIGHT_END = 20170;
constexpr uint32_t IDS_LIN_PERCENT_RANGE = 20171;
constexpr uint32_t IDS_LIN_MM_RANGE = 20172; // "Значение должно быть больше 0 и меньше " + the length

// Cone scheme.
constexpr uint32_t IDS_CONE_CAPTION = 20161;

// Volumetric scheme.
constexpr uint32_t IDS_VOL_CAPTION = 23822;
constexpr uint32_t IDS_VOL_OPEN_FAILED = 23823; // "Не удалось открыть файл %s"
constexpr uint32_t IDS_VOL_IMPORT_SKIPPED = 23824; // "Строки файла, не принятые при импорте (...): %s"
constexpr uint32_t IDS_VOL_X = 23829;
constexpr uint32_t IDS_VOL_Y = 23830;
constexpr uint32_t IDS_VOL_Z = 23831;
constexpr uint32_t IDS_VOL_VELOCITY = 23834;
constexpr uint32_t IDS_VOL_CUTOFF = 23835;
constexpr uint32_t IDS_VOL_VELOCITY_LABEL = 20007;
constexpr uint32_t IDS_VOL_CUTOFF_LABEL = 20008;
constexpr uint32_t IDS_VOL_BACKGROUND = 20009;
constexpr uint32_t IDS_VOL_ERROR_LABEL = 20010; // "Погрешн"
constexpr uint32_t IDS_VOL_MIN_VELOCITY = 20011;
constexpr uint32_t IDS_VOL_MAX_VELOCITY = 20012;
constexpr uint32_t IDS_VOL_VESSEL_CAPTION = 20013; // the cylinder variant's caption
constexpr uint32_t IDS_VOL_LATITUDE = 20014;
constexpr uint32_t IDS_VOL_LONGITUDE = 20015;
// The rotating previews' GL surface could not be made (no context; no pixel format; format not set).
constexpr uint32_t IDS_GL_NO_CONTEXT = 20019;
constexpr uint32_t IDS_GL_NO_PIXEL_FORMAT = 20020;
constexpr uint32_t IDS_GL_PIXEL_FORMAT_NOT_SET = 20021;

// The dialogs' own texts that have no string number: why the sphere's channel choice cannot be
// taken yet (OK stays disabled until the sector arrangement has both its pole sensors).
inline constexpr const char* kSectorNeedsBothPoles = "Для секторной развертки выберите датчик сверху и датчик снизу.";
inline constexpr const char* kSectorNeedsTopPole = "Для секторной развертки выберите датчик сверху.";
inline constexpr const char* kSectorNeedsBottomPole = "Для секторной развертки выберите датчик снизу.";

using StringEntry = std::pair<uint32_t, const char*>;

// Every text above, UTF-8.
const std::vector<StringEntry>& StringEntries();

// Adds the entries to a table (the program's, or a test program's).
void AddSchemeStrings(platform::StringTable& table);

} // namespace schemes
