# Test registration shared by every test folder.
#
# In the cross build the test programs run under Wine (the toolchain file's
# CMAKE_CROSSCOMPILING_EMULATOR), all in one prefix of the build tree that the
# fixture tamsel_wine of tests/windows creates and ends.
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
