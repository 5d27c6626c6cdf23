# Builds the Windows installer (an MSI) with wixl from msitools:
#
#     cmake -DVERSION=0.1.0 -DPROGRAM_DIR=build-windows/bin -DPROGRAMS="quellmark-scan;quellmark"
#           -DSTAGE_DIR=DIR -DOUTPUT=quellmark-0.1.0-x64.msi -P packaging/windows/BuildInstaller.cmake
#
# PROGRAMS names the programs to pack (quellmark-scan always; quellmark when the build has it):
# the installer's shortcut and the desktop program's firewall rule come with quellmark. The
# `package` target of the Windows build runs this; the installer test runs it too, for an older
# version to upgrade from and with a stand-in desktop program.
cmake_minimum_required(VERSION 3.25)

foreach(argument IN ITEMS VERSION PROGRAM_DIR PROGRAMS STAGE_DIR OUTPUT)
  if(NOT DEFINED ${argument})
    message(FATAL_ERROR "BuildInstaller.cmake: ${argument} is not set")
  endif()
endforeach()
if(NOT "quellmark-scan" IN_LIST PROGRAMS)
  message(FATAL_ERROR "BuildInstaller.cmake: PROGRAMS must hold quellmark-scan")
endif()
set(source_dir ${CMAKE_CURRENT_LIST_DIR}/../..)

find_program(WIXL wixl)
find_program(MSIBUILD msibuild)
find_program(ICOTOOL icotool)
if(NOT WIXL OR NOT MSIBUILD OR NOT ICOTOOL)
  message(FATAL_ERROR "wixl, msibuild (packages wixl, msitools) and icotool (icoutils) build the "
                      "installer: ./scripts/setup-debian.sh installs them")
endif()

# Every installer of this product shares the upgrade code; each version gets a product code of its
# own, derived from it, so a build of one version always has the same code and an upgrade
# replaces the product instead of adding a second entry to Apps & features.
set(upgrade_code 6A0C2F4E-7B1D-4C55-9E0A-3F8B21D7C901)
string(UUID product_code NAMESPACE ${upgrade_code} NAME "Quellmark ${VERSION} x64" TYPE SHA1 UPPER)

# wixl reads the sources relative to its working directory: the files are gathered there under
# the names they are installed with.
file(REMOVE_RECURSE ${STAGE_DIR})
file(MAKE_DIRECTORY ${STAGE_DIR})
foreach(program IN LISTS PROGRAMS)
  file(COPY_FILE ${PROGRAM_DIR}/${program}.exe ${STAGE_DIR}/${program}.exe)
endforeach()
file(COPY_FILE ${source_dir}/LICENSE ${STAGE_DIR}/LICENSE.txt)
file(COPY_FILE ${source_dir}/README.md ${STAGE_DIR}/README.txt)

# Apps & features shows the product's icon: the program icon at the sizes Windows asks for, the
# largest kept as PNG as Windows' own icons keep it.
set(icons ${source_dir}/resources/icons/hicolor)
execute_process(
  COMMAND ${ICOTOOL} --create --output=${STAGE_DIR}/quellmark.ico
          ${icons}/16x16/apps/quellmark.png ${icons}/24x24/apps/quellmark.png
          ${icons}/32x32/apps/quellmark.png ${icons}/48x48/apps/quellmark.png
          ${icons}/64x64/apps/quellmark.png --raw=${icons}/256x256/apps/quellmark.png
  COMMAND_ERROR_IS_FATAL ANY)

set(defines -D Version=${VERSION} -D ProductCode=${product_code} -D UpgradeCode=${upgrade_code})
if("quellmark" IN_LIST PROGRAMS)
  list(APPEND defines -D DesktopProgram=1)
endif()
get_filename_component(output ${OUTPUT} ABSOLUTE)
get_filename_component(output_dir ${output} DIRECTORY)
file(MAKE_DIRECTORY ${output_dir})
execute_process(
  COMMAND ${WIXL} --arch x64 ${defines} --output ${output} ${CMAKE_CURRENT_LIST_DIR}/quellmark.wxs
  WORKING_DIRECTORY ${STAGE_DIR}
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "wixl could not build ${output}")
endif()

# wixl writes an action marked Execute="rollback" as an immediate one, which would delete the
# firewall rules while installing. Their type is set here: an executable named by a property (50),
# return code ignored (0x40), rollback (0x100), in the script (0x400), as the system (0x800).
math(EXPR rollback_type "50 | 0x40 | 0x100 | 0x400 | 0x800")
execute_process(
  COMMAND ${MSIBUILD} ${output} -q
          "UPDATE `CustomAction` SET `Type` = ${rollback_type} WHERE `Action` = 'UndoScanRule' OR `Action` = 'UndoDesktopRule'"
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "msibuild could not mark the rollback actions of ${output}")
endif()
