# The version and the copyright, each from its one source: project()'s VERSION
# and the copyright line of LICENSE. tamsel_version.h hands both to the
# resource scripts; the packages and the manifests take them from here.
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE TAMSEL_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
if(NOT TAMSEL_COPYRIGHT MATCHES "^Copyright \\(c\\) ([0-9-]+) (.+)$")
  message(FATAL_ERROR "tamsel: LICENSE has no line \"Copyright (c) YEARS HOLDER\"")
endif()
set(TAMSEL_COPYRIGHT_YEARS ${CMAKE_MATCH_1})
set(TAMSEL_COPYRIGHT_HOLDER ${CMAKE_MATCH_2})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)

# Windows writes a version as four numbers.
set(TAMSEL_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

configure_file(${PROJECT_SOURCE_DIR}/cmake/tamsel_version.h.in ${PROJECT_BINARY_DIR}/tamsel_version.h @ONLY)
