# Test registration, the same for every folder with tests: tests/*, bench and
# fuzz.
#
# In the cross build the test programs run under Wine (the toolchain file's
# CMAKE_CROSSCOMPILING_EMULATOR), all in one prefix of the build tree that the
# fixture tamsel_wine (tamsel_add_wine_prefix_fixture, below) creates and ends.
set(TAMSEL_WINE_TESTS OFF)
if(CMAKE_CROSSCOMPILING AND CMAKE_CROSSCOMPILING_EMULATOR)
  set(TAMSEL_WINE_TESTS ON)
  # The tree's prefix, Wine's settings (tests/support/wine.env, which the
  # Python tests read too), and no display: a Wine program that opens a
  # window fails instead of showing it.
  set(wine_settings ${PROJECT_SOURCE_DIR}/tests/support/wine.env)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${wine_settings})
  file(STRINGS ${wine_settings} wine_settings REGEX "^[A-Z_]+=")
  set(TAMSEL_WINE_ENVIRONMENT "WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix" ${wine_settings}
    "DISPLAY=" "WAYLAND_DISPLAY=")
endif()

# tamsel_add_test(NAME name [TIMEOUT seconds] [WINE REQUIRED|SETUP|CLEANUP|NONE]
#                 [LABELS label...] COMMAND command...)
#
# The one way a test is registered. Its name is <folder>.<test>: the folder
# (monitor, parser, unix, terminal, windows, package, static, bench, fuzz)
# and the test file's name without its test_ or _test; where one file makes
# several entries, what tells them apart follows after a dot: the program it
# is built for (monitor.event_reports.nomouse) or the row
# (terminal.pty_endings.ending_SIGTERM_tamsel). Every test has a timeout,
# 300 s unless given, and exit status 77 means skipped. In the cross build a test has Wine's environment and needs the
# prefix's fixture (WINE REQUIRED, the default), sets it up or ends it (SETUP,
# CLEANUP), or starts no Windows program and needs neither (NONE).
function(tamsel_add_test)
  cmake_parse_arguments(arg "" "NAME;TIMEOUT;WINE" "LABELS;COMMAND" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(NOT arg_WINE)
    set(arg_WINE REQUIRED)
  elseif(NOT arg_WINE MATCHES "^(REQUIRED|SETUP|CLEANUP|NONE)$")
    message(FATAL_ERROR "tamsel_add_test(${arg_NAME}): WINE ${arg_WINE}")
  endif()
  add_test(NAME ${arg_NAME} COMMAND ${arg_COMMAND})
  set_tests_properties(${arg_NAME} PROPERTIES TIMEOUT ${arg_TIMEOUT} SKIP_RETURN_CODE 77)
  if(arg_LABELS)
    set_tests_properties(${arg_NAME} PROPERTIES LABELS "${arg_LABELS}")
  endif()
  if(TAMSEL_WINE_TESTS AND NOT arg_WINE STREQUAL "NONE")
    set_tests_properties(${arg_NAME} PROPERTIES
      FIXTURES_${arg_WINE} tamsel_wine ENVIRONMENT "${TAMSEL_WINE_ENVIRONMENT}")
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
  set(runner "")
  foreach(part ${CMAKE_CROSSCOMPILING_EMULATOR})
    list(APPEND runner --runner ${part})
  endforeach()
  set(script ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/support/wine_prefix.py
      --wineserver ${TAMSEL_WINESERVER} ${runner})
  tamsel_add_test(NAME windows.wine_prefix.setup WINE SETUP COMMAND ${script} setup)
  tamsel_add_test(NAME windows.wine_prefix.cleanup TIMEOUT 60 WINE CLEANUP COMMAND ${script} cleanup)
endfunction()
