# Fails when the program's frame (app/) includes the location's or the calibration's inner headers:
# it reaches those subsystems only through their modules (location/module, calibration/module) and
# names their commands and texts through their id and string tables. The one other header is the
# location set-up dialogs' environment, to which the program hands its version and its attenuation
# table.
# Usage: cmake -DROOT=<source tree> -P CheckFrameIncludes.cmake
cmake_minimum_required(VERSION 3.25)
if(NOT ROOT)
    message(FATAL_ERROR "ROOT not given")
endif()

set(allowed "^(location|calibration)/module/[^/]+\\.h$"
            "^calibration/ClbStrings\\.h$"
            "^location/LocStrings\\.h$"
            "^location/setup/SetupStrings\\.h$"
            "^location/setup/SetupEnv\\.h$")
file(GLOB_RECURSE sources RELATIVE ${ROOT} ${ROOT}/app/*.h ${ROOT}/app/*.cpp)
set(faults "")
foreach(src ${sources})
    file(STRINGS ${ROOT}/${src} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"(location|calibration)/")
    foreach(line ${lines})
        string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" name "${line}")
        set(ok FALSE)
        foreach(pattern ${allowed})
            if(name MATCHES "${pattern}")
                set(ok TRUE)
                break()
            endif()
        endforeach()
        if(NOT ok)
            string(APPEND faults "  ${src}: #include \"${name}\"\n")
        endif()
    endforeach()
endforeach()
if(faults)
    message(FATAL_ERROR "The frame includes location or calibration internals:\n${faults}")
endif()
message(STATUS "The frame includes only the location's and the calibration's modules and tables")
