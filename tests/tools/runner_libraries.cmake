# The script runner loads only the shared libraries a loose script can need:
# none of the window, sound or web ones, which only an application uses and
# whose loading would dominate every short script's run. Fails naming the
# library when the runner's dynamic section asks for one of them.
# Run as: cmake -DRUNNER=path -DOBJDUMP=path -P runner_libraries.cmake
execute_process(COMMAND ${OBJDUMP} -p ${RUNNER} OUTPUT_VARIABLE dump RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot read the dynamic section of ${RUNNER}")
endif()
string(REGEX MATCHALL "NEEDED +[^\n]+" needed "${dump}")
if(NOT needed)
  message(FATAL_ERROR "no shared libraries listed for ${RUNNER}: the check reads nothing")
endif()
foreach(entry ${needed})
  foreach(application_only SDL2 curl openmpt vorbis)
    if(entry MATCHES "${application_only}")
      message(FATAL_ERROR "the runner loads an application-only library: ${entry}")
    endif()
  endforeach()
endforeach()
