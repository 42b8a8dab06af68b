# Turns a readable settings source into the file the driver reads: one decimal number per line,
# each line ended by a carriage return. '#' starts a comment; blank lines are skipped.
#   cmake -DSOURCE=... -DOUTPUT=... -DCOUNT=n -DMINIMUM=a -DMAXIMUM=b -P SettingsFile.cmake
# Fails (and writes nothing) unless the source holds exactly COUNT integers within MINIMUM to
# MAXIMUM, none of them -1 (the reader's mark of a missing line), and the file fits in the 255
# characters the reader looks at.
foreach(var SOURCE OUTPUT COUNT MINIMUM MAXIMUM)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "SettingsFile.cmake: ${var} is not set")
    endif()
endforeach()

file(STRINGS "${SOURCE}" lines)
string(ASCII 13 cr)
set(values "")
set(count 0)
set(line_number 0)
foreach(line IN LISTS lines)
    math(EXPR line_number "${line_number} + 1")
    string(REGEX REPLACE "#.*$" "" line "${line}")
    string(STRIP "${line}" line)
    if(line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^-?[0-9]+$")
        message(FATAL_ERROR "${SOURCE}:${line_number}: error: '${line}' is not a whole number")
    endif()
    if(line EQUAL -1 OR line LESS MINIMUM OR line GREATER MAXIMUM)
        message(FATAL_ERROR "${SOURCE}:${line_number}: error: ${line} is outside ${MINIMUM} to ${MAXIMUM} or is -1")
    endif()
    string(APPEND values "${line}${cr}")
    math(EXPR count "${count} + 1")
endforeach()

if(NOT count EQUAL COUNT)
    message(FATAL_ERROR "${SOURCE}: error: ${count} values, the file needs ${COUNT}")
endif()
string(LENGTH "${values}" length)
if(length GREATER 255)
    message(FATAL_ERROR "${SOURCE}: error: ${length} characters, the driver reads only 255")
endif()
file(WRITE "${OUTPUT}.new" "${values}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
