# Test registration shared by every test folder.
#
# In the cross build the test programs run under Wine (the toolchain file's
# CMAKE_CROSSCOMPILING_EMULATOR), all in one prefix of the build tree that the
# fixture tamsel_wine (tamsel_add_wine_prefix_fixture, below) creates and ends.
set(TAMSEL_WINE_TESTS OFF)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(TAMSEL_WINE_TESTS ON)
  # No display (a Wine program that opens a window fails instead of showing
  # it), no debug output, and no offer to install Mono or Gecko.
  set(TAMSEL_WINE_ENVIRONMENT
    "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix"
    "WINEARCH=win32"
    "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml="
    "DISPLAY="
    "WAYLAND_DISPLAY=")
endif()

# tamsel_add_test(NAME name COMMAND command...): add_test, in the Wine prefix
# when the tests run under Wine.
function(tamsel_add_test)
  cmake_parse_arguments(arg "" "NAME" "COMMAND" ${ARGN})
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT 300)
  if(TAMSEL_WINE_TESTS)
    set_tests_properties(${arg_NAME} PROPERTIES
      FIXTURES_REQUIRED tamsel_wine ENVIRONMENT "${TAMSEL_WINE_ENVIRONMENT}")
  endif()
endfunction()

# tamsel_add_wine_prefix_fixture(): the tests that make the tree's Wine prefix
# once and start its server (fixture tamsel_wine, which tamsel_add_test
# requires), and stop it and every process in it at the end.
function(tamsel_add_wine_prefix_fixture)
  get_property(made GLOBAL PROPERTY TAMSEL_WINE_PREFIX_FIXTURE)
  if(made)
    return()  # one prefix a tree, whichever test folder asks first
  endif()
  set_property(GLOBAL PROPERTY TAMSEL_WINE_PREFIX_FIXTURE ON)
  list(GET CMAKE_CROSSCOMPILING_EMULATOR 0 wine)
  get_filename_component(wine_dir ${wine} DIRECTORY)
  find_program(TAMSEL_WINESERVER NAMES wineserver HINTS ${wine_dir} REQUIRED)
  set(script ${PROJECT_SOURCE_DIR}/tests/windows/wine_prefix.sh)
  add_test(NAME wine_prefix_setup COMMAND sh ${script} setup ${wine} ${TAMSEL_WINESERVER})
  add_test(NAME wine_prefix_cleanup COMMAND sh ${script} cleanup ${wine} ${TAMSEL_WINESERVER})
  set_tests_properties(wine_prefix_setup PROPERTIES
    FIXTURES_SETUP tamsel_wine ENVIRONMENT "${TAMSEL_WINE_ENVIRONMENT}" TIMEOUT 300)
  set_tests_properties(wine_prefix_cleanup PROPERTIES
    FIXTURES_CLEANUP tamsel_wine ENVIRONMENT "${TAMSEL_WINE_ENVIRONMENT}" TIMEOUT 60)
endfunction()
