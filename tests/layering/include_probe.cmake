# Compiles one file that includes HEADERS (a comma-separated list) against a
# layer's include root: EXPECT=visible wants it to compile, EXPECT=hidden wants
# the (one) header not found.
# cmake -DCOMPILER=... -DROOT=... -DHEADERS=a.h,b.h -DEXPECT=visible|hidden -DWORK=... -P include_probe.cmake
file(MAKE_DIRECTORY ${WORK})
string(REPLACE "," ";" headers "${HEADERS}")
set(text "")
foreach(header ${headers})
  string(APPEND text "#include \"${header}\"\n")
endforeach()
set(probe ${WORK}/${EXPECT}.cpp)
file(WRITE ${probe} "${text}")
execute_process(COMMAND ${COMPILER} -std=c++20 -fsyntax-only -I${ROOT} ${probe}
                RESULT_VARIABLE status ERROR_VARIABLE errors OUTPUT_QUIET)
if(EXPECT STREQUAL "visible")
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${HEADERS} should compile against ${ROOT}:\n${errors}")
  endif()
elseif(status EQUAL 0)
  message(FATAL_ERROR "${HEADERS} compiled against ${ROOT}: an upward include would go unnoticed")
elseif(NOT errors MATCHES "No such file or directory")
  message(FATAL_ERROR "${HEADERS} failed for another reason than not being visible:\n${errors}")
endif()
