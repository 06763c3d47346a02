# Runs `kivora --dump` on a small invoice (without a PDF copy: the preview
# shows it as read from its data) and checks the snapshot's main keys,
# that it is compact and --pretty indents the same JSON, then the exit status
# for wrong arguments.
execute_process(COMMAND ${KIVORA} --dump ${FIXTURES}/small-invoice.xml
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dump failed (${rc}): ${err}")
endif()
string(JSON count GET "${out}" "Memo1.lineCount")
string(JSON root GET "${out}" TreeView1 0 1)
string(JSON rootDepth GET "${out}" TreeView1 0 0)
string(JSON nodes LENGTH "${out}" TreeView1)
string(JSON errors LENGTH "${out}" errors)
string(JSON color GET "${out}" panelColor)
string(JSON pdf GET "${out}" pdf source)
if(NOT count EQUAL 9 OR NOT root MATCHES "^Invoice xmlns=" OR NOT rootDepth EQUAL 0 OR NOT nodes EQUAL 6
   OR NOT errors EQUAL 0 OR NOT color STREQUAL "#a6caf0" OR NOT pdf STREQUAL "rendered")
  message(FATAL_ERROR "unexpected snapshot: ${out}")
endif()
# Compact: one line. --pretty and --lang go anywhere after --dump.
string(FIND "${out}" "\n" firstBreak)
string(LENGTH "${out}" length)
math(EXPR last "${length} - 1")
if(NOT firstBreak EQUAL last)
  message(FATAL_ERROR "the compact dump is not one line: ${out}")
endif()
execute_process(COMMAND ${KIVORA} --dump ${FIXTURES}/small-invoice.xml --lang NL
  OUTPUT_VARIABLE compactNl RESULT_VARIABLE rc ERROR_QUIET)
execute_process(COMMAND ${KIVORA} --dump --pretty --lang NL ${FIXTURES}/small-invoice.xml
  OUTPUT_VARIABLE prettyNl RESULT_VARIABLE rc2 ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT rc2 EQUAL 0)
  message(FATAL_ERROR "--dump with --lang NL and --pretty failed (${rc}, ${rc2})")
endif()
string(JSON same EQUAL "${compactNl}" "${prettyNl}")
string(JSON supplier GET "${prettyNl}" P_Supplier)
if(NOT same OR NOT supplier STREQUAL "Leverancier" OR NOT prettyNl MATCHES "^{\n    \"CheckBox1\": false,\n")
  message(FATAL_ERROR "--pretty gives other JSON or no indentation:\n${prettyNl}\ncompact:\n${compactNl}")
endif()

execute_process(COMMAND ${KIVORA} --dump ${WORK}/does-not-exist.xml RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no such file")
  message(FATAL_ERROR "missing file: status ${rc}, ${err}")
endif()
execute_process(COMMAND ${KIVORA} --dump RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "missing argument: status ${rc}")
endif()
foreach(wrong "--first-paint" "--lang;NLD" "--lang")
  execute_process(COMMAND ${KIVORA} --dump ${FIXTURES}/small-invoice.xml ${wrong} RESULT_VARIABLE rc ERROR_QUIET OUTPUT_QUIET)
  if(NOT rc EQUAL 2)
    message(FATAL_ERROR "--dump FILE ${wrong}: status ${rc}")
  endif()
endforeach()
