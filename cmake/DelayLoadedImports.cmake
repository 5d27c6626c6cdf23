# Windows libraries that a program loads at its first call into them instead of at its start.
#
#   quellmark_delay_loaded_import(<target> <dll> <function>...)
#
# makes <target>, an interface library that takes the place of the DLL's import library: a
# delay-import library for the functions listed (written by dlltool from a .def of them) and the
# runtime's delay-load helper. The desktop program's first probes leave before its window is set
# up; a DLL that only the window needs loads then, inside the reply wait, and not in front of the
# probes. Under Wine the common controls' start (it brings the X11 driver and the theme engine
# with it) took 24 ms on a quiet machine and 70 ms on a busy one.
function(quellmark_delay_loaded_import target dll)
  set(dir ${CMAKE_BINARY_DIR}/delay-loaded)
  set(def ${dir}/${target}.def)
  set(lib ${dir}/lib${target}.a)
  list(JOIN ARGN "\n" exports)
  file(CONFIGURE OUTPUT ${def} CONTENT "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  add_custom_command(OUTPUT ${lib}
    COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --output-delaylib ${lib} --dllname ${dll}
    DEPENDS ${def}
    COMMENT "Delay-import library for ${dll}"
    VERBATIM)
  add_custom_target(${target}_library DEPENDS ${lib})
  add_library(${target} INTERFACE)
  add_dependencies(${target} ${target}_library)
  target_link_libraries(${target} INTERFACE ${lib} delayimp)
endfunction()

# The common controls: the tooltip control and the subclassing of a popup's owner. Windows made
# from the system's control classes load the library themselves under the program's manifest.
quellmark_delay_loaded_import(quellmark_delay_comctl32 comctl32.dll
  DefSubclassProc InitCommonControlsEx RemoveWindowSubclass SetWindowSubclass)
