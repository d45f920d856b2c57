# Each tests/scripts/NAME.qv runs through qvrun; its standard output and
# error stream together must equal NAME.out, both from the source and after
# a round trip through the compiled-file format. They carry the label
# "script". They run in UTC, unless NAME.tz names another zone (a TZ value)
# for the behaviour that depends on it.
file(GLOB qv_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/*.qv)
foreach(script ${qv_scripts})
  get_filename_component(name ${script} NAME_WE)
  set(zone UTC)
  if(EXISTS ${CMAKE_SOURCE_DIR}/tests/scripts/${name}.tz)
    file(STRINGS ${CMAKE_SOURCE_DIR}/tests/scripts/${name}.tz zone LIMIT_COUNT 1)
  endif()
  add_test(NAME script.${name}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:qvrun> -DSCRIPT=${name}.qv
                   -DEXPECTED=${CMAKE_SOURCE_DIR}/tests/scripts/${name}.out
                   -P ${CMAKE_SOURCE_DIR}/tests/scripts/run_script.cmake
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/scripts)
  # A script and its compiled twin may use the same files: never at once.
  set_tests_properties(script.${name} PROPERTIES ENVIRONMENT "TZ=${zone};LC_ALL=C" LABELS script
                       RESOURCE_LOCK script_files.${name})
  # The same script after a round trip through its compiled file.
  add_test(NAME script_compiled.${name}
           COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:qvrun> -DMODE=--compiled -DSCRIPT=${name}.qv
                   -DEXPECTED=${CMAKE_SOURCE_DIR}/tests/scripts/${name}.out
                   -P ${CMAKE_SOURCE_DIR}/tests/scripts/run_script.cmake
           WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/scripts)
  set_tests_properties(script_compiled.${name} PROPERTIES ENVIRONMENT "TZ=${zone};LC_ALL=C" LABELS script_compiled
                       RESOURCE_LOCK script_files.${name})
endforeach()

# tests/scripts/memory_limit/NAME.qv run the same way under an address-space
# limit of about 1 GB (or the kilobytes that NAME.kb holds: a smaller limit
# is reached sooner by a script that reads byte by byte), where the
# allocations they make must end with the out-of-memory error. The sanitizers reserve far more address space than
# that, and a collection at every allocation of such large objects takes
# too long, so those builds leave them out.
if(NOT QV_SANITIZE AND NOT QV_GC_STRESS)
  file(GLOB qv_limited_scripts CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/scripts/memory_limit/*.qv)
  foreach(script ${qv_limited_scripts})
    get_filename_component(name ${script} NAME_WE)
    set(limit 1000000)
    if(EXISTS ${CMAKE_SOURCE_DIR}/tests/scripts/memory_limit/${name}.kb)
      file(STRINGS ${CMAKE_SOURCE_DIR}/tests/scripts/memory_limit/${name}.kb limit LIMIT_COUNT 1)
    endif()
    add_test(NAME script.memory_limit.${name}
             COMMAND ${CMAKE_COMMAND} -DRUNNER=$<TARGET_FILE:qvrun> -DSCRIPT=${name}.qv -DLIMIT_KB=${limit}
                     -DEXPECTED=${CMAKE_SOURCE_DIR}/tests/scripts/memory_limit/${name}.out
                     -P ${CMAKE_SOURCE_DIR}/tests/scripts/run_script.cmake
             WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/scripts/memory_limit)
    set_tests_properties(script.memory_limit.${name} PROPERTIES ENVIRONMENT "TZ=UTC;LC_ALL=C" LABELS script)
  endforeach()
endif()
