# Runs `kivora --compare-pdf` on the samples: a PDF copy that shows every
# value (status 0), a document without a copy (status 1), both formats, and
# the status 2 for wrong arguments and files that cannot be read.
execute_process(COMMAND ${KIVORA} --compare-pdf ${SAMPLES}/invoice-with-pdf.xml --format json
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--compare-pdf of a matching copy: status ${rc}: ${err}\n${out}")
endif()
string(JSON file GET "${out}" file)
string(JSON notComparable GET "${out}" notComparable)
string(JSON terms LENGTH "${out}" terms)
string(JSON id GET "${out}" terms 0 id)
string(JSON value GET "${out}" terms 0 value)
string(JSON status GET "${out}" terms 0 status)
string(JSON page GET "${out}" terms 0 page)
string(JSON corners LENGTH "${out}" terms 0 rect)
string(JSON reason ERROR_VARIABLE noReason GET "${out}" reason)
if(NOT file STREQUAL "${SAMPLES}/invoice-with-pdf.xml" OR notComparable OR NOT terms EQUAL 12 OR NOT id STREQUAL "BT-1"
   OR NOT value STREQUAL "2026-0417" OR NOT status STREQUAL "found" OR NOT page EQUAL 1 OR NOT corners EQUAL 4
   OR NOT noReason)
  message(FATAL_ERROR "unexpected comparison: ${out}")
endif()

execute_process(COMMAND ${KIVORA} --compare-pdf ${SAMPLES}/invoice-with-pdf.xml
  OUTPUT_VARIABLE text RESULT_VARIABLE rc ERROR_QUIET)
if(NOT rc EQUAL 0 OR NOT text MATCHES "invoice-with-pdf.xml: every value found in the PDF copy\n  BT-1 Invoice Number \"2026-0417\": found on page 1\n")
  message(FATAL_ERROR "text format: status ${rc}:\n${text}")
endif()

# No PDF copy: nothing compared, every term not found, status 1.
execute_process(COMMAND ${KIVORA} --compare-pdf --format json ${SAMPLES}/invoice.xml
  OUTPUT_VARIABLE out RESULT_VARIABLE rc ERROR_QUIET)
string(JSON notComparable GET "${out}" notComparable)
string(JSON reason GET "${out}" reason)
string(JSON status GET "${out}" terms 0 status)
string(JSON page ERROR_VARIABLE noPage GET "${out}" terms 0 page)
if(NOT rc EQUAL 1 OR NOT notComparable OR NOT reason STREQUAL "The document has no PDF copy to compare with."
   OR NOT status STREQUAL "notFound" OR NOT noPage)
  message(FATAL_ERROR "no PDF copy: status ${rc}: ${out}")
endif()

file(WRITE ${WORK}/compare-not-xml.xml "not XML at all")
foreach(wrong "" "${SAMPLES}/invoice.xml;--format;xml" "${SAMPLES}/invoice.xml;--format"
        "${SAMPLES}/invoice.xml;${SAMPLES}/creditnote.xml" "${WORK}/does-not-exist.xml" "${WORK}/compare-not-xml.xml")
  execute_process(COMMAND ${KIVORA} --compare-pdf ${wrong} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT out STREQUAL "" OR err STREQUAL "")
    message(FATAL_ERROR "--compare-pdf ${wrong}: status ${rc}, output '${out}', error '${err}'")
  endif()
endforeach()
