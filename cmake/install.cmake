# What `cmake --install` puts under its prefix: every program of the suite that this build
# has, in bin/, and its manual page in share/man/man1/. Programs whose sources or libraries
# are absent are simply not built, and so not installed.

set(SLICEMESH_PROGRAMS plainfacets tintfacets tintconvert plainconvert meshview twinview twinview-flat labelmesh)
set(SLICEMESH_BUILT_PROGRAMS "")
foreach(program ${SLICEMESH_PROGRAMS})
  if(TARGET ${program})
    list(APPEND SLICEMESH_BUILT_PROGRAMS ${program})
    install(TARGETS ${program} RUNTIME DESTINATION bin)
    install(FILES ${PROJECT_SOURCE_DIR}/docs/man/${program}.1 DESTINATION share/man/man1)
  endif()
endforeach()

# `cmake --build build --target programs` builds every program and nothing else.
add_custom_target(programs)
if(SLICEMESH_BUILT_PROGRAMS)
  add_dependencies(programs ${SLICEMESH_BUILT_PROGRAMS})
endif()
