# quellmark_windows_resources(TARGET DESCRIPTION): gives a Windows program its version resource
# (product, version, description, copyright) and its manifest (asInvoker, per-monitor DPI v2,
# common controls 6), compiled by windres from packaging/windows/.
set(QUELLMARK_VERSION_QUAD "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
set(QUELLMARK_VERSION_QUAD_DOTTED "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")

function(quellmark_windows_resources target description)
  set(QUELLMARK_PROGRAM ${target})
  set(QUELLMARK_PROGRAM_DESCRIPTION "${description}")
  set(out ${CMAKE_BINARY_DIR}/windows-resources/${target})
  set(QUELLMARK_MANIFEST ${out}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.manifest.in ${QUELLMARK_MANIFEST} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in ${out}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${out}/${target}.rc)
endfunction()
