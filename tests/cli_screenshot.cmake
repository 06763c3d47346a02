# Runs `kivora --screenshot` with and without --first-paint (anywhere after the
# command) and checks that each writes a PNG, then the exit status for wrong arguments.
file(REMOVE ${WORK}/shot.png ${WORK}/first.png ${WORK}/first2.png)
execute_process(COMMAND ${KIVORA} --screenshot ${WORK}/shot.png ${FIXTURES}/small-invoice.xml RESULT_VARIABLE rc1 ERROR_QUIET)
execute_process(COMMAND ${KIVORA} --screenshot ${WORK}/first.png ${FIXTURES}/small-invoice.xml --first-paint
  RESULT_VARIABLE rc2 ERROR_QUIET)
execute_process(COMMAND ${KIVORA} --screenshot --first-paint ${WORK}/first2.png ${FIXTURES}/small-invoice.xml
  RESULT_VARIABLE rc3 ERROR_QUIET)
if(NOT rc1 EQUAL 0 OR NOT rc2 EQUAL 0 OR NOT rc3 EQUAL 0)
  message(FATAL_ERROR "--screenshot failed: ${rc1}, ${rc2}, ${rc3}")
endif()
foreach(png shot.png first.png first2.png)
  if(NOT EXISTS ${WORK}/${png})
    message(FATAL_ERROR "${png} was not written")
  endif()
  file(READ ${WORK}/${png} signature LIMIT 8 HEX)
  if(NOT signature STREQUAL "89504e470d0a1a0a")
    message(FATAL_ERROR "${png} is not a PNG (${signature})")
  endif()
endforeach()

foreach(wrong "--pretty" "--lang" "--first-paint;extra")
  execute_process(COMMAND ${KIVORA} --screenshot ${WORK}/wrong.png ${FIXTURES}/small-invoice.xml ${wrong}
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "--screenshot needs OUT.png and FILE")
    message(FATAL_ERROR "--screenshot ... ${wrong}: status ${rc}, ${err}")
  endif()
endforeach()
