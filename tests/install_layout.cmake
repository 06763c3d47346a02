# The installed layout: a staged `cmake --install` into a temporary prefix puts
# the program in lib/kivora/ with its language files beside it, bin/kivora links
# to it, the desktop entry, metadata and icons are in place, and the installed
# program finds its language files.
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DWORK=<scratch dir> -P install_layout.cmake

set(prefix "${WORK}/install-layout")
file(REMOVE_RECURSE "${prefix}")
execute_process(COMMAND ${CMAKE_COMMAND} --install "${BUILD}" --prefix "${prefix}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cmake --install failed:\n${out}")
endif()

set(app "${prefix}/lib/kivora/kivora")
if(NOT EXISTS "${app}" OR IS_DIRECTORY "${app}")
  message(FATAL_ERROR "no program at ${app}")
endif()
if(NOT IS_SYMLINK "${prefix}/bin/kivora")
  message(FATAL_ERROR "bin/kivora is not a symbolic link")
endif()
file(READ_SYMLINK "${prefix}/bin/kivora" target)
if(NOT target STREQUAL "../lib/kivora/kivora")
  message(FATAL_ERROR "bin/kivora points to '${target}', not ../lib/kivora/kivora")
endif()

file(GLOB languages RELATIVE "${SOURCE}/local" "${SOURCE}/local/Kivora.*")
set(expected
  lib/kivora/local/Kivora.NL
  share/applications/org.example.kivora.desktop
  share/metainfo/org.example.kivora.metainfo.xml
  share/icons/hicolor/scalable/apps/org.example.kivora.svg)
foreach(language IN LISTS languages)
  list(APPEND expected "lib/kivora/local/${language}")
endforeach()
if(EXISTS "${BUILD}/icons")
  foreach(size 16 32 48 256)
    list(APPEND expected "share/icons/hicolor/${size}x${size}/apps/org.example.kivora.png")
  endforeach()
endif()
foreach(f IN LISTS expected)
  if(NOT EXISTS "${prefix}/${f}")
    message(FATAL_ERROR "not installed: ${f}")
  endif()
endforeach()

# Offered for XML and PDF files, never made their default.
file(READ "${prefix}/share/applications/org.example.kivora.desktop" desktop)
foreach(line "Name=Veltra Kivora" "Exec=kivora %f" "MimeType=application/xml;text/xml;application/pdf;")
  string(FIND "${desktop}" "${line}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the desktop entry lacks '${line}'")
  endif()
endforeach()
if(EXISTS "${prefix}/share/applications/mimeapps.list" OR desktop MATCHES "InitialPreference")
  message(FATAL_ERROR "the package claims to be a default application")
endif()
find_program(DESKTOP_FILE_VALIDATE desktop-file-validate)
if(DESKTOP_FILE_VALIDATE)
  execute_process(COMMAND ${DESKTOP_FILE_VALIDATE} "${prefix}/share/applications/org.example.kivora.desktop"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0 OR NOT out STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate:\n${out}")
  endif()
endif()
find_program(APPSTREAMCLI appstreamcli)
if(APPSTREAMCLI)
  execute_process(COMMAND ${APPSTREAMCLI} validate --no-net "${prefix}/share/metainfo/org.example.kivora.metainfo.xml"
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "appstreamcli validate:\n${out}")
  endif()
endif()

# The installed program, started through the link from another folder, finds
# the language files beside itself: the supplier panel's caption in Dutch.
execute_process(COMMAND "${prefix}/bin/kivora" --dump "${SOURCE}/samples/invoice.xml" --lang NL
  WORKING_DIRECTORY "${WORK}"
  RESULT_VARIABLE rc OUTPUT_VARIABLE dump ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "installed kivora --dump failed (${rc}):\n${err}")
endif()
string(JSON caption GET "${dump}" P_Supplier)
if(NOT caption STREQUAL "Leverancier")
  message(FATAL_ERROR "installed kivora shows the supplier caption as '${caption}', not 'Leverancier'")
endif()
string(JSON errors LENGTH "${dump}" errors)
if(NOT errors EQUAL 0)
  message(FATAL_ERROR "installed kivora reported errors:\n${dump}")
endif()
file(REMOVE_RECURSE "${prefix}")
