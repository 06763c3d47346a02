# Runs `kivora --validate` as a user would: JSON for two files in argument order
# (an invoice with errors, a VAT declaration that is not checked), and the exit
# statuses for an unreadable file and wrong arguments.
execute_process(COMMAND ${KIVORA} --validate ${SAMPLES}/invoice.xml ${FIXTURES}/vat/one-declaration.xml --format json
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 1)
  message(FATAL_ERROR "--validate: status ${rc}, ${err}")
endif()
string(JSON entries LENGTH "${out}")
string(JSON first GET "${out}" 0 verdict)
string(JSON firstFile GET "${out}" 0 file)
string(JSON rule GET "${out}" 0 findings 0 id)
string(JSON path GET "${out}" 0 findings 0 path)
string(JSON second GET "${out}" 1 verdict)
string(JSON reason GET "${out}" 1 reason)
if(NOT entries EQUAL 2 OR NOT first STREQUAL "invalid" OR NOT firstFile MATCHES "invoice.xml$" OR NOT rule MATCHES "^BR-"
   OR NOT path MATCHES "^/Invoice\\[1\\]" OR NOT second STREQUAL "not-checked" OR NOT reason MATCHES "tax declaration")
  message(FATAL_ERROR "unexpected report: ${out}")
endif()

execute_process(COMMAND ${KIVORA} --validate ${WORK}/does-not-exist.xml ${SAMPLES}/invoice.xml
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 2 OR NOT err MATCHES "cannot read" OR NOT out MATCHES "invoice.xml: invalid")
  message(FATAL_ERROR "unreadable file: status ${rc}, ${err}, ${out}")
endif()
execute_process(COMMAND ${KIVORA} --validate RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 2 OR NOT err MATCHES "Usage")
  message(FATAL_ERROR "no file: status ${rc}, ${err}")
endif()
