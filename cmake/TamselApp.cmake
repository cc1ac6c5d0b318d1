# tamsel_add_app(NAME REPORTS): one deliverable, from the shared monitor
# sources, the profile and manifest in apps/NAME, and the given reports
# library, linked against the platform's console (kernel32 on Windows, the
# Unix console layer elsewhere).
function(tamsel_add_app name reports)
  set(dir ${PROJECT_SOURCE_DIR}/apps/${name})
  add_executable(${name} ${PROJECT_SOURCE_DIR}/monitor/main.cpp ${dir}/variant_profile.cpp)
  target_link_libraries(${name} PRIVATE tamsel_run ${reports})
  if(MSVC)
    # The linker embeds the manifest as resource type 24, id 1.
    target_sources(${name} PRIVATE ${dir}/${name}.manifest)
    target_link_options(${name} PRIVATE /MANIFEST:EMBED /MANIFESTUAC:NO)
  elseif(WIN32)
    target_sources(${name} PRIVATE ${dir}/${name}.rc)
    set_source_files_properties(${dir}/${name}.rc PROPERTIES
      OBJECT_DEPENDS ${dir}/${name}.manifest)
    # The static runtime brings its debug information and every section of
    # its objects; the program needs neither. Stripped and collected, each
    # .exe stays well below 64 KiB.
    target_link_options(${name} PRIVATE -s -Wl,--gc-sections)
  else()
    target_link_libraries(${name} PRIVATE tamsel_console)
  endif()
endfunction()
