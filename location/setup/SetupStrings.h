// The string ids of the location set-up dialogs, named once, and the entries they add to the
// program's string table (the program's table takes them in with AddSetupStrings; a test program
// builds its table from the same entries). Texts the dialogs share with the rest of the program (OK,
// Cancel, "Ошибка ввода", file filters, the location type names) stay in the tables that already
// hold them, under the names the lower libraries give them.
#pragma once

#include "datafiles/FilterStrings.h"
#include "location/LocStrings.h"
#include "platform/StringTable.h"
#include "views/ViewStrings.h"
#include "windows/WndStrings.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace locsetup
{

// Shared texts named by the lower libraries.
using locwnd::IDS_EF_TO; // "до:" (its text is in this folder's table)
using viewstr::IDS_CANCEL;
using viewstr::IDS_OK;
using zk::ids::IDS_DATA_EXT;    // "zkd"
using zk::ids::IDS_INPUT_ERROR; // "Ошибка ввода"

// Shared texts held by other tables.
constexpr uint32_t IDS_CRG_EXT = 10607; // "crg"
constexpr uint32_t IDS_INFO_CAPTION = 20223;
constexpr uint32_t IDS_ITEM = 10500;        // "%s"
constexpr uint32_t IDS_OTHER_LINES = 10015; // channels of different lines in one group
// Refused numeric input.
constexpr uint32_t IDS_PARSE_INT = viewstr::IDS_PARSE_INT; // the views' text
using viewstr::IDS_PARSE_REAL_RANGE; // "Введите число в диапазоне от %1 до %2."

// Texts of the scheme dialogs' table that the set-up dialogs use too.
// The channel selection list.
constexpr uint32_t IDS_SEL_CAPTION = 23785;
constexpr uint32_t IDS_SEL_SELECTED = 23788;
constexpr uint32_t IDS_SEL_AVAILABLE = 23789;
constexpr uint32_t IDS_SEL_ALL_IN = 23790;
constexpr uint32_t IDS_SEL_ALL_OUT = 23791;
// Progress captions of the zone generation.
constexpr uint32_t IDS_ZONES_CANDIDATES = 20385;
constexpr uint32_t IDS_ZONES_CHECKING = 20386;
// The cut-off zone is too small for the sensor layout; enlarge it?
constexpr uint32_t IDS_CUTOFF_SMALL = 32935;

// The texts of this folder's table.
// Groups set-up.
constexpr uint32_t IDS_WRONG_SIZES = 148;
constexpr uint32_t IDS_TOO_FEW_CHANNELS = 149;
constexpr uint32_t IDS_BAD_PARAMS = 157; // "%s": the group
constexpr uint32_t IDS_NO_GROUP = 158;
constexpr uint32_t IDS_PARAMS_STALE = 182; // "Необходимо обновить \"Параметры\" группы %d!"
constexpr uint32_t IDS_SAME_FILTER_FILE = 212;
constexpr uint32_t IDS_CLUSTER_TOO_BIG = 20265;
constexpr uint32_t IDS_GRP_SAVE_LFG = 23325;
constexpr uint32_t IDS_GRP_LOAD_LFG = 23326;
constexpr uint32_t IDS_GRP_DETAILS = 28343; // "Подробности"
constexpr uint32_t IDS_FILE_INFO = 28344; // "Файл %s сохранен в ПО Zelkor версии %d.%02d%c."
constexpr uint32_t IDS_GRP_LEGEND_BOX = 23327;
constexpr uint32_t IDS_GRP_LEGEND_EDIT = 23328;
constexpr uint32_t IDS_GRP_SIZE = 23329;
constexpr uint32_t IDS_GRP_COUNT_EVENTS = 23330;
constexpr uint32_t IDS_GRP_LOC_AMPLITUDE = 23331;
constexpr uint32_t IDS_GRP_CHANNELS = 23332;
constexpr uint32_t IDS_GRP_GROUPS = 23333;
constexpr uint32_t IDS_GRP_ADD = 23334;
constexpr uint32_t IDS_GRP_REMOVE = 23335;
constexpr uint32_t IDS_GRP_SELECT = 23336;
constexpr uint32_t IDS_GRP_PARAMS = 23337;
constexpr uint32_t IDS_GRP_NAME = 23338;
constexpr uint32_t IDS_GRP_TYPE = 23339;
constexpr uint32_t IDS_GRP_GROUP_CHANNELS = 23340;
constexpr uint32_t IDS_GRP_PAGE = 23344;
constexpr uint32_t IDS_GRP_GROUPS_BOX = 23345;
constexpr uint32_t IDS_GRP_COL_NUMBER = 20255;
constexpr uint32_t IDS_GRP_COL_NAME = 20256;
constexpr uint32_t IDS_GRP_COL_TYPE = 20257;
constexpr uint32_t IDS_GRP_COL_CHANNELS = 20258;
constexpr uint32_t IDS_GRP_COL_L = 20259;
constexpr uint32_t IDS_GRP_COL_W = 20260;
constexpr uint32_t IDS_GRP_COL_H = 20261;
constexpr uint32_t IDS_GRP_COL_PAGE = 20262;
constexpr uint32_t IDS_DIAMETER = 10530;
constexpr uint32_t IDS_HEIGHT = 10531;
constexpr uint32_t IDS_PERIMETER = 10532;
constexpr uint32_t IDS_LENGTH = 10533;
constexpr uint32_t IDS_WIDTH = 10534;
constexpr uint32_t IDS_SCHEME_ABSENT = 29921; // "%s": the location type's name
constexpr uint32_t IDS_DIALOG_ABSENT = 29922; // "%1": the dialog's name

// Coordinate-origin shift.
constexpr uint32_t IDS_SHIFT_CAPTION = 23076;
constexpr uint32_t IDS_SHIFT_SCALE_X = 23079;
constexpr uint32_t IDS_SHIFT_SCALE_Y = 23080;
constexpr uint32_t IDS_SHIFT_SCALE_Z = 23081;
constexpr uint32_t IDS_SHIFT_ZONE_X = 20413;
constexpr uint32_t IDS_SHIFT_ZONE_Y = 20414;
constexpr uint32_t IDS_SHIFT_ZONE_Z = 20415;
constexpr uint32_t IDS_SHIFT_BORDERS_CAPTION = 20416;
constexpr uint32_t IDS_SHIFT_DISPLAY_CAPTION = 20417;

// New-zones generation.
constexpr uint32_t IDS_NEWZ_CAPTION = 20500;
constexpr uint32_t IDS_NEWZ_ALL = 20501;
constexpr uint32_t IDS_NEWZ_NEIGHBOURS = 20502;
constexpr uint32_t IDS_NEWZ_OPTIMAL = 20503;

// Additional location options.
constexpr uint32_t IDS_OPT_CAPTION = 23660;
constexpr uint32_t IDS_OPT_MODEL_WND = 23663;
constexpr uint32_t IDS_OPT_LINEAR_TIME = 24162;
constexpr uint32_t IDS_OPT_ACCUM_WND = 23664;
constexpr uint32_t IDS_OPT_AMP_WND = 23665;
constexpr uint32_t IDS_OPT_ACCUM_BOX = 24158;
constexpr uint32_t IDS_OPT_ACCUM_ALL = 24159;
constexpr uint32_t IDS_OPT_ACCUM_FIRST = 24160;
constexpr uint32_t IDS_OPT_AMP_BOX = 23666;
constexpr uint32_t IDS_OPT_AMP_MEAN = 23667;
constexpr uint32_t IDS_OPT_AMP_MAX = 23668;
constexpr uint32_t IDS_OPT_AMP_EACH = 23695;
constexpr uint32_t IDS_OPT_KEEP_SHAPE = 23669;
constexpr uint32_t IDS_OPT_KEEP_OUTSIDE = 24123;
constexpr uint32_t IDS_OPT_PACK = 23670;
constexpr uint32_t IDS_OPT_PACK_PARAMS = 23671;
constexpr uint32_t IDS_OPT_LOC_CRIT = 23672;
constexpr uint32_t IDS_OPT_SETTINGS = 23673;
constexpr uint32_t IDS_OPT_EF = 24161;
constexpr uint32_t IDS_OPT_TIME_BOX = 23674;
constexpr uint32_t IDS_OPT_TIME_START = 23675;
constexpr uint32_t IDS_OPT_TIME_PEAK = 23676;
constexpr uint32_t IDS_OPT_QUAD_BOX = 23677;
constexpr uint32_t IDS_OPT_QUAD_CHECK = 23678;
constexpr uint32_t IDS_OPT_RESIDUAL = 23679; // "невязка (мм):"
constexpr uint32_t IDS_OPT_VEL_FIT = 23680;
constexpr uint32_t IDS_OPT_VEL_TO = 23681;
constexpr uint32_t IDS_OPT_ARB_BOX = 23682;
constexpr uint32_t IDS_OPT_CELL = 23683;
constexpr uint32_t IDS_OPT_REGION = 23684;
constexpr uint32_t IDS_OPT_MIN_BURST = 23685;
constexpr uint32_t IDS_OPT_MAX_USED = 23686;
constexpr uint32_t IDS_OPT_SILENT = 23687; // "Промолчавшие датчики, не более:"
constexpr uint32_t IDS_OPT_ATTEN_BOX = 23688;
constexpr uint32_t IDS_OPT_ATTEN_FIXED = 23689;
constexpr uint32_t IDS_OPT_ATTEN_FIT = 23690;
constexpr uint32_t IDS_OPT_ATTEN_TABLE = 23691;
constexpr uint32_t IDS_OPT_ATTEN_PARAMS = 23692;
constexpr uint32_t IDS_OPT_CALIB_CAPTION = 20049;
constexpr uint32_t IDS_OPT_CALIB_MIN_CHANNELS = 20050;
constexpr uint32_t IDS_OPT_CALIB_OPTIONS = 20051;
constexpr uint32_t IDS_OPT_CALIB_TIME_BOX = 20052;
constexpr uint32_t IDS_OPT_CALIB_ACCUM_WND = 20053;

// Attenuation table.
constexpr uint32_t IDS_ATT_CAPTION = 24096;
constexpr uint32_t IDS_ATT_ADD = 24099;
constexpr uint32_t IDS_ATT_DELETE = 24100;
constexpr uint32_t IDS_ATT_OPEN_CSV = 24101;
constexpr uint32_t IDS_ATT_SAVE_CSV = 24102;
constexpr uint32_t IDS_ATT_DISTANCE = 24103;
constexpr uint32_t IDS_ATT_AMPLITUDE = 24104;
constexpr uint32_t IDS_ATT_PLOT_TITLE = 20001;
constexpr uint32_t IDS_ATT_COL_AMP = 20002;
constexpr uint32_t IDS_ATT_COL_DIST = 20003;
constexpr uint32_t IDS_ATT_FILE_TITLE = 20004; // a table file's first line

// Location filter.
constexpr uint32_t IDS_FLT_CAPTION = 23290;
constexpr uint32_t IDS_FLT_GATE_BOX = 23314;
constexpr uint32_t IDS_FLT_GATE = 23315;
constexpr uint32_t IDS_FLT_INPUT = 23317;
constexpr uint32_t IDS_FLT_CHANNEL = 23318;
constexpr uint32_t IDS_FLT_MODE_ALWAYS = 23319;
constexpr uint32_t IDS_FLT_MODE_RISE = 23320;
constexpr uint32_t IDS_FLT_MODE_FALL = 23321;
constexpr uint32_t IDS_FLT_KEPT_BOX = 23322;
constexpr uint32_t IDS_FLT_AMP_CRIT = 23306;
constexpr uint32_t IDS_FLT_DB = 23307; // "(дБ)"
constexpr uint32_t IDS_FLT_AMP_DIFF = 23308;
constexpr uint32_t IDS_FLT_TIME_DIFF = 23310;
constexpr uint32_t IDS_FLT_US1 = 23311; // "(мкс)"
constexpr uint32_t IDS_FLT_DEAD_TIME = 23312;
constexpr uint32_t IDS_FLT_US2 = 23313; // "(мкс)"
constexpr uint32_t IDS_FLT_COORD_BOX = 23305;
constexpr uint32_t IDS_FLT_ACTION_BOX = 23293;
constexpr uint32_t IDS_FLT_DELETE = 23294;
constexpr uint32_t IDS_FLT_KEEP = 23295;
constexpr uint32_t IDS_FLT_LIMITS_HEAD = 23296; // the heads of the lower and upper limits
constexpr uint32_t IDS_FLT_X = 23297;
constexpr uint32_t IDS_FLT_Y = 23298;
constexpr uint32_t IDS_FLT_Z = 23299;
constexpr uint32_t IDS_FLT_SAVE_BOX = 23300;
constexpr uint32_t IDS_FLT_SAVE = 23301;
constexpr uint32_t IDS_FLT_BROWSE = 23302;
constexpr uint32_t IDS_FLT_FILE_NAME = 23303;
constexpr uint32_t IDS_FLT_KEEP_UNLOCATED = 23304;

// Channel selection of the linear, planar, picture and tank-wall groups.
constexpr uint32_t IDS_SENS_CAPTION = 23082;
constexpr uint32_t IDS_SENS_TRIANGULAR = 23085;
constexpr uint32_t IDS_SENS_QUADRANGULAR = 23086;
constexpr uint32_t IDS_SENS_SELECTED = 23087;
constexpr uint32_t IDS_SENS_AVAILABLE = 23088;
constexpr uint32_t IDS_SENS_ALL_IN = 23090;
constexpr uint32_t IDS_SENS_ALL_OUT = 23091;
constexpr uint32_t IDS_SENS_ANTENNA_BOX = 20407;
constexpr uint32_t IDS_SENS_ANT_TRIANGULAR = 20408;
constexpr uint32_t IDS_SENS_ANT_QUADRANGULAR = 20409;
constexpr uint32_t IDS_SENS_PICTURE_BOX = 20410;
constexpr uint32_t IDS_SENS_PICTURE_2D = 20411;
constexpr uint32_t IDS_SENS_PICTURE_3D = 20412;

// Zonal scheme.
constexpr uint32_t IDS_ZONAL_CAPTION = 23007;
constexpr uint32_t IDS_ZONAL_FILTER = 23010;
constexpr uint32_t IDS_ZONAL_TIME_START = 23011;
constexpr uint32_t IDS_ZONAL_TIME_PEAK = 23012;
constexpr uint32_t IDS_ZONAL_VELOCITY = 23013;
constexpr uint32_t IDS_ZONAL_CUTOFF = 23014;
constexpr uint32_t IDS_ZONAL_PARAMS_BOX = 23015;
constexpr uint32_t IDS_ZONAL_MIN_BURST = 23016;
constexpr uint32_t IDS_ZONAL_TIME_BOX = 23017;
constexpr uint32_t IDS_ZONAL_ACCUM = 23018;
constexpr uint32_t IDS_ZONAL_ACCUM_ALL = 24163;
constexpr uint32_t IDS_ZONAL_ACCUM_FIRST = 24164;

// Zones create/delete.
constexpr uint32_t IDS_ZSEL_CAPTION = 23019;
constexpr uint32_t IDS_ZSEL_EXIST = 23022;
constexpr uint32_t IDS_ZSEL_ALLOWED = 23023;
constexpr uint32_t IDS_ZSEL_ALL_IN = 23024;
constexpr uint32_t IDS_ZSEL_ALL_OUT = 23025;

// Zone list and zones file.
constexpr uint32_t IDS_ZL_CAPTION = 23884;
constexpr uint32_t IDS_ZL_ADD = 23887;
constexpr uint32_t IDS_ZL_EDIT = 23888;
constexpr uint32_t IDS_ZL_DELETE = 23889;
constexpr uint32_t IDS_ZL_SELECT_ALL = 23890;
constexpr uint32_t IDS_ZL_COPY = 23891;
constexpr uint32_t IDS_ZL_LOAD_CRG = 23892;
constexpr uint32_t IDS_ZL_SAVE_CRG = 23893;
constexpr uint32_t IDS_ZL_SHOW = 20287;
constexpr uint32_t IDS_ZL_COL_NUMBER = 20276;
constexpr uint32_t IDS_ZL_COL_NAME = 20277;
constexpr uint32_t IDS_ZL_COL_MIN = 20278;
constexpr uint32_t IDS_ZL_COL_MAX = 20279;
constexpr uint32_t IDS_ZL_COL_INTEGRAL = 20280;
constexpr uint32_t IDS_ZL_COL_DIFFERENTIAL = 20281;
constexpr uint32_t IDS_ZL_COL_POINT1 = 20282;
constexpr uint32_t IDS_ZL_COL_POINT2 = 20283;
constexpr uint32_t IDS_ZL_COL_POINT3 = 20284;
constexpr uint32_t IDS_ZL_COL_POINT4 = 20285;
constexpr uint32_t IDS_ZL_COL_GROUP = 20286;
constexpr uint32_t IDS_ZL_CLEARING = 20288;
constexpr uint32_t IDS_ZL_FILLING = 20289;
constexpr uint32_t IDS_ZL_CAPTION_FILE = 20290; // "Список локационных участков - " + the file
constexpr uint32_t IDS_CRG_FILTER = 10608;

// Zone set-up.
constexpr uint32_t IDS_CRIT_CAPTION = 23894;
constexpr uint32_t IDS_CRIT_NAME_BOX = 23897;
constexpr uint32_t IDS_CRIT_SHOW_NAME = 23898;
constexpr uint32_t IDS_CRIT_ABOVE = 23899;
constexpr uint32_t IDS_CRIT_BELOW = 23900;
constexpr uint32_t IDS_CRIT_IN_NAME = 23901;
constexpr uint32_t IDS_CRIT_SHOW_ACCUM = 23902;
constexpr uint32_t IDS_CRIT_SHOW_LEVEL = 23903;
constexpr uint32_t IDS_CRIT_BOUNDS_BOX = 23904;
constexpr uint32_t IDS_CRIT_X_MIN = 23905;
constexpr uint32_t IDS_CRIT_X_MAX = 23906;
constexpr uint32_t IDS_CRIT_Y_MIN = 23907;
constexpr uint32_t IDS_CRIT_Y_MAX = 23908;
constexpr uint32_t IDS_CRIT_Z_MIN = 23909;
constexpr uint32_t IDS_CRIT_Z_MAX = 23910;
constexpr uint32_t IDS_CRIT_SHIFT_BOX = 23911;
constexpr uint32_t IDS_CRIT_BOUND_SHIFT = 23912;
constexpr uint32_t IDS_CRIT_DISP_SHIFT = 23913;
constexpr uint32_t IDS_CRIT_ACCUM_BOX = 23914;
constexpr uint32_t IDS_CRIT_ACCUM_MORE = 23915;
constexpr uint32_t IDS_CRIT_ACCUM_LEVEL1 = 23916;
constexpr uint32_t IDS_CRIT_ACCUM_LEVEL2 = 23917;
constexpr uint32_t IDS_CRIT_ACCUM_LEVEL3 = 23918;
constexpr uint32_t IDS_CRIT_ACCUM_COLOR1 = 23920;
constexpr uint32_t IDS_CRIT_ACCUM_COLOR2 = 23921;
constexpr uint32_t IDS_CRIT_ACCUM_COLOR3 = 23922;
constexpr uint32_t IDS_CRIT_RATE_BOX = 23923;
constexpr uint32_t IDS_CRIT_RATE_MORE = 23924;
constexpr uint32_t IDS_CRIT_RATE_LEVEL1 = 23925;
constexpr uint32_t IDS_CRIT_RATE_LEVEL2 = 23926;
constexpr uint32_t IDS_CRIT_RATE_LEVEL3 = 23927;
constexpr uint32_t IDS_CRIT_PER_SECOND = 23928;
constexpr uint32_t IDS_CRIT_PER_MINUTE = 23929;
constexpr uint32_t IDS_CRIT_PER_HOUR = 23930;
constexpr uint32_t IDS_CRIT_PER_DAY = 23931;
constexpr uint32_t IDS_CRIT_PER_WEEK = 23932;
constexpr uint32_t IDS_CRIT_COLOR = 23933;
constexpr uint32_t IDS_CRIT_RATE_COLOR1 = 23934;
constexpr uint32_t IDS_CRIT_RATE_COLOR2 = 23935;
constexpr uint32_t IDS_CRIT_RATE_COLOR3 = 23936;
constexpr uint32_t IDS_CRIT_DISP_BOX = 23937;
constexpr uint32_t IDS_CRIT_P1_X = 23938;
constexpr uint32_t IDS_CRIT_P1_Y = 23939;
constexpr uint32_t IDS_CRIT_P1_Z = 23940;
constexpr uint32_t IDS_CRIT_P2_X = 23941;
constexpr uint32_t IDS_CRIT_P2_Y = 23942;
constexpr uint32_t IDS_CRIT_P2_Z = 23943;
constexpr uint32_t IDS_CRIT_P3_X = 23944;
constexpr uint32_t IDS_CRIT_P3_Y = 23945;
constexpr uint32_t IDS_CRIT_P3_Z = 23946;
constexpr uint32_t IDS_CRIT_P4_X = 23947;
constexpr uint32_t IDS_CRIT_P4_Y = 23948;
constexpr uint32_t IDS_CRIT_P4_Z = 23949;
constexpr uint32_t IDS_CRIT_THICKNESS = 23950;
constexpr uint32_t IDS_CRIT_GROUP = 23951;
constexpr uint32_t IDS_CRIT_MM = 23952; // "(мм)"
constexpr uint32_t IDS_CRIT_AT_POINT3 = 23953;
constexpr uint32_t IDS_CRIT_SHOW_RATE = 23954;

// Planar scheme editor.
constexpr uint32_t IDS_PLANE_CAPTION = 23185;
constexpr uint32_t IDS_PLANE_FILTER = 23188;
constexpr uint32_t IDS_PLANE_OPTIONS = 23189;
constexpr uint32_t IDS_PLANE_COORD_BOX = 23190;
constexpr uint32_t IDS_PLANE_CHANNELS = 23191;
constexpr uint32_t IDS_PLANE_OFFSET_X = 23192;
constexpr uint32_t IDS_PLANE_OFFSET_Y = 23193;
constexpr uint32_t IDS_PLANE_AUTO = 23194;
constexpr uint32_t IDS_PLANE_APPLY = 23195;
constexpr uint32_t IDS_PLANE_RELATIVE = 23196;
constexpr uint32_t IDS_PLANE_PARAMS_BOX = 23197;
constexpr uint32_t IDS_PLANE_VELOCITY = 23198;
constexpr uint32_t IDS_PLANE_CUTOFF = 23199;
constexpr uint32_t IDS_PLANE_IMAGE_SIZE = 23200;
constexpr uint32_t IDS_PLANE_POS_BOX = 23201;
constexpr uint32_t IDS_PLANE_CHANNEL = 23202;
constexpr uint32_t IDS_PLANE_X = 23203;
constexpr uint32_t IDS_PLANE_SHIFT = 23204;
constexpr uint32_t IDS_PLANE_Y = 23205;
constexpr uint32_t IDS_PLANE_ZONES_BOX = 23206;
constexpr uint32_t IDS_PLANE_ZONE_COUNT = 23207;
constexpr uint32_t IDS_PLANE_EDITOR = 23208;
constexpr uint32_t IDS_PLANE_NEW = 23209;
constexpr uint32_t IDS_PLANE_QUADS = 23210;
constexpr uint32_t IDS_PLANE_TRIADS = 23211;
constexpr uint32_t IDS_PLANE_IMPORT = 23212;
constexpr uint32_t IDS_PLANE_STEP_LOWER = 23213;
constexpr uint32_t IDS_PLANE_STEP_UPPER = 23214;
constexpr uint32_t IDS_PLANE_STEP_ALL = 23215;
constexpr uint32_t IDS_PLANE_SENSOR_REF = 20378; // "%s канал"
constexpr uint32_t IDS_PLANE_ORIGIN = 20379;
constexpr uint32_t IDS_PLANE_LOWER_LEFT = 20380;
constexpr uint32_t IDS_PLANE_UPPER_LEFT = 20381;
constexpr uint32_t IDS_PLANE_UPPER_RIGHT = 20382;
constexpr uint32_t IDS_PLANE_LOWER_RIGHT = 20383;
constexpr uint32_t IDS_PLANE_BACKGROUND = 20384;
constexpr uint32_t IDS_ZONES_ADDING = 20387;
constexpr uint32_t IDS_PLANE_OPEN_FAILED = 29923; // "Не удалось открыть файл %s"
constexpr uint32_t IDS_PLANE_IMPORT_SKIPPED = 29924; // "Строки файла, не принятые при импорте (...): %s"

// The dialogs' own texts that have no string number: sensors moved after the location zones were
// made (the question of the scheme dialogs' OK).
inline constexpr const char* kZonesLeftBehind =
    "Датчики перемещены после построения зон локации: зоны построены по прежним координатам, "
    "и события в них будут локализованы неверно или отброшены.\n\n"
    "Построить зоны заново по новым координатам датчиков?";

using StringEntry = std::pair<uint32_t, const char*>;

// Every text the set-up dialogs add, UTF-8.
const std::vector<StringEntry>& StringEntries();

void AddSetupStrings(platform::StringTable& table);

} // namespace locsetup
