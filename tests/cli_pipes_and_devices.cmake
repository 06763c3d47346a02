# Runs every headless command that reads a document on a pipe nobody writes to
# and on a link to /dev/zero: each must end at once (the timeout only keeps a
# regression from hanging the run) with its failure status and the reason on
# standard error.
set(pipe ${WORK}/fifo-input.xml)
set(zero ${WORK}/zero-link.xml)
file(REMOVE ${pipe} ${zero})
execute_process(COMMAND mkfifo ${pipe} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mkfifo failed: ${rc}")
endif()
file(CREATE_LINK /dev/zero ${zero} SYMBOLIC)
foreach(file ${pipe} ${zero})
  # status|arguments, FILE standing for the file
  foreach(case "1|--dump;FILE" "1|--screenshot;${WORK}/refused.png;FILE" "1|--extract-pdf;FILE;${WORK}/refused.pdf"
               "1|--render;FILE;${WORK}/refused.png" "2|--dump-model;FILE" "2|--validate;FILE")
    string(FIND "${case}" "|" bar)
    string(SUBSTRING "${case}" 0 ${bar} status)
    math(EXPR from "${bar} + 1")
    string(SUBSTRING "${case}" ${from} -1 arguments)
    string(REPLACE "FILE" "${file}" arguments "${arguments}")
    execute_process(COMMAND ${KIVORA} ${arguments} TIMEOUT 60
      OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
    if(NOT rc STREQUAL status OR NOT err MATCHES "not a regular file")
      message(FATAL_ERROR "${arguments}: status ${rc}, ${err}")
    endif()
  endforeach()
endforeach()
if(EXISTS ${WORK}/refused.pdf OR EXISTS ${WORK}/refused.png)
  message(FATAL_ERROR "a refused file left an output behind")
endif()
file(REMOVE ${pipe} ${zero})
