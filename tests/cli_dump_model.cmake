# Runs `kivora --dump-model` on a small invoice, then checks exit status 2 with a
# message for a VAT declaration, a file that is not well-formed, a missing file
# and a missing argument.
execute_process(COMMAND ${KIVORA} --dump-model ${FIXTURES}/small-invoice.xml
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dump-model failed (${rc}): ${err}")
endif()
string(JSON number GET "${out}" "BT-1")
string(JSON keys LENGTH "${out}")
if(NOT number STREQUAL "INV-1" OR NOT keys EQUAL 1)
  message(FATAL_ERROR "unexpected model: ${out}")
endif()

file(WRITE ${WORK}/dump-model-broken.xml "<Invoice xmlns=\"urn:oasis:names:specification:ubl:schema:xsd:Invoice-2\"><ID>")
foreach(case "vat/one-declaration.xml|not a UBL invoice or credit note"
             "${WORK}/dump-model-broken.xml|dump-model-broken.xml: "
             "${WORK}/does-not-exist.xml|does-not-exist.xml")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 expected)
  if(NOT IS_ABSOLUTE "${file}")
    set(file ${FIXTURES}/${file})
  endif()
  execute_process(COMMAND ${KIVORA} --dump-model ${file} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "${expected}" OR NOT out STREQUAL "")
    message(FATAL_ERROR "${file}: status ${rc}, stderr ${err}, stdout ${out}")
  endif()
endforeach()
execute_process(COMMAND ${KIVORA} --dump-model RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "missing argument: status ${rc}")
endif()
