# The Windows build (build/windows, made by ./test) registers its suites, run under Wine,
# with this build's ctest, so that one summary covers both systems. Without that build
# there is nothing to add.
set(brivo_windows_build_dir ${CMAKE_BINARY_DIR}/windows CACHE PATH "The Windows cross build whose tests ctest runs too")
file(WRITE ${CMAKE_BINARY_DIR}/windows_tests.cmake
  "if(EXISTS \"${brivo_windows_build_dir}/CTestTestfile.cmake\")\n"
  "  subdirs(\"${brivo_windows_build_dir}\")\n"
  "endif()\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${CMAKE_BINARY_DIR}/windows_tests.cmake)
