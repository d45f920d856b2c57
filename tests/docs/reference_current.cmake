# Writes the class reference afresh into OUT and fails, naming the file, when
# it differs from the one in DOCS (or when either has a file the other lacks).
# Run as: cmake -DGENERATOR=path -DDOCS=folder -DOUT=folder -P reference_current.cmake
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${GENERATOR} ${OUT} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the reference generator failed (${status}): ${err}")
endif()
file(GLOB written RELATIVE ${OUT} ${OUT}/*.md)
file(GLOB kept RELATIVE ${DOCS} ${DOCS}/*.md)
if(NOT written STREQUAL kept)
  message(FATAL_ERROR "docs/reference holds ${kept}, the generator writes ${written}")
endif()
foreach(name ${written})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/${name} ${DOCS}/${name} RESULT_VARIABLE differs)
  if(differs)
    message(FATAL_ERROR "docs/reference/${name} is out of date: run build/bin/qv_reference docs/reference")
  endif()
endforeach()
