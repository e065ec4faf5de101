# Checks that the recording double exports exactly the engine's C interface: every operation
# libengine3d.so exports, and no C name the engine lacks. Run by the build after both libraries
# link, so an operation added to the engine without its recording (or the reverse) stops it.
# Usage: cmake -DNM=nm -DENGINE=libengine3d.so -DDOUBLE=libengine_recorder.so [-DSTAMP=file] -P ...
function(c_interface library out_var)  # the defined dynamic symbols that are C operation names
  execute_process(COMMAND ${NM} -D --defined-only ${library} OUTPUT_VARIABLE listing
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "nm failed on ${library}")
  endif()
  string(REGEX MATCHALL "[^\n]+" lines "${listing}")
  set(names "")
  foreach(line IN LISTS lines)
    if(line MATCHES " T ([A-Z][A-Za-z0-9]*)$")
      list(APPEND names ${CMAKE_MATCH_1})
    endif()
  endforeach()
  list(SORT names)
  set(${out_var} ${names} PARENT_SCOPE)
endfunction()

c_interface(${ENGINE} engine)
c_interface(${DOUBLE} double)
set(missing ${engine})
list(REMOVE_ITEM missing ${double})
set(extra ${double})
list(REMOVE_ITEM extra ${engine})
list(LENGTH engine count)
if(count EQUAL 0)
  message(FATAL_ERROR "no C operations found in ${ENGINE}")
endif()
if(missing OR extra)
  list(JOIN missing ", " missing)
  list(JOIN extra ", " extra)
  message(FATAL_ERROR "the recording double does not match the engine's operations\n"
                      "  missing from the double: ${missing}\n"
                      "  only in the double: ${extra}")
endif()
if(STAMP)
  file(WRITE ${STAMP} "${engine}\n")
endif()
message(STATUS "the recording double has all ${count} engine operations")
