# The capability containers and the capability store. The data-source bundle builds them in
# too, so they go into korvex_shared; the capability table, whose rows name the handlers, is
# the framework's alone (korvex_twain).
target_sources(korvex_shared PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/CCapability.cpp
    ${CMAKE_CURRENT_LIST_DIR}/StCapContainer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CapWordList.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCapOneValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CapExtendedOneValue.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCapArray.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCapEnum.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCapRange.cpp
    ${CMAKE_CURRENT_LIST_DIR}/CCapMgr.cpp)
target_link_libraries(korvex_shared PUBLIC mac_powerplant)
