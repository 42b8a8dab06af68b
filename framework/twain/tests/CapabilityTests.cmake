# The capability containers, the capability store and the capability table.
add_project_test(korvex_capability_tests
    SOURCES CapContainerTests.cpp CapStoreTests.cpp
    LIBS mac_core mac_powerplant)
korvex_link_parts(korvex_capability_tests)
target_link_libraries(korvex_capability_tests PRIVATE korvex_ui_toolkit)
