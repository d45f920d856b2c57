# The script runner loads only the C and C++ runtimes and Box2D, the one
# library a loose script can use that comes without an archive: every other
# library a loose module uses is linked from its archive, and the window,
# sound and web libraries, which only an application uses, not at all.
# Loading a shared library means looking up its symbols, which would
# dominate every short script's run. Fails naming any other library the
# runner's dynamic section asks for.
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
  string(REGEX REPLACE "NEEDED +" "" library "${entry}")
  if(NOT library MATCHES "^(libc|libm|libstdc\\+\\+|libgcc_s|libbox2d|ld-linux[-a-z0-9_]*)\\.so")
    message(FATAL_ERROR "the runner loads a shared library a loose script need not: ${library}")
  endif()
endforeach()
