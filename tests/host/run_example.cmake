# Runs one example app from a copy of its folder and checks that it ended by
# itself with exit code 0 and wrote to the console.
file(REMOVE_RECURSE ${COPY})
file(COPY ${SOURCE}/ DESTINATION ${COPY})
# Apps with a window of views end after a fixed number of passes.
set(ENV{QUORVIN_MAX_FRAMES} 25)
execute_process(COMMAND ${PROGRAM} /d ${COPY} /f ${MANIFEST} /o console /w nowindow
                OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status TIMEOUT 60)
if(NOT status EQUAL 0 OR out STREQUAL "")
  message(FATAL_ERROR "example ${MANIFEST} ended with ${status}\n--- stdout\n${out}--- stderr\n${err}")
endif()
