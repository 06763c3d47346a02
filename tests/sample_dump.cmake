# Runs `kivora --dump --pretty` on one sample and compares the snapshot byte for
# byte with the dump committed beside it (samples/<name>.dump.json).
#
# The committed dumps are the program's expected output, kept indented so that a
# change shows in a review as the lines it touches. A commit that changes what
# the window shows on purpose updates them in the same commit, written by the
# program itself:
#   build/kivora --dump samples/invoice.xml --pretty > samples/invoice.dump.json
# Any other difference is a regression.
execute_process(COMMAND ${KIVORA} --dump ${SAMPLE} --pretty
  OUTPUT_FILE ${WORK}/${NAME}.dump.json ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "--dump ${SAMPLE} failed (${rc}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${EXPECTED} ${WORK}/${NAME}.dump.json RESULT_VARIABLE same)
if(NOT same EQUAL 0)
  file(READ ${WORK}/${NAME}.dump.json got)
  message(FATAL_ERROR "the dump of ${SAMPLE} differs from ${EXPECTED}; it is now:\n${got}")
endif()
