# Runs `kivora --dump` on a small invoice and checks the snapshot's main keys,
# then the exit status for wrong arguments.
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
string(JSON pdf TYPE "${out}" pdf)
if(NOT count EQUAL 9 OR NOT root MATCHES "^Invoice xmlns=" OR NOT rootDepth EQUAL 0 OR NOT nodes EQUAL 6
   OR NOT errors EQUAL 0 OR NOT color STREQUAL "#a6caf0" OR NOT pdf STREQUAL "NULL")
  message(FATAL_ERROR "unexpected snapshot: ${out}")
endif()

execute_process(COMMAND ${KIVORA} --dump ${WORK}/does-not-exist.xml RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "no such file")
  message(FATAL_ERROR "missing file: status ${rc}, ${err}")
endif()
execute_process(COMMAND ${KIVORA} --dump RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "missing argument: status ${rc}")
endif()
