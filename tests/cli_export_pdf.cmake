# Runs `kivora --export-pdf` on a sample invoice in English and Dutch and on a
# VAT declaration, then checks status 2 for XML that has no readable form, a
# missing file and missing arguments.
foreach(case "${SAMPLES}/invoice.xml|EN" "${SAMPLES}/creditnote.xml|NL" "${FIXTURES}/vat/one-declaration.xml|FR")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 lang)
  set(out ${WORK}/export-${lang}.pdf)
  file(REMOVE ${out})
  execute_process(COMMAND ${KIVORA} --export-pdf ${file} ${out} --lang ${lang}
    OUTPUT_VARIABLE stdout ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "--export-pdf ${file} failed (${rc}): ${err}")
  endif()
  file(READ ${out} start LIMIT 5 HEX)
  if(NOT start STREQUAL "255044462d")
    message(FATAL_ERROR "${out} is no PDF: ${start}")
  endif()
endforeach()

file(WRITE ${WORK}/export-other.xml "<?xml version=\"1.0\"?>\n<Other/>\n")
foreach(file ${WORK}/export-other.xml ${WORK}/export-does-not-exist.xml)
  file(REMOVE ${WORK}/export-none.pdf)
  execute_process(COMMAND ${KIVORA} --export-pdf ${file} ${WORK}/export-none.pdf
    OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE rc)
  if(NOT rc EQUAL 2 OR err STREQUAL "" OR EXISTS ${WORK}/export-none.pdf)
    message(FATAL_ERROR "${file}: status ${rc}, stderr ${err}")
  endif()
endforeach()
execute_process(COMMAND ${KIVORA} --export-pdf ${SAMPLES}/invoice.xml RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
if(NOT rc EQUAL 2)
  message(FATAL_ERROR "missing OUT.pdf: status ${rc}")
endif()
