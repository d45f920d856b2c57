# Runs one script (in the runner MODE, when given; under an address-space
# limit of LIMIT_KB kilobytes, when given) and compares what it wrote with
# the expected text.
if(DEFINED LIMIT_KB)
  execute_process(COMMAND sh -c "ulimit -v ${LIMIT_KB} && exec \"$0\" \"$@\"" ${RUNNER} ${MODE} ${SCRIPT}
                  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
else()
  execute_process(COMMAND ${RUNNER} ${MODE} ${SCRIPT} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
endif()
file(READ ${EXPECTED} expected)
set(actual "${out}${err}")
if(NOT status EQUAL 0)
  string(APPEND actual "[exit ${status}]\n")
endif()
if(NOT actual STREQUAL expected)
  message(FATAL_ERROR "output of ${SCRIPT} differs (exit ${status}):\n--- got\n${actual}--- expected\n${expected}")
endif()
