# The capability containers, the capability store and the capability table, linked as the
# product links them: every part, with the protocol manager's product handlers.
add_project_test(korvex_capability_tests
    SOURCES CapContainerTests.cpp CapStoreTests.cpp
    LIBS mac_core mac_powerplant korvex_twain_handlers korvex_source_controller)
korvex_link_parts(korvex_capability_tests)
target_link_libraries(korvex_capability_tests PRIVATE korvex_ui_toolkit)
