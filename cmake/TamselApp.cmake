# tamsel_add_app(NAME REPORTS): one deliverable, from the shared monitor
# sources, the profile and resources in apps/NAME, and the given reports
# library, linked against the platform's console (kernel32 and the facts
# beside its records on Windows, the Unix console layer elsewhere), and
# installed.
include(GNUInstallDirs)

function(tamsel_add_app name reports)
  set(dir ${PROJECT_SOURCE_DIR}/apps/${name})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/monitor/main.cpp ${dir}/variant_profile.cpp)
  target_link_libraries(${name} PRIVATE tamsel_run ${reports} tamsel_console)
  if(WIN32)
    # The manifest and the version resource carry the project's version.
    set(manifest ${CMAKE_CURRENT_BINARY_DIR}/${name}.manifest)
    configure_file(${dir}/${name}.manifest.in ${manifest} @ONLY)
    target_sources(${name} PRIVATE ${dir}/${name}.rc)
    set_source_files_properties(${dir}/${name}.rc PROPERTIES
      INCLUDE_DIRECTORIES "${CMAKE_CURRENT_BINARY_DIR};${PROJECT_BINARY_DIR};${PROJECT_SOURCE_DIR}/apps"
      OBJECT_DEPENDS "${manifest};${PROJECT_BINARY_DIR}/tamsel_version.h;${PROJECT_SOURCE_DIR}/apps/version_info.rc")
    # Shipped as a folder of its own: the programs beside their README.
    install(TARGETS ${name} RUNTIME DESTINATION .)
  else()
    install(TARGETS ${name} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
  if(MSVC)
    # The linker embeds the manifest as resource type 24, id 1.
    target_sources(${name} PRIVATE ${manifest})
    set_property(SOURCE ${dir}/${name}.rc APPEND PROPERTY COMPILE_DEFINITIONS TAMSEL_MANIFEST_BY_LINKER)
    target_link_options(${name} PRIVATE /MANIFEST:EMBED /MANIFESTUAC:NO)
  elseif(WIN32)
    # The static runtime brings its debug information and every section of
    # its objects; the program needs neither. Stripped and collected, each
    # .exe stays well below 64 KiB.
    target_link_options(${name} PRIVATE -s -Wl,--gc-sections)
  endif()
endfunction()
