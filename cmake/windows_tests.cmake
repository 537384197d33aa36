# The Windows build (build/windows, made by ./test) registers its suites, run under Wine,
# with this build's ctest, so that one summary covers both systems. Without that build
# there is nothing to add.
set(brivo_windows_build_dir ${CMAKE_BINARY_DIR}/windows CACHE PATH "The Windows cross build whose tests ctest runs too")
set(brivo_windows_web ${brivo_windows_build_dir}/brivo-rezevi-web.exe)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(brivo_windows_ui_e2e "")
foreach(test_name editor inspector canvas simulator building disk)
  string(APPEND brivo_windows_ui_e2e
"  add_test(windows_ui_e2e.${test_name} \"${BRIVO_NODE}\" --test e2e/${test_name}.test.mjs)
  set_tests_properties(windows_ui_e2e.${test_name} PROPERTIES
    WORKING_DIRECTORY \"${PROJECT_SOURCE_DIR}/ui\"
    ENVIRONMENT \"BRIVO_WEB=${brivo_windows_web};WINEPREFIX=${brivo_windows_build_dir}/wineprefix;WINEDEBUG=-all;NO_COLOR=1\"
    TIMEOUT 600)
")
endforeach()
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/windows_tests.cmake CONTENT
"if(EXISTS \"${brivo_windows_build_dir}/CTestTestfile.cmake\")
  subdirs(\"${brivo_windows_build_dir}\")
endif()
# Both builds' command lines side by side.
if(EXISTS \"${brivo_windows_web}\")
  add_test(windows_invoke_test \"${PROJECT_SOURCE_DIR}/backend/host/web/invoke_windows_test.sh\"
           \"$<TARGET_FILE:brivo-rezevi-web>\" \"${brivo_windows_web}\")
  set_tests_properties(windows_invoke_test PROPERTIES
    ENVIRONMENT \"WINEPREFIX=${brivo_windows_build_dir}/wineprefix;WINEDEBUG=-all\" TIMEOUT 120)
  # The browser host's hostile-request table against the Windows build.
  add_test(windows_serve_test \"${Python3_EXECUTABLE}\" \"${PROJECT_SOURCE_DIR}/backend/host/web/serve_test.py\"
           --wine \"${brivo_windows_web}\")
  set_tests_properties(windows_serve_test PROPERTIES
    ENVIRONMENT \"WINEPREFIX=${brivo_windows_build_dir}/wineprefix;WINEDEBUG=-all;BRIVO_VERSION=${PROJECT_VERSION}\"
    TIMEOUT 300)
  # Part of the browser tests, unchanged, against the Windows build's serve under Wine: one
  # play-root opened through the picker, the library, the canvas, the inspector with its
  # relink, saving and reopening, the status bar and the simulator. One entry per file, as
  # on Linux.
${brivo_windows_ui_e2e}endif()
# The Windows archive as a user gets it: built by CPack, unpacked, its web host run under Wine.
if(EXISTS \"${brivo_windows_build_dir}/CPackConfig.cmake\" AND EXISTS \"${brivo_windows_web}\")
  add_test(windows_package \"${Python3_EXECUTABLE}\" \"${PROJECT_SOURCE_DIR}/packaging/package_test.py\" zip
           \"${brivo_windows_build_dir}\" \"${PROJECT_VERSION}\")
  set_tests_properties(windows_package PROPERTIES
    ENVIRONMENT \"WINEPREFIX=${brivo_windows_build_dir}/wineprefix;WINEDEBUG=-all\" TIMEOUT 300)
endif()
")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows_tests.cmake)
